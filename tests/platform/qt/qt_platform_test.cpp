// The Qt platform's timers and waits on real time, the instance lock, message boxes and the end
// of the process.
#include "platform/qt/qt_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/qt/hall_socket_path.h"
#include "wait_for.h"

namespace qfpy::platform {
namespace {

// Tests QtPlatform against real time, real child processes and real sockets. They cover timers
// that tick while a wait runs the event loop, waits that do or do not handle events, the instance
// lock file in the hall socket folder, modal message boxes, facts about the machine, and how the
// process ends. The lock tests fork children or spawn this same test binary, filtered to the
// disabled holder test, which reports through a pipe that it holds the lock. kHolderRuntimeFolder
// names the environment variable through which the parent hands its runtime folder to those
// holders.
constexpr char kHolderRuntimeFolder[] = "QFPY_TEST_LOCK_HOLDER_RUNTIME_DIR";

using testing::kPatienceMs;
using testing::WaitFor;

// A 10 ms timer whose handler waits 120 ms. During that wait the 5 ms timer has about 24 chances
// to tick and must use at least 3 of them. The slow timer falls due about twelve more times but
// must not be entered again, so the depth never passes 1.
TEST(QtTimer, WaitInsideAHandlerRunsOtherTimersButNeverReentersItsOwn)
{
    QtPlatform platform;
    auto slow = platform.CreateTimer();
    auto fast = platform.CreateTimer();
    int slowDepth = 0, slowMaxDepth = 0, slowTicks = 0, fastTicksInsideSlow = 0, fastTicks = 0;
    slow->SetInterval(10);
    slow->SetTickHandler([&] {
        ++slowTicks;
        slowMaxDepth = std::max(slowMaxDepth, ++slowDepth);
        const int before = fastTicks;
        platform.WaitMs(120); // twelve of its own intervals
        fastTicksInsideSlow += fastTicks - before;
        --slowDepth;
        // Disabling at the end makes the first tick the last, which is what the outer WaitFor
        // watches for; slowTicks of 1 then also shows that no tick came in during the wait.
        slow->SetEnabled(false);
    });
    fast->SetInterval(5);
    fast->SetTickHandler([&] { ++fastTicks; });
    slow->SetEnabled(true);
    fast->SetEnabled(true);

    ASSERT_TRUE(WaitFor([&] { return !slow->Enabled(); }));
    EXPECT_EQ(slowTicks, 1);
    EXPECT_EQ(slowMaxDepth, 1);
    // 3 is far below the 24 intervals of 5 ms that fit in 120 ms, which leaves room for a slow
    // machine.
    EXPECT_GE(fastTicksInsideSlow, 3);
}

TEST(QtTimer, DisabledInItsOwnHandlerStopsAndReenablingStartsAgain)
{
    QtPlatform platform;
    auto timer = platform.CreateTimer();
    int ticks = 0;
    timer->SetInterval(5);
    timer->SetTickHandler([&] {
        ++ticks;
        // The 60 ms wait after the first tick covers twelve more 5 ms intervals, so a second tick
        // there would show that disabling from inside the handler did not hold.
        timer->SetEnabled(false);
    });
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return ticks > 0; }));
    platform.WaitMs(60);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer->Enabled());

    // Enabling again after the handler turned the timer off must start it over, giving a second
    // tick.
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return ticks == 2; }));
}

TEST(QtTimer, ZeroIntervalNeverFiresAndAHandlerMayDestroyItsTimer)
{
    QtPlatform platform;
    auto idle = platform.CreateTimer();
    int idleTicks = 0;
    idle->SetTickHandler([&] { ++idleTicks; });
    idle->SetEnabled(true); // interval 0

    auto doomed = platform.CreateTimer();
    bool destroyed = false;
    doomed->SetInterval(5);
    doomed->SetTickHandler([&] {
        doomed.reset(); // the handler's own closure lives on until it returns
        destroyed = true;
    });
    doomed->SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return destroyed; }));
    // Gives the enabled timer with interval 0 time to show that it never fires.
    platform.WaitMs(30);
    EXPECT_EQ(idleTicks, 0);
}

// FrozenWaitMs must block without running the event loop, so the 5 ms timer cannot tick during it;
// WaitMs of the same 60 ms must run the loop and allow at least 3 ticks.
TEST(QtPlatformWaits, WaitHandlesEventsWhileFrozenWaitHandlesNone)
{
    QtPlatform platform;
    auto timer = platform.CreateTimer();
    int ticks = 0;
    timer->SetInterval(5);
    timer->SetTickHandler([&] { ++ticks; });
    timer->SetEnabled(true);

    std::int64_t start = platform.NowMs();
    platform.FrozenWaitMs(60);
    EXPECT_GE(platform.NowMs() - start, 60);
    EXPECT_EQ(ticks, 0);

    start = platform.NowMs();
    platform.WaitMs(60);
    EXPECT_GE(platform.NowMs() - start, 60);
    EXPECT_GE(ticks, 3);
}

TEST(QtPlatformWaits, NestedWaitsEachLastTheirOwnTime)
{
    QtPlatform platform;
    auto timer = platform.CreateTimer();
    std::int64_t innerStart = -1, innerEnd = -1;
    timer->SetInterval(10);
    // The handler disables the timer first so that only one tick enters it, then waits 150 ms,
    // three times the outer 50 ms wait.
    timer->SetTickHandler([&] {
        timer->SetEnabled(false);
        innerStart = platform.NowMs();
        platform.WaitMs(150); // outlives the outer wait
        innerEnd = platform.NowMs();
    });
    timer->SetEnabled(true);
    const std::int64_t outerStart = platform.NowMs();
    platform.WaitMs(50);
    const std::int64_t outerEnd = platform.NowMs();

    // innerStart stays -1 unless the tick fired during the outer wait.
    ASSERT_GE(innerStart, 0);
    EXPECT_GE(innerEnd - innerStart, 150);
    // The outer wait cannot return before the nested one it contains.
    EXPECT_GE(outerEnd, innerEnd);
    EXPECT_GE(outerEnd - outerStart, 50);
}

TEST(QtPlatformInstanceLock, OnlyOneHolderAndTheLockFileLivesInThePrivateFolder)
{
    // The lock file is expected in HallSocketFolder(), next to the hall socket, under a fixed
    // name.
    const QString lockPath = QDir(HallSocketFolder()).filePath(QStringLiteral("qfpy-client.lock"));
    {
        QtPlatform first;
        QtPlatform second;
        ASSERT_TRUE(first.AcquireInstanceLock());
        EXPECT_TRUE(first.AcquireInstanceLock()); // asking again keeps it
        // A second object in the same process is refused while the first one holds the lock.
        EXPECT_FALSE(second.AcquireInstanceLock());
        EXPECT_TRUE(QFileInfo::exists(lockPath));
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(HallSocketFolder()).constData(), &st), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits; of these only
        // owner read, write and search may be set.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
    // first and second were destroyed at the closing brace, which must have released the lock for
    // a new object.
    QtPlatform third;
    EXPECT_TRUE(third.AcquireInstanceLock());
}

TEST(QtPlatformInstanceLock, TheLockOfADeadProcessIsTakenOver)
{
    const QString lockPath = QDir(HallSocketFolder()).filePath(QStringLiteral("qfpy-client.lock"));
    // The folder must exist before the child can create the lock file in it.
    ASSERT_TRUE(EnsurePrivateFolder(HallSocketFolder()));
    // The child takes the lock with QLockFile directly and exits without unlocking, leaving a file
    // that names a process which no longer exists.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(lockPath);
        std::_Exit(lock.tryLock(0) ? 0 : 1); // dies holding it: the file stays behind
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit code 0 means the child really took the lock before it ended.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(lockPath));

    QtPlatform platform;
    EXPECT_TRUE(platform.AcquireInstanceLock());
}

// Runs in child processes of QtPlatformInstanceLock.ALockLeftByAKilledClientNeverRefusesTheNextStart:
// takes the lock as the client does, in the parent's runtime folder, says so on stdout, and waits
// to be ended by a signal.
TEST(QtPlatformInstanceLockHolder, DISABLED_TakesTheLockAndWaits)
{
    // The variable is set by ALockLeftByAKilledClientNeverRefusesTheNextStart; the holder resets
    // XDG_RUNTIME_DIR to that value so its lock path is the parent's lockPath.
    const char* folder = std::getenv(kHolderRuntimeFolder);
    ASSERT_NE(folder, nullptr);
    ::setenv("XDG_RUNTIME_DIR", folder, 1); // the test main gave this process a folder of its own
    QtPlatform platform;
    ASSERT_TRUE(platform.AcquireInstanceLock());
    // The leading newline puts the marker on a line of its own after gtest's output; the parent
    // searches for it with both newlines.
    std::fputs("\nlocked\n", stdout);
    std::fflush(stdout);
    // Holds the lock until a signal from the parent ends the process.
    for (;;)
        ::pause();
}

TEST(QtPlatformInstanceLock, ALockLeftByAKilledClientNeverRefusesTheNextStart)
{
    const QString lockPath = QDir(HallSocketFolder()).filePath(QStringLiteral("qfpy-client.lock"));
    // The holder is this same test binary, run with a filter.
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    ::setenv(kHolderRuntimeFolder, std::getenv("XDG_RUNTIME_DIR"), 1); // passed on to the holders
    struct Case {
        const char* name;
        int signal;
        bool collected; // false: the dead holder is still a zombie nobody has waited for
    };
    // The cases differ in the signal and in whether the dead holder has been reaped before the
    // next attempt; until it is collected, a dead holder's pid still names a process entry.
    const Case cases[] = {
        {"killed, not yet collected", SIGKILL, false},
        {"killed and collected", SIGKILL, true},
        {"stopped with SIGTERM, not yet collected", SIGTERM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int out[2];
        // O_CLOEXEC keeps both pipe ends out of the spawned program; only the dup2 copy on its
        // stdout survives the exec.
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::string filter = "--gtest_filter=QtPlatformInstanceLockHolder.*";
        std::string disabled = "--gtest_also_run_disabled_tests";
        std::vector<char*> argv = {const_cast<char*>(program.constData()), disabled.data(), filter.data(), nullptr};
        pid_t holder = -1;
        const int spawned = ::posix_spawn(&holder, program.constData(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ASSERT_EQ(spawned, 0);

        std::string said;
        char buffer[256];
        pollfd readable{out[0], POLLIN, 0};
        // Reads until the marker shows up, poll times out after kPatienceMs, or the pipe ends.
        // Output may come in pieces, so the marker is searched for in everything gathered so far.
        while (said.find("\nlocked\n") == std::string::npos && ::poll(&readable, 1, kPatienceMs) == 1) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            said.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        const bool locked = said.find("\nlocked\n") != std::string::npos;
        EXPECT_TRUE(locked) << said;
        // While the holder lives, a new QtPlatform in this process must be refused.
        if (locked) {
            QtPlatform whileItLives;
            EXPECT_FALSE(whileItLives.AcquireInstanceLock());
        }

        ASSERT_EQ(::kill(holder, c.signal), 0);
        siginfo_t death{};
        // WNOWAIT waits for the death but leaves the child unreaped, so the uncollected cases
        // still have a zombie when the next lock is tried.
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(holder), &death, WEXITED | WNOWAIT), 0);
        // CLD_KILLED with the signal number shows that the holder died from the signal rather than
        // exiting, so it never released the lock.
        EXPECT_EQ(death.si_code, CLD_KILLED);
        EXPECT_EQ(death.si_status, c.signal);
        if (c.collected) {
            ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
        }
        EXPECT_TRUE(QFileInfo::exists(lockPath)); // left behind

        {
            // The lock left by the dead holder must be taken over in every case, whether the
            // holder is a zombie or has been collected.
            QtPlatform next;
            EXPECT_TRUE(next.AcquireInstanceLock());
        }
        // Reaps the zombie now so that no child outlives its case.
        if (!c.collected) {
            ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
        }
    }
}

TEST(QtPlatformMessageBox, ShowsTextAsPlainTextWithOneOkButton)
{
    QtPlatform platform;
    Qt::TextFormat format = Qt::AutoText;
    QString text, title;
    qsizetype buttons = -1;
    // A zero delay runs this callback from the event loop that turns while MessageBox shows the
    // box, so the checks happen while the box is open.
    QTimer::singleShot(0, [&] {
        // The box may not be the active modal widget yet when the callback starts, so WaitFor
        // handles events until it is.
        ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        text = box->text();
        title = box->windowTitle();
        buttons = box->buttons().size();
        // Clicking Ok closes the box, and MessageBox then returns to the checks below.
        box->button(QMessageBox::Ok)->click();
    });
    // The text holds markup and an ampersand, which must come back unchanged because the box uses
    // plain text.
    platform.MessageBox("<b>没有找到</b> & <i>x</i>", "警告");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(text, QStringLiteral("<b>没有找到</b> & <i>x</i>"));
    EXPECT_EQ(title, QStringLiteral("警告"));
    EXPECT_EQ(buttons, 1);
}

TEST(QtPlatformMachine, ScreenClockAndProgramFolder)
{
    QtPlatform platform;
    const ScreenSize screen = platform.Screen();
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
    const TimeOfDay now = platform.LocalTime();
    // Allowing seconds up to 60 leaves room for a leap second.
    EXPECT_TRUE(now.hours >= 0 && now.hours < 24 && now.minutes >= 0 && now.minutes < 60 && now.seconds >= 0
        && now.seconds < 61);
    // The program folder is compared with the folder of the running test binary.
    EXPECT_EQ(QString::fromStdString(platform.ProgramFolder()),
        QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}

TEST(QtPlatformEndProcess, PushesOutWhatTheLinkQueuedThenExitsWithTheCode)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QtPlatform platform;
    // The link connects asynchronously, so WaitFor handles events until both ends see the
    // connection.
    platform.Link().Connect("127.0.0.1", server.serverPort());
    ASSERT_TRUE(WaitFor([&] { return platform.Link().IsConnected() && server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();

    // The child inherits the connected socket; what it queued must reach the peer before it dies.
    const QByteArray message(64 * 1024, 'q');
    // After the fork the child writes through its copy of the link and ends; the parent checks the
    // exit status first and then what the peer received.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform.Link().Write(std::span(
            reinterpret_cast<const std::uint8_t*>(message.constData()), static_cast<std::size_t>(message.size())));
        // EndProcess is expected to end the child here with code 7, so the child never reaches the
        // parent's checks below.
        platform.EndProcess(7);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);

    QByteArray received;
    // The bytes may arrive in several pieces, so readAll is polled until at least the whole
    // message is in.
    EXPECT_TRUE(WaitFor([&] {
        received += peer->readAll();
        return received.size() >= message.size();
    }));
    EXPECT_EQ(received, message);
}

} // namespace
} // namespace qfpy::platform
