// The real `qfpy` program, started the way a hall starts it: one argument holding the 13
// launch fields, a hall listening on its socket, a game server on loopback.
#include <string>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "loopback.h"
#include "platform/qt/hall_server.h"
#include "session/hall_codes.h"
#include "wire/packet.h"

namespace qfpy::session {
namespace {

using platform::testing::Frame;
using platform::testing::HallServer;
using testing::WaitFor;

// The client process; killed when the test ends (a table that left waits for the hall).
class ClientProcess {
public:
    explicit ClientProcess(
        const std::string& line, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(QFPY_CLIENT_BINARY), {QString::fromStdString(line)});
    }
    ~ClientProcess()
    {
        m_process.kill();
        m_process.waitForFinished(testing::kPatienceMs);
    }
    bool Running() const { return m_process.state() == QProcess::Running; }
    std::string Output() { return m_process.readAll().toStdString(); }

private:
    QProcess m_process;
};

TEST(ClientProgram, StartsFromTheHallsOrdinaryDirectLineLogsInAndLeaves)
{
    HallServer hall(QStringLiteral("松风山居"));
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket* peer = nullptr;
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&] { received += peer->readAll(); });
    });

    // Empty proxy host and proxy port 0: what a hall passes for a direct connection.
    const std::string line
        = "tester01$K3Y-0123$127.0.0.1$" + std::to_string(server.serverPort()) + "$上海$0$$0$$$1$松风山居$qfpy$";
    ClientProcess client(line);

    ASSERT_TRUE(WaitFor([&] { return received.size() >= static_cast<qsizetype>(wire::kPacketSize); }))
        << client.Output();
    const auto login = wire::Packet::FromBytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(received.constData()), wire::kPacketSize));
    EXPECT_EQ(login.CommandByte(), static_cast<std::uint8_t>(wire::Command::Login));
    EXPECT_EQ(login.ReadText(16, 16), "tester01");
    EXPECT_EQ(login.ReadText(32, 228), "K3Y-0123");
    EXPECT_EQ(hall.WaitForBytes(16), Frame(hall::kConnecting, 0) + Frame(hall::kConnected, 0));

    wire::Packet answer(wire::Command::Login);
    answer.SetByte(wire::offset::kChoice, 1);
    answer.SetByte(wire::offset::kTurnSeconds, 20);
    peer->write(reinterpret_cast<const char*>(answer.Bytes().data()), wire::kPacketSize);
    EXPECT_EQ(hall.WaitForBytes(24).right(8), Frame(hall::kConnected, 0));

    // Keeps the link alive: a keep-alive within the next five seconds and a bit.
    received.clear();
    ASSERT_TRUE(WaitFor([&] { return received.size() >= static_cast<qsizetype>(wire::kPacketSize); }, 8000));
    EXPECT_EQ(static_cast<std::uint8_t>(received.at(3)), static_cast<std::uint8_t>(wire::Command::KeepAlive));

    // The hall asks the idle table to leave: the leave packet, the link closed, "idle", and the
    // process stays for the hall's next request.
    received.clear();
    hall.Table()->write(Frame(hall::kLeaveUnlessBusy, 0));
    ASSERT_TRUE(WaitFor([&] { return peer->state() != QAbstractSocket::ConnectedState; }));
    ASSERT_EQ(received.size(), static_cast<qsizetype>(wire::kPacketSize));
    EXPECT_EQ(static_cast<std::uint8_t>(received.at(3)), static_cast<std::uint8_t>(wire::Command::ContinueOrLeave));
    EXPECT_EQ(static_cast<std::uint8_t>(received.at(15)), 0);
    EXPECT_EQ(hall.WaitForBytes(32).right(8), Frame(hall::kIdle, 0));
    EXPECT_TRUE(client.Running());

    // Connect again with the same fields: a new login on a new connection.
    received.clear();
    peer = nullptr;
    hall.Table()->write(Frame(hall::kConnectAgain, 0));
    ASSERT_TRUE(WaitFor([&] { return received.size() >= static_cast<qsizetype>(wire::kPacketSize); }))
        << client.Output();
    EXPECT_EQ(static_cast<std::uint8_t>(received.at(3)), static_cast<std::uint8_t>(wire::Command::Login));
}

TEST(ClientProgram, WithoutASoundServerSaysOnceThatSoundIsOffAndNothingMoreAboutIt)
{
    HallServer hall(QStringLiteral("松风山居"));
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&received, peer] { received += peer->readAll(); });
    });
    // A sound server that is named but not there: the audio library fails to connect.
    QTemporaryDir nowhere;
    ASSERT_TRUE(nowhere.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + nowhere.filePath(QStringLiteral("native")));

    const std::string line
        = "tester01$K3Y-0123$127.0.0.1$" + std::to_string(server.serverPort()) + "$上海$0$$0$$$1$松风山居$qfpy$";
    ClientProcess client(line, environment);
    // The device is opened before the link, and stdout and stderr share one pipe: once the
    // sentence has come, whatever the audio library printed has come too.
    const QString sentence = QStringLiteral("qfpy: no sound device found; sound is off.\n");
    QString output;
    ASSERT_TRUE(WaitFor([&] {
        output += QString::fromStdString(client.Output());
        return output.contains(sentence) && received.size() >= static_cast<qsizetype>(wire::kPacketSize);
    })) << output.toStdString();
    EXPECT_EQ(output.count(sentence), 1) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("pa_context_connect"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("PulseAudio"))) << output.toStdString();
}

} // namespace
} // namespace qfpy::session
