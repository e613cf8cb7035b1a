// The TCP link against real sockets on loopback.
#include "platform/qt/qt_tcp_link.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "wait_for.h"

namespace qfpy::platform {
namespace {

using testing::WaitFor;

// Tests QtTcpLink on loopback against QTcpServer peers and against a raw socket whose queue is
// filled. RecordedLink wraps a link and logs each handler call as text in events, with a prefix
// when the call comes from inside Connect. ConnectedPair connects such a client to a QTcpSocket
// peer on the server side. The tests cover data in both directions, a close by either side,
// reconnecting, a data handler that runs the event loop, and three ways a connect fails.
std::span<const std::uint8_t> AsBytes(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// A link with every handler call recorded in order.
struct RecordedLink {
    // connectLimitMs is handed to the link and defaults to the link's own limit.
    explicit RecordedLink(int connectLimitMs = QtTcpLink::kConnectLimitMs)
        : link(connectLimitMs)
    {
        link.SetHandlers({
            .onData =
                [this](std::span<const std::uint8_t> bytes) {
                    // Bytes are appended as they arrive, so tests compare the whole stream
                    // whatever the chunking.
                    received.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
                    ++dataCalls;
                    // onData lets a test act after each delivery, with dataCalls already counting
                    // it.
                    if (onData)
                        onData();
                },
            .onClosedByPeer = [this] { events.push_back("closed by peer"); },
            .onStateChanged =
                [this](LinkState state) {
                    // The table is indexed by the numeric value of the state, so its order must
                    // match LinkState.
                    static const char* const names[] = {"Closed", "Connecting", "Connected", "Failed"};
                    // The prefix would mark any state change reported from within Connect; the
                    // tests expect none.
                    events.push_back(std::string(inConnect ? "inside Connect: " : "") + names[static_cast<int>(state)]);
                },
        });
    }

    void Connect(const char* host, quint16 port)
    {
        inConnect = true;
        link.Connect(host, port);
        inConnect = false;
    }

    QtTcpLink link;
    QByteArray received;
    int dataCalls = 0;
    std::vector<std::string> events;
    std::function<void()> onData;
    bool inConnect = false;
};

// A port with nothing listening: bound and closed again.
quint16 UnusedPort()
{
    // The port is freed when probe is destroyed on return, so a connect to it is refused.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    return probe.serverPort();
}

struct ConnectedPair {
    QTcpServer server;
    RecordedLink client;
    QPointer<QTcpSocket> peer;

    ConnectedPair()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        client.Connect("127.0.0.1", server.serverPort());
        // Connect returns before the connection is made, so the state right after it is
        // Connecting.
        EXPECT_EQ(client.link.State(), LinkState::Connecting);
        EXPECT_TRUE(WaitFor([&] { return client.link.IsConnected() && server.hasPendingConnections(); }));
        peer = server.nextPendingConnection();
    }

    // Gathers what the peer receives, over however many reads, until at least count bytes have
    // come.
    QByteArray PeerReads(qsizetype count)
    {
        QByteArray got;
        EXPECT_TRUE(WaitFor([&] {
            got += peer->readAll();
            return got.size() >= count;
        }));
        return got;
    }
};

TEST(QtTcpLink, ConnectsCarriesBytesBothWaysAndReportsThePeersClose)
{
    ConnectedPair pair;
    RecordedLink& client = pair.client;
    EXPECT_EQ(client.events, (std::vector<std::string>{"Connected"}));

    ASSERT_TRUE(client.link.Write(AsBytes("login")));
    ASSERT_TRUE(client.link.Write(AsBytes("+more")));
    EXPECT_EQ(pair.PeerReads(10), QByteArray("login+more"));

    // Two 272-byte writes, 544 bytes in all, may arrive split or merged, so only the whole stream
    // is compared.
    pair.peer->write(QByteArray(272, '\x11'));
    pair.peer->write(QByteArray(272, '\x22'));
    ASSERT_TRUE(WaitFor([&] { return client.received.size() == 544; }));
    EXPECT_EQ(client.received, QByteArray(272, '\x11') + QByteArray(272, '\x22'));

    // The last bytes before the close are delivered before the close is reported.
    client.received.clear();
    pair.peer->write("bye");
    pair.peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return client.link.State() == LinkState::Closed; }));
    EXPECT_EQ(client.received, QByteArray("bye"));
    EXPECT_EQ(client.events, (std::vector<std::string>{"Connected", "closed by peer", "Closed"}));
    // Once the link is closed, Write refuses.
    EXPECT_FALSE(client.link.Write(AsBytes("late")));
}

TEST(QtTcpLink, OwnCloseSendsWhatWasQueuedAndReportsNothing)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.client.link.Write(AsBytes("leave")));
    // Close takes effect at once and reports no state change: events keep the single Connected.
    pair.client.link.Close();
    EXPECT_EQ(pair.client.link.State(), LinkState::Closed);
    EXPECT_FALSE(pair.client.link.Write(AsBytes("x")));

    EXPECT_EQ(pair.PeerReads(5), QByteArray("leave"));
    // The peer gets the queued bytes and then sees the close.
    ASSERT_TRUE(WaitFor([&] { return pair.peer->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(pair.client.events, (std::vector<std::string>{"Connected"}));
}

TEST(QtTcpLink, ConnectingAgainReplacesTheOpenConnection)
{
    ConnectedPair pair;
    // A second Connect on an open link closes the first connection and makes a new one.
    pair.client.Connect("127.0.0.1", pair.server.serverPort());
    ASSERT_TRUE(WaitFor([&] { return pair.client.link.IsConnected() && pair.server.hasPendingConnections(); }));
    QTcpSocket* second = pair.server.nextPendingConnection();
    ASSERT_TRUE(WaitFor([&] { return pair.peer->state() == QAbstractSocket::UnconnectedState; }));

    // The old connection's end reports nothing; the new one carries the data.
    EXPECT_EQ(pair.client.events, (std::vector<std::string>{"Connected", "Connected"}));
    ASSERT_TRUE(pair.client.link.Write(AsBytes("again")));
    QByteArray got;
    EXPECT_TRUE(WaitFor([&] {
        got += second->readAll();
        return got == "again";
    }));
}

TEST(QtTcpLink, AHandlerThatWaitsGetsLaterBytesAfterItReturnsInOrder)
{
    ConnectedPair pair;
    RecordedLink& client = pair.client;
    bool inHandler = false;
    bool nested = false;
    // Only the first delivery waits. Its 100 ms wait runs the event loop, and "second" arriving
    // then must not start a nested handler call.
    client.onData = [&] {
        nested = nested || inHandler;
        if (client.dataCalls != 1)
            return;
        inHandler = true;
        pair.peer->write("second"); // arrives while the first handler still runs
        pair.peer->flush();
        WaitFor([] { return false; }, 100);
        inHandler = false;
    };
    pair.peer->write("first,");
    ASSERT_TRUE(WaitFor([&] { return client.received.size() == 12; }));
    EXPECT_EQ(client.received, QByteArray("first,second"));
    // nested would be true if a second delivery began while the first handler was still in its
    // wait.
    EXPECT_FALSE(nested);
}

TEST(QtTcpLink, RefusedConnectFailsLaterNotInsideConnect)
{
    RecordedLink client;
    // A refused connect on loopback still leaves the link Connecting when Connect returns; the
    // failure comes later from the event loop.
    client.Connect("127.0.0.1", UnusedPort());
    EXPECT_EQ(client.link.State(), LinkState::Connecting);
    // Write is refused before the link is connected.
    EXPECT_FALSE(client.link.Write(AsBytes("x")));
    ASSERT_TRUE(WaitFor([&] { return client.link.State() == LinkState::Failed; }));
    EXPECT_EQ(client.events, (std::vector<std::string>{"Failed"}));
}

TEST(QtTcpLink, UnknownHostFails)
{
    RecordedLink client;
    // The .invalid top-level domain never resolves, so the lookup fails; the wait allows the whole
    // connect limit plus one second.
    client.Connect("no-such-host.invalid", 4000);
    ASSERT_TRUE(WaitFor([&] { return client.link.State() == LinkState::Failed; }, QtTcpLink::kConnectLimitMs + 1000));
    EXPECT_EQ(client.events, (std::vector<std::string>{"Failed"}));
}

TEST(QtTcpLink, AServerThatNeverAnswersFailsAtTheConnectLimit)
{
    // A listener whose queue is full drops further SYNs: the connect gets no answer at all.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // With a backlog of 0 and no accept calls, the four filler connections below fill the queue.
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<QTcpSocket*> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(new QTcpSocket);
        fillers.back()->connectToHost(QHostAddress::LocalHost, ntohs(address.sin_port));
    }
    // 100 ms with events handled lets the filler connects reach the listener.
    WaitFor([] { return false; }, 100);

    constexpr int kLimitMs = 400;
    RecordedLink client(kLimitMs);
    QElapsedTimer clock;
    clock.start();
    client.Connect("127.0.0.1", ntohs(address.sin_port));
    ASSERT_TRUE(WaitFor([&] { return client.link.State() != LinkState::Connecting; }));
    EXPECT_EQ(client.link.State(), LinkState::Failed);
    // The failure must not come before the 400 ms limit, less 10 ms of slack.
    EXPECT_GE(clock.elapsed(), kLimitMs - 10);
    EXPECT_EQ(client.events, (std::vector<std::string>{"Failed"}));

    for (QTcpSocket* filler : fillers)
        delete filler;
    ::close(listener);
}

} // namespace
} // namespace qfpy::platform
