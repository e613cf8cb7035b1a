// The SOCKS5 handshake through real proxies on loopback (microsocks and dante, started here),
// on the real Qt platform, to a loopback game server that checks the login bytes and answers
// with one packet.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "loopback.h"
#include "platform/qt/qt_platform.h"
#include "session/proxy.h"
#include "wire/packet.h"

namespace qfpy::session {
namespace {

using platform::LinkState;
using testing::FreePort;
using testing::kPatienceMs;
using testing::ProxyProcess;
using testing::WaitFor;

// Absolute install paths; each test checks its binary is executable first and skips when it is
// not, so machines without these proxies still pass the suite.
constexpr char kMicrosocks[] = "/usr/bin/microsocks";
constexpr char kDanted[] = "/usr/sbin/danted";

// Fills a packet-sized buffer with `fill`, then overwrites every seventh byte with its index mod
// 251: byte 0 becomes 0, byte 7 becomes 7, byte 259 becomes 8. A shifted, cut or reordered stream
// therefore compares unequal, and the login ('L') and answer ('S') differ everywhere else.
QByteArray PacketOf(char fill)
{
    QByteArray packet(static_cast<qsizetype>(wire::kPacketSize), fill);
    for (qsizetype i = 0; i < packet.size(); i += 7)
        packet[i] = static_cast<char>(i % 251); // not one repeated byte: order matters
    return packet;
}

// The game server behind the proxy: takes one connection, reads the login packet and answers
// with one packet.
class GameServer {
public:
    GameServer()
    {
        // EXPECT rather than ASSERT because a constructor cannot return a gtest failure. A failed
        // listen still lets the case run, and it then fails on the missing bytes.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = m_server.nextPendingConnection();
            // Only the first connection is kept. A later one is ignored, so each GameServer sees
            // exactly one table.
            if (!peer || m_peer)
                return;
            m_peer = peer;
            QObject::connect(peer, &QTcpSocket::readyRead, [this] {
                received += m_peer->readAll();
                // `received` may fill over several reads. The answer goes out once, as soon as at
                // least one whole packet has arrived. Extra bytes keep accumulating but never
                // trigger a second answer.
                if (!answered && received.size() >= static_cast<qsizetype>(wire::kPacketSize)) {
                    answered = true;
                    m_peer->write(answer);
                }
            });
        });
    }

    quint16 Port() const { return m_server.serverPort(); }

    const QByteArray answer = PacketOf('S');
    QByteArray received;
    bool answered = false;

private:
    QTcpServer m_server;
    // QPointer so the handler sees null rather than a dangling socket if Qt deletes the peer.
    QPointer<QTcpSocket> m_peer;
};

// The table's side: the handshake on the real link, routing arrivals as the session does and
// writing the login packet once the proxy has connected it.
struct Client {
    // `platform` is declared before `handshake`, so the link exists when the handshake is built on
    // it. On success, the bytes handed over with the CONNECT answer are appended as game bytes
    // before the login is written, keeping them ahead of anything the server sends back.
    Client()
        : handshake(platform,
            {
                .onProxyConnected = [] {},
                .onSucceeded =
                    [this](std::span<const std::uint8_t> bytes) {
                        succeeded = true;
                        Append(bytes);
                        platform.Link().Write(std::span(reinterpret_cast<const std::uint8_t*>(login.constData()),
                            static_cast<std::size_t>(login.size())));
                    },
                .onRefused = [this](const std::string& message) { refusal = message; },
                .onOverflow = [this] { refusal = "overflow"; },
            })
    {
        // Arrivals go to the handshake while it is anywhere but Idle. Once it has succeeded or
        // been refused, it is Idle again and every byte counts as game data.
        platform.Link().SetHandlers({.onData = [this](std::span<const std::uint8_t> bytes) {
            if (handshake.State() != ProxyState::Idle)
                handshake.OnBytes(bytes);
            else
                Append(bytes);
        }});
    }

    void Append(std::span<const std::uint8_t> bytes)
    {
        gameBytes.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }

    // Runs the handshake and waits until it ends one way or the other (with the answer packet
    // when it succeeded).
    void Run(const ProxySettings& settings)
    {
        handshake.Start(settings);
        // Stops on a refusal or once a whole answer packet has arrived. The result is not checked
        // here: a timeout shows up as failed expectations in ExpectThrough.
        WaitFor([this] { return !refusal.empty() || gameBytes.size() >= static_cast<qsizetype>(wire::kPacketSize); });
    }

    platform::QtPlatform platform;
    ProxyHandshake handshake;
    const QByteArray login = PacketOf('L');
    QByteArray gameBytes;
    bool succeeded = false;
    std::string refusal;
};

// One handshake scenario. Empty `user`/`password` means no credentials are offered.
// `serverListening` false points the proxy at a port with no listener.
struct RealCase {
    const char* name;
    std::string user;
    std::string password;
    // Empty: the game server's address 127.0.0.1. Otherwise sent as a name.
    std::string serverName;
    bool serverListening = true;
    std::string refusal; // empty: the login goes through
};

// One handshake through the proxy listening on `proxyPort`, judged against `c`.
void ExpectThrough(quint16 proxyPort, const RealCase& c)
{
    SCOPED_TRACE(c.name);
    // A fresh server and client per case, both destroyed when the case returns, so no link or
    // received bytes carry over between cases.
    GameServer server;
    // FreePort gives a port nothing listens on, so the proxy's CONNECT fails and the case expects
    // the "connect through proxy failed" refusal.
    const quint16 serverPort = c.serverListening ? server.Port() : FreePort();
    Client client;
    client.Run({
        .proxyHost = "127.0.0.1",
        .proxyPort = proxyPort,
        .user = c.user,
        .password = c.password,
        .serverHost = c.serverName.empty() ? "127.0.0.1" : c.serverName,
        .serverPort = serverPort,
    });
    // Success means the server got exactly the login, the client got exactly the answer, and the
    // link stays up. Refusal means the expected text, nothing reached the server, and the link is
    // closed. In both outcomes the handshake ends Idle.
    if (c.refusal.empty()) {
        EXPECT_EQ(client.refusal, "");
        EXPECT_TRUE(client.succeeded);
        EXPECT_EQ(server.received, client.login);
        EXPECT_EQ(client.gameBytes, server.answer);
        EXPECT_TRUE(client.platform.Link().IsConnected());
    } else {
        EXPECT_EQ(client.refusal, c.refusal);
        EXPECT_FALSE(client.succeeded);
        EXPECT_TRUE(server.received.isEmpty());
        EXPECT_EQ(client.platform.Link().State(), LinkState::Closed);
    }
    EXPECT_EQ(client.handshake.State(), ProxyState::Idle);
}

TEST(ProxyThroughMicrosocks, WithoutAndWithUserPassword)
{
    if (!QFileInfo(kMicrosocks).isExecutable())
        GTEST_SKIP() << kMicrosocks << " is not installed (package microsocks)";

    {
        SCOPED_TRACE("no authentication");
        const quint16 port = FreePort();
        ProxyProcess proxy;
        // Start returns an empty string when the proxy is up on `port`, and a message otherwise.
        const std::string error = proxy.Start(kMicrosocks, {"-i", "127.0.0.1", "-p", QString::number(port)}, port);
        ASSERT_EQ(error, "");
        const RealCase cases[] = {
            {.name = "method 0, server by address"},
            {.name = "method 0, server by name", .serverName = "localhost"},
            {.name = "nothing listens behind the proxy", .serverListening = false, .refusal = "通过代理连接主站失败！"},
        };
        for (const auto& c : cases)
            ExpectThrough(port, c);
    }
    {
        SCOPED_TRACE("user and password");
        const quint16 port = FreePort();
        ProxyProcess proxy;
        const std::string error = proxy.Start(
            kMicrosocks, {"-i", "127.0.0.1", "-p", QString::number(port), "-u", "table", "-P", "pa ss:wd"}, port);
        ASSERT_EQ(error, "");
        const RealCase cases[] = {
            {.name = "method 2", .user = "table", .password = "pa ss:wd"},
            {.name = "wrong password", .user = "table", .password = "pa ss:we", .refusal = "代理服务器用户验证失败！"},
            {.name = "no credentials", .refusal = "代理服务器用户验证失败！"},
        };
        for (const auto& c : cases)
            ExpectThrough(port, c);
    }
}

// dante checks user and password against the system's password database: the test adds a user
// of its own and removes it again.
class SystemUser {
public:
    // Owns one system account for the test's lifetime. The destructor deletes it only if useradd
    // succeeded.
    explicit SystemUser(std::string name)
        : m_name(std::move(name))
    {
    }
    ~SystemUser()
    {
        if (m_created)
            Run("userdel", {QString::fromStdString(m_name)});
    }

    std::string Create(const std::string& password)
    {
        // -M creates no home directory and the nologin shell forbids logins; the account exists
        // only for dante's password check.
        if (!Run("useradd", {"-M", "-s", "/usr/sbin/nologin", QString::fromStdString(m_name)}))
            return "useradd " + m_name + " failed";
        // Set before chpasswd runs, so a user whose password could not be set is still deleted.
        m_created = true;
        // chpasswd reads "name:password" lines from stdin.
        if (!Run("chpasswd", {}, QByteArray::fromStdString(m_name + ":" + password + "\n")))
            return "chpasswd failed";
        return {};
    }

private:
    // True only when the program started, finished within kPatienceMs, exited normally and
    // returned 0. Closing the write channel after `input` gives programs that read stdin their end
    // of input, even when `input` is empty.
    static bool Run(const QString& program, const QStringList& args, const QByteArray& input = {})
    {
        QProcess process;
        process.start(program, args);
        if (!process.waitForStarted(kPatienceMs))
            return false;
        process.write(input);
        process.closeWriteChannel();
        return process.waitForFinished(kPatienceMs) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    std::string m_name;
    bool m_created = false;
};

// One dante on loopback with a configuration of its own; `socksMethod` is "none" or "username".
std::string StartDante(ProxyProcess& proxy, const QTemporaryDir& dir, quint16 port, const char* socksMethod)
{
    // The config lives in the temporary directory. %1 is the listening port and %2 the socks
    // method. The pid file goes there too, so nothing is written outside `dir`.
    const QString config = dir.filePath("danted.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return "cannot write " + config.toStdString();
    file.write(QStringLiteral("logoutput: stderr\n"
                              "internal: 127.0.0.1 port = %1\n"
                              "external: 127.0.0.1\n"
                              "clientmethod: none\n"
                              "socksmethod: %2\n"
                              "user.privileged: root\n"
                              "user.unprivileged: nobody\n"
                              "client pass {\n"
                              "    from: 127.0.0.0/8 to: 0.0.0.0/0\n"
                              "}\n"
                              "socks pass {\n"
                              "    from: 127.0.0.0/8 to: 0.0.0.0/0\n"
                              "    command: connect\n"
                              "}\n")
                   .arg(port)
                   .arg(QString::fromLatin1(socksMethod))
                   .toUtf8());
    file.close();
    // The same `dir` is used for both dante runs; the second call rewrites danted.conf with its
    // own port and method.
    return proxy.Start(kDanted, {"-f", config, "-p", dir.filePath("danted.pid")}, port);
}

TEST(ProxyThroughDante, WithoutAndWithUserPassword)
{
    if (!QFileInfo(kDanted).isExecutable())
        GTEST_SKIP() << kDanted << " is not installed (package dante-server)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    {
        SCOPED_TRACE("no authentication");
        const quint16 port = FreePort();
        ProxyProcess proxy;
        ASSERT_EQ(StartDante(proxy, dir, port, "none"), "");
        const RealCase cases[] = {
            {.name = "method 0"},
            {.name = "nothing listens behind the proxy", .serverListening = false, .refusal = "通过代理连接主站失败！"},
        };
        for (const auto& c : cases)
            ExpectThrough(port, c);
    }

    // Checked after the no-authentication block, so non-root runs still cover method 0 before the
    // test is marked skipped.
    if (getuid() != 0)
        GTEST_SKIP() << "dante's user/password method needs a system user; adding one needs root";
    {
        SCOPED_TRACE("user and password");
        // The pid suffix keeps parallel runs from sharing an account: pid 1234567 gives
        // "qfpyproxy34567".
        const std::string name = "qfpyproxy" + std::to_string(getpid() % 100000);
        SystemUser user(name);
        // Create returns an empty string on success; a failure message names the step that failed.
        ASSERT_EQ(user.Create("table-pw9"), "");
        const quint16 port = FreePort();
        ProxyProcess proxy;
        ASSERT_EQ(StartDante(proxy, dir, port, "username"), "");
        const RealCase cases[] = {
            {.name = "method 2", .user = name, .password = "table-pw9"},
            {.name = "wrong password", .user = name, .password = "table-pw8", .refusal = "代理服务器用户验证失败！"},
        };
        for (const auto& c : cases)
            ExpectThrough(port, c);
    }
}

} // namespace
} // namespace qfpy::session
