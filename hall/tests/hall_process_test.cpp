// The hall program as the client meets it: a real Unix socket, codes both ways, keys, and the
// real client started by the hall logging in to the real server.
#include <gtest/gtest.h>

#include <csignal>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "keys/login_keys.h"
#include "platform/qt/hall_socket_path.h"
#include "platform/qt/wait_for.h" // tests/platform/qt
#include "store/store.h"

namespace {

constexpr int kPatienceMs = 30000;
const QString kSecret = QStringLiteral("hall-test-secret-0123456789");

template <typename Condition> bool WaitFor(Condition done, int timeoutMs = kPatienceMs)
{
    return qfpy::platform::testing::WaitFor(done, timeoutMs);
}

QByteArray Frame(quint32 msg, quint32 param)
{
    QByteArray f(8, '\0');
    for (int i = 0; i < 4; ++i) {
        f[i] = static_cast<char>(msg >> (8 * i));
        f[4 + i] = static_cast<char>(param >> (8 * i));
    }
    return f;
}

// A program started by the test, with a private runtime folder; its output collected.
struct Program {
    explicit Program(const QString& runtime)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime);
        // A hall given no server starts its own, with its files in the state folder.
        env.insert("XDG_STATE_HOME", runtime + "/state");
        env.insert("QFPY_SECRET", kSecret);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        QObject::connect(
            &process, &QProcess::readyReadStandardOutput, [this] { output += process.readAllStandardOutput(); });
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(5000);
        }
    }
    bool Said(const char* text) const { return output.contains(text); }

    QProcess process;
    QByteArray output;
};

TEST(HallProgram, PrintsKeysTheServerAccepts)
{
    QTemporaryDir runtime;
    Program key(runtime.path());
    key.process.start(QStringLiteral(QFPY_HALL_BINARY), {"key", "alice", "3", "2"});
    ASSERT_TRUE(key.process.waitForFinished(10000));
    key.output += key.process.readAllStandardOutput();
    EXPECT_EQ(key.process.exitCode(), 0);
    const std::string printed = key.output.trimmed().toStdString();
    qfpy::server::LoginKeyFields fields;
    EXPECT_EQ(qfpy::server::CheckKey(kSecret.toStdString(), printed, "alice", 0, false, &fields),
        qfpy::server::KeyCheck::Valid);
    EXPECT_EQ(fields.table, 3);
    EXPECT_EQ(fields.seat, 2);
    EXPECT_LE(printed.size(), 228u);

    Program bad(runtime.path());
    bad.process.start(QStringLiteral(QFPY_HALL_BINARY), {"key", "名字", "3", "2"});
    ASSERT_TRUE(bad.process.waitForFinished(10000));
    EXPECT_EQ(bad.process.exitCode(), 2);
}

TEST(HallProgram, ReceivesTheTablesCodesAndAsksItsQuestionsOverTheSocket)
{
    QTemporaryDir runtime;
    Program hall(runtime.path());
    hall.process.start(
        QStringLiteral(QFPY_HALL_BINARY), {"--headless", "--server-port", "7020", "--title", "测试大厅"});
    ASSERT_TRUE(hall.process.waitForStarted());

    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString path = qfpy::platform::HallSocketPath(QStringLiteral("测试大厅"));
    QLocalSocket table;
    ASSERT_TRUE(WaitFor([&] {
        table.connectToServer(path);
        return table.waitForConnected(100);
    }));
    table.write(Frame(771, 0) + Frame(0x0112, 0xF120) + Frame(1127, 0).left(3));
    table.flush();
    ASSERT_TRUE(WaitFor([&] { return hall.Said("received 771") && hall.Said("received restore"); }));
    EXPECT_FALSE(hall.Said("received 1127")) << "half a message waits";
    table.write(Frame(1127, 0).mid(3));
    ASSERT_TRUE(WaitFor([&] { return hall.Said("received 1127"); }));

    for (quint32 code : {1125u, 771u, 1024u, 22u}) {
        hall.process.write(QByteArray("ask ") + QByteArray::number(code) + "\n");
        ASSERT_TRUE(WaitFor([&] {
            table.waitForReadyRead(10);
            return table.bytesAvailable() >= 8;
        }));
        EXPECT_EQ(table.read(8), Frame(code, 0));
    }
    // One line per code, each with a time stamp.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} received 771"))
                    .match(QString::fromUtf8(hall.output))
                    .hasMatch());
    hall.process.write("quit\n");
    ASSERT_TRUE(hall.process.waitForFinished(5000));
    EXPECT_EQ(hall.process.exitCode(), 0);
}

// The real client, started by the hall with its launch line, logs in to the real server and
// answers the hall's question.
TEST(HallProgram, StartsTheRealClientWhichLogsInToTheRealServer)
{
    QTemporaryDir runtime;
    QTemporaryDir data;
    const QString database = data.filePath("store.sqlite");
    Program server(runtime.path());
    server.process.start(QStringLiteral(QFPY_SERVER_BINARY),
        {"--port", "0", "--tables", "1", "--bots", "3", "--bot-delay-ms", "50", "--database", database});
    ASSERT_TRUE(WaitFor([&] { return server.Said("listening on"); }));
    const QByteArray port = server.output.mid(server.output.lastIndexOf(':') + 1).trimmed();

    Program hall(runtime.path());
    hall.process.start(QStringLiteral(QFPY_HALL_BINARY),
        {"--headless", "--launch", "--server-port", QString::fromLatin1(port), "--account", "tester", "--client",
            QStringLiteral(QFPY_CLIENT_BINARY)});
    // 22: connecting; 771: the login went out and was accepted; then the table filled with
    // computer players, and the client minimized the hall.
    ASSERT_TRUE(WaitFor([&] { return hall.Said("received 771") && hall.Said("received minimize"); }))
        << hall.output.toStdString();
    hall.process.write("ask 1125\n");
    ASSERT_TRUE(WaitFor([&] { return hall.Said("received 1024") || hall.Said("received 1125"); }))
        << hall.output.toStdString();

    qfpy::server::PlayerStore store;
    std::string error;
    ASSERT_TRUE(store.Open(database.toStdString(), error)) << error;
    const auto tester = store.Find("tester");
    ASSERT_TRUE(tester);
    EXPECT_EQ(tester->logins, 1);

    // The client ends on the hall's SIGTERM; the hall never has to kill it.
    hall.process.write("quit\n");
    ASSERT_TRUE(hall.process.waitForFinished(10000));
    hall.output += hall.process.readAllStandardOutput();
    EXPECT_TRUE(hall.Said("the client ended by signal 15")) << hall.output.toStdString();
    EXPECT_FALSE(hall.Said("killed")) << hall.output.toStdString();
}

// Whether a mask of /proc/PID/status (hex, bit n - 1 for signal n) holds the signal.
bool HasSignal(const QByteArray& hexMask, int number)
{
    bool ok = false;
    const qulonglong mask = hexMask.trimmed().toULongLong(&ok, 16);
    EXPECT_TRUE(ok) << hexMask.toStdString();
    return (mask >> (number - 1) & 1) != 0;
}

// A hall started with SIGINT ignored (as a background job of a script is) still starts its
// client with SIGINT and SIGTERM neither blocked nor ignored; with --quit-with-client it ends
// when the client does.
TEST(HallProgram, StartsItsClientWithTheStopSignalsAtTheirDefaults)
{
    QTemporaryDir runtime;
    QTemporaryDir folder;
    const QString client = folder.filePath("client.sh");
    const QString report = folder.filePath("signals.txt");
    QFile script(client);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // grep reads its own masks: what the shell got from the hall, passed on through exec.
    script.write("#!/bin/sh\nexec grep -E '^Sig(Blk|Ign):' /proc/self/status > '" + report.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    Program hall(runtime.path());
    hall.process.setChildProcessModifier([] { signal(SIGINT, SIG_IGN); });
    hall.process.start(QStringLiteral(QFPY_HALL_BINARY),
        {"--headless", "--server-port", "7020", "--launch", "--quit-with-client", "--client", client});
    ASSERT_TRUE(hall.process.waitForFinished(kPatienceMs)) << hall.output.toStdString();
    hall.output += hall.process.readAllStandardOutput();
    EXPECT_EQ(hall.process.exitCode(), 0);
    EXPECT_TRUE(hall.Said("the client exited with status 0")) << hall.output.toStdString();

    QFile lines(report);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    QByteArray blocked;
    QByteArray ignored;
    for (const QByteArray& line : lines.readAll().split('\n')) {
        if (line.startsWith("SigBlk:"))
            blocked = line.mid(7);
        else if (line.startsWith("SigIgn:"))
            ignored = line.mid(7);
    }
    for (int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(HasSignal(blocked, number));
        EXPECT_FALSE(HasSignal(ignored, number));
    }
}

} // namespace
