// The whole session on the real Qt platform: a loopback game server, a hall on a real Unix
// socket, and (for the proxy path) microsocks in between.
#include <cstdint>
#include <string>

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "loopback.h"
#include "platform/qt/hall_server.h"
#include "platform/qt/qt_platform.h"
#include "session/hall_codes.h"
#include "client/client.h"
#include "session/session.h"

namespace qfpy::session {
namespace {

using platform::testing::Frame;
using platform::testing::HallServer;
using testing::FreePort;
using testing::ProxyProcess;
using testing::WaitFor;

constexpr char kHallTitle[] = "松风山居";

// The game server: one client, whole packets in, packets out on request.
class GameServer {
public:
    // Unlike the proxy test's server, each new connection replaces `m_peer`, and `closed` records
    // that the current peer disconnected.
    GameServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            m_peer = m_server.nextPendingConnection();
            QObject::connect(m_peer, &QTcpSocket::readyRead, [this] { received += m_peer->readAll(); });
            QObject::connect(m_peer, &QTcpSocket::disconnected, [this] { closed = true; });
        });
    }

    quint16 Port() const { return m_server.serverPort(); }
    void Send(const wire::Packet& packet)
    {
        // ASSERT inside a void helper returns only from Send; the calling test goes on and fails
        // on its later waits.
        ASSERT_TRUE(m_peer);
        m_peer->write(reinterpret_cast<const char*>(packet.Bytes().data()), static_cast<qsizetype>(wire::kPacketSize));
    }
    // Packet `index` starts at byte index × kPacketSize, so index 1 is the second packet. There is
    // no bounds check; callers test HasPackets first.
    wire::Packet PacketAt(int index) const
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(received.constData()) + index * wire::kPacketSize;
        return wire::Packet::FromBytes(std::span<const std::uint8_t>(bytes, wire::kPacketSize));
    }
    bool HasPackets(int count) const { return received.size() >= count * static_cast<qsizetype>(wire::kPacketSize); }

    QByteArray received;
    bool closed = false;

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
};

// Member order matters. `platform` is built before `client`, which takes it, and the references
// bind to members of the already-built client.
struct Table {
    platform::QtPlatform platform;
    client::Client client{platform};
    forms::MainForm& main = client.main;
    state::TableState& state = client.state;
    Session& session = client.session;
};

std::string Line(quint16 serverPort, int proxyType, quint16 proxyPort, const std::string& user = "",
    const std::string& password = "")
{
    return "player01$K3Y$127.0.0.1$" + std::to_string(serverPort) + "$北京$" + std::to_string(proxyType) + "$127.0.0.1$"
        + std::to_string(proxyPort) + "$" + user + "$" + password + "$0$$$";
}

// Logs in, checks the login bytes and the hall's codes, and answers the login.
void LogIn(Table& table, GameServer& server, HallServer& hall)
{
    ASSERT_TRUE(WaitFor([&] { return server.HasPackets(1); }));
    // The first packet must equal the login built from the fields the session parsed out of the
    // launch line.
    EXPECT_EQ(server.PacketAt(0), BuildLoginPacket(table.session.fields));
    server.Send([] {
        wire::Packet answer(wire::Command::Login);
        answer.SetByte(wire::offset::kChoice, 1);
        answer.SetByte(wire::offset::kTurnSeconds, 20);
        return answer;
    }());
    // SessionActive is set once the answer is dispatched. At that point the first system-message
    // list holds only the connect-success line.
    ASSERT_TRUE(WaitFor([&] { return table.state.SessionActive; }));
    EXPECT_EQ(table.main.Sysmsg[0]->Items(), std::vector<std::string>{"连接服务器成功！"});
    (void)hall;
}

TEST(SessionOverRealSockets, DirectLoginLeaveOnTheHallsRequest)
{
    HallServer hall(QString::fromUtf8(kHallTitle));
    GameServer server;
    Table table;
    table.session.Startup(Line(server.Port(), 0, 1080));
    LogIn(table, server, hall);
    // connecting, login sent, login accepted
    EXPECT_EQ(
        hall.WaitForBytes(24), Frame(hall::kConnecting, 0) + Frame(hall::kConnected, 0) + Frame(hall::kConnected, 0));

    wire::Packet seat(wire::Command::SeatAndProfile);
    seat.WriteText(16, 32, "我");
    seat.WriteText(168, 16, "player01");
    seat.SetByte(wire::offset::kSeat, 2);
    seat.SetByte(226, 2);
    server.Send(seat);
    // The seat packet has been handled once the first Nid caption shows the nickname. Its seat
    // byte 2 is then in the first player record.
    ASSERT_TRUE(WaitFor([&] { return !table.main.Nid[0]->Caption().empty(); }));
    EXPECT_EQ(table.state.PlayerRecords[0].seat, 2);

    // The hall asks the idle table to leave: one leave packet, the socket closed, "idle".
    QLocalSocket* link = hall.Table();
    ASSERT_NE(link, nullptr);
    link->write(Frame(hall::kLeaveUnlessBusy, 0));
    ASSERT_TRUE(WaitFor([&] { return server.closed; }));
    ASSERT_TRUE(server.HasPackets(2));
    // Exactly two packets, login and leave, reached the server before it saw the close.
    EXPECT_EQ(server.received.size(), 2 * static_cast<qsizetype>(wire::kPacketSize));
    const wire::Packet leave = server.PacketAt(1);
    EXPECT_EQ(leave.CommandByte(), 16);
    EXPECT_EQ(leave.Byte(wire::offset::kSeat), 2);
    EXPECT_EQ(leave.Byte(wire::offset::kChoice), 0);
    // The hall's stream has reached 32 bytes, four frames, and the newest is idle.
    EXPECT_EQ(hall.WaitForBytes(32).right(8), Frame(hall::kIdle, 0));
}

TEST(SessionOverRealSockets, LoginThroughAProxyWithUserAndPassword)
{
    const quint16 proxyPort = FreePort();
    ProxyProcess proxy;
    const std::string problem = proxy.Start("/usr/bin/microsocks",
        {"-i", "127.0.0.1", "-p", QString::number(proxyPort), "-u", "table", "-P", "s3cret"}, proxyPort);
    // Only a proxy that could not be started skips the test; any other problem from Start fails
    // it.
    if (problem.find("could not start") == 0)
        GTEST_SKIP() << problem;
    ASSERT_TRUE(problem.empty()) << problem;

    HallServer hall(QString::fromUtf8(kHallTitle));
    GameServer server;
    Table table;
    table.session.Startup(Line(server.Port(), 5, proxyPort, "table", "s3cret"));
    LogIn(table, server, hall);
    EXPECT_EQ(table.main.Sysmsg[1]->Items(), std::vector<std::string>{"欢迎进入qfpy.local"});
}

} // namespace
} // namespace qfpy::session
