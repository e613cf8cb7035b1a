// qfpy-hall: the local hall. Issues login keys, starts the client for a seat, answers the
// table on the hall link and asks it the hall's questions, from buttons or, headless, from
// lines on standard input:
//
//   launch            start the client (again)
//   ask CODE          post 1125, 771, 1024 or 22 to the table
//   quit              end the hall (and the client it started)
//
// The client runs with SIGINT and SIGTERM at their default actions (the hall itself takes them
// through a descriptor) and gets SIGTERM when the hall dies.
//
// `qfpy-hall key ACCOUNT TABLE SEAT` prints a login key and exits.
//
// Given no game server, the hall starts qfpy-server with three computer players itself (see
// local_server.h) and writes its lines to "hall.log" in the user's state folder as well.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <sys/signalfd.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include "hall_link_server.h"
#include "hall_window.h"
#include "keys/login_keys.h"
#include "launch_line.h"
#include "local_server.h"

namespace {

using qfpy::hall::LaunchSettings;

// Every failure exit of main and PrintKey returns this: bad arguments, a missing secret, a server
// that did not start, or a link that could not open.
constexpr int kUsageError = 2;
constexpr std::uint64_t kSecondsPerHour = 3600;
constexpr std::uint64_t kDefaultKeyHours = 12;
constexpr int kClientExitWaitMs = 3000;
constexpr int kServerStartWaitMs = 15000;
constexpr const char* kDefaultTitle = "松风山居";

// Everything parsed from the command line. launch holds every field of the launch line except the
// key, which Launch issues fresh each time. serverGiven is set when --server-host or --server-port
// appears, and it decides whether main starts its own server.
struct HallOptions {
    LaunchSettings launch;
    std::string secretFile;
    QString serverConfig;
    int table = 1;
    int seat = 0;
    std::uint64_t keyHours = kDefaultKeyHours;
    QString client;
    bool headless = false;
    bool launchAtStart = false;
    bool quitWithClient = false;
    bool serverGiven = false;
};

const char* const kUsage = "Usage: qfpy-hall [options]              the hall (a window; --headless: verbs on stdin)\n"
                           "       qfpy-hall key ACCOUNT TABLE SEAT  print a login key\n\n"
                           "  --title TEXT          hall title, names the hall socket (default 松风山居)\n"
                           "  --server-host ADDR    game server address (default 127.0.0.1)\n"
                           "  --server-port N       game server port; with neither of these two the hall\n"
                           "                        starts qfpy-server with three computer players, its\n"
                           "                        secret, store and logs in $XDG_STATE_HOME/qfpy\n"
                           "  --server-config FILE  settings of the server the hall starts (qfpy-server --config)\n"
                           "  --account NAME        account to seat (default player1)\n"
                           "  --table N --seat S    table and seat index 0..3 (default 1 and 0)\n"
                           "  --client PATH         the client program (default qfpy beside qfpy-hall)\n"
                           "  --location TEXT       location caption shown by the client\n"
                           "  --caption TEXT        the table window's caption (default qfpy)\n"
                           "  --proxy-host ADDR --proxy-port N [--proxy-user U --proxy-password P]  through SOCKS5\n"
                           "  --secret-file FILE    the secret shared with the server (else $QFPY_SECRET)\n"
                           "  --key-hours N         validity of the keys issued (default 12)\n"
                           "  --headless            no window; print every code received; verbs on stdin\n"
                           "  --launch              start the client at once\n"
                           "  --quit-with-client    end the hall when the client it started ends\n";

std::string Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}

std::uint64_t NowSeconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// Parses the whole text within [min, max]. std::stol must consume every character, so "12x" or ""
// fails, and any exception it throws becomes nullopt. Leading whitespace is skipped by stol, so "
// 5" parses as 5.
std::optional<long> Number(const std::string& text, long min, long max)
{
    try {
        std::size_t used = 0;
        const long value = std::stol(text, &used);
        if (used == text.size() && value >= min && value <= max)
            return value;
    } catch (...) {
    }
    return std::nullopt;
}

// argv[2..4] are the account, table and seat, and options follow as name-value pairs from argv[5].
// Unknown names, a --key-hours out of range and a trailing name with no value are ignored here,
// where ParseHallOptions would refuse them. The expiry is now plus hours in seconds; for example,
// 12 hours gives now + 43200.
int PrintKey(int argc, char** argv)
{
    if (argc < 5) {
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    std::string secretFile;
    std::uint64_t hours = kDefaultKeyHours;
    for (int i = 5; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--secret-file")
            secretFile = argv[i + 1];
        else if (name == "--key-hours" && Number(argv[i + 1], 1, 24 * 365))
            hours = static_cast<std::uint64_t>(*Number(argv[i + 1], 1, 24 * 365));
    }
    const std::string account = argv[2];
    const auto table = Number(argv[3], 1, qfpy::server::kMaxTableId);
    const auto seat = Number(argv[4], 0, 3);
    if (!qfpy::server::IsValidAccount(account) || !table || !seat) {
        std::fprintf(stderr, "qfpy-hall: need an account of 1-16 letters, digits, _ . -, a table 1..%d, a seat 0..3\n",
            qfpy::server::kMaxTableId);
        return kUsageError;
    }
    std::string error;
    const auto secret = qfpy::server::LoadSecret(secretFile, error);
    if (!secret) {
        std::fprintf(stderr, "qfpy-hall: %s\n", error.c_str());
        return kUsageError;
    }
    std::printf("%s\n",
        qfpy::server::IssueKey(
            *secret, account, static_cast<int>(*table), static_cast<int>(*seat), NowSeconds() + hours * kSecondsPerHour)
            .c_str());
    return 0;
}

// The three flags take no value, and every other name consumes the next argument. A missing value,
// an unknown name or a value that fails its check (for example --seat 4) fails the whole parse,
// and main answers with the usage text. A repeated name keeps its last valid value.
std::optional<HallOptions> ParseHallOptions(int argc, char** argv)
{
    HallOptions o;
    // These defaults are not carried by the struct: the account, and the hall title, which Start
    // passes to the link's Listen.
    o.launch.account = "player1";
    o.launch.hallTitle = kDefaultTitle;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--headless") {
            o.headless = true;
            continue;
        }
        if (name == "--launch") {
            o.launchAtStart = true;
            continue;
        }
        if (name == "--quit-with-client") {
            o.quitWithClient = true;
            continue;
        }
        if (i + 1 >= argc)
            return std::nullopt;
        const std::string value = argv[++i];
        // This is set before the value is checked. An invalid port still ends the parse with
        // nullopt below, so serverGiven only matters when parsing succeeds.
        if (name == "--server-host" || name == "--server-port")
            o.serverGiven = true;
        if (name == "--title")
            o.launch.hallTitle = value;
        else if (name == "--server-host")
            o.launch.serverHost = value;
        else if (name == "--server-port" && Number(value, 1, 65535))
            o.launch.serverPort = static_cast<std::uint16_t>(*Number(value, 1, 65535));
        else if (name == "--account" && qfpy::server::IsValidAccount(value))
            o.launch.account = value;
        else if (name == "--table" && Number(value, 1, qfpy::server::kMaxTableId))
            o.table = static_cast<int>(*Number(value, 1, qfpy::server::kMaxTableId));
        else if (name == "--seat" && Number(value, 0, 3))
            o.seat = static_cast<int>(*Number(value, 0, 3));
        else if (name == "--server-config")
            o.serverConfig = QString::fromStdString(value);
        else if (name == "--client")
            o.client = QString::fromStdString(value);
        else if (name == "--location")
            o.launch.location = value;
        else if (name == "--caption")
            o.launch.windowCaption = value;
        else if (name == "--proxy-host")
            o.launch.proxyHost = value;
        else if (name == "--proxy-port" && Number(value, 1, 65535))
            o.launch.proxyPort = static_cast<std::uint16_t>(*Number(value, 1, 65535));
        else if (name == "--proxy-user")
            o.launch.proxyUser = value;
        else if (name == "--proxy-password")
            o.launch.proxyPassword = value;
        else if (name == "--secret-file")
            o.secretFile = value;
        else if (name == "--key-hours" && Number(value, 1, 24 * 365))
            o.keyHours = static_cast<std::uint64_t>(*Number(value, 1, 24 * 365));
        else
            return std::nullopt;
    }
    return o;
}

// The hall at run time: the link, the client it started, and what it prints.
class Hall : public QObject {
public:
    // Both connections use this as their context, so the lambdas that capture this stop firing
    // once the Hall is destroyed.
    Hall(HallOptions options, std::string secret)
        : m_options(std::move(options))
        , m_secret(std::move(secret))
    {
        QObject::connect(&m_link, &qfpy::hall::HallLinkServer::MessageReceived, this,
            [this](quint32 msg, quint32 param) { OnMessage(msg, param); });
        QObject::connect(
            &m_link, &qfpy::hall::HallLinkServer::TableConnected, this, [this] { Say("table connected"); });
    }

    bool Start(QString& error) { return m_link.Listen(QString::fromStdString(m_options.launch.hallTitle), error); }

    void SetWindow(qfpy::hall::HallWindow* window) { m_window = window; }

    // Every line said goes to `path` too, written afresh.
    void SetLog(const QString& path)
    {
        m_log.setFileName(path);
        // A log that cannot be opened costs only the file copy: Say checks isOpen and still prints
        // to standard output.
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            std::fprintf(stderr, "qfpy-hall: cannot write %s\n", path.toLocal8Bit().constData());
    }

    // A new key is issued on every launch, so each start of the client gets an expiry counted from
    // that moment. The line is built and checked before the running check, so a '$' is reported
    // even while a client runs.
    void Launch()
    {
        LaunchSettings settings = m_options.launch;
        settings.key = qfpy::server::IssueKey(m_secret, settings.account, m_options.table, m_options.seat,
            NowSeconds() + m_options.keyHours * kSecondsPerHour);
        const std::string line = qfpy::hall::LaunchLine(settings);
        if (line.empty()) {
            Say("cannot launch: a field contains '$'");
            return;
        }
        // Only one client runs at a time. A finished one is replaced, and the reset destroys its
        // old QProcess.
        if (m_client && m_client->state() != QProcess::NotRunning) {
            Say("the client is already running");
            return;
        }
        m_client = std::make_unique<QProcess>();
        m_client->setProcessChannelMode(QProcess::ForwardedChannels);
        // No client outlives its hall, even one killed without warning.
        const pid_t hall = getpid();
        m_client->setChildProcessModifier([hall] { qfpy::hall::PrepareChild(hall); });
        QProcess* client = m_client.get();
        // client is captured per launch, so with --quit-with-client only the client currently held
        // in m_client ends the hall. On CrashExit the code is reported as the signal number, for
        // example 15 after SIGTERM.
        QObject::connect(client, &QProcess::finished, this, [this, client](int code, QProcess::ExitStatus status) {
            if (status == QProcess::CrashExit)
                Say("the client ended by signal " + std::to_string(code));
            else
                Say("the client exited with status " + std::to_string(code));
            if (m_options.quitWithClient && m_client.get() == client)
                QCoreApplication::quit();
        });
        // The whole launch line is a single argument and no shell is involved, so the '$'
        // separators need no quoting.
        m_client->start(m_options.client, {QString::fromStdString(line)});
        // The line holds the key: it is not printed.
        Say("launched " + m_options.client.toStdString() + " for " + settings.account + " at table "
            + std::to_string(m_options.table) + " seat " + std::to_string(m_options.seat));
    }

    // Post returns the number of tables reached, used only in the message, for example "asked 771
    // (1 table)". A count of 0 is reported in the same way, not treated as an error.
    void Ask(quint32 code)
    {
        const int tables = m_link.Post(code);
        Say("asked " + std::to_string(code) + " (" + std::to_string(tables) + " table" + (tables == 1 ? "" : "s")
            + ")");
    }

    // Blocks the event loop for up to twice kClientExitWaitMs. It terminates the client, waits 3
    // s, kills it if it is still running, then waits again so it is reaped. A second call after
    // exec returns at once.
    void StopClient()
    {
        if (!m_client || m_client->state() == QProcess::NotRunning)
            return;
        m_client->terminate();
        if (!m_client->waitForFinished(kClientExitWaitMs)) {
            Say("the client did not end on SIGTERM: killed");
            m_client->kill();
        }
        m_client->waitForFinished(kClientExitWaitMs);
    }

    // Each line goes to standard output with a time stamp and is flushed at once, so a reader on a
    // pipe sees it. It also goes to the log when that is open, and to the window, which shows the
    // text without the stamp.
    void Say(const std::string& text)
    {
        const std::string line = Now() + " " + text + "\n";
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
        if (m_log.isOpen()) {
            m_log.write(line.data(), static_cast<qint64>(line.size()));
            m_log.flush();
        }
        if (m_window)
            m_window->ShowStatus(QString::fromStdString(text));
    }

    // A headless verb; false for "quit".
    bool Verb(const std::string& line)
    {
        if (line == "quit")
            return false;
        if (line == "launch") {
            Launch();
        } else if (line.rfind("ask ", 0) == 0) {
            const auto code = Number(line.substr(4), 0, 0x7FFFFFFF);
            if (code)
                Ask(static_cast<quint32>(*code));
            else
                Say("not a code: " + line.substr(4));
        } else if (!line.empty()) {
            Say("unknown verb: " + line);
        }
        return true;
    }

private:
    // A system command restores the window only for kRestore; any other parameter, kMinimize or
    // not, minimizes it. Every other message is logged by its number and otherwise ignored.
    void OnMessage(quint32 msg, quint32 param)
    {
        if (msg == qfpy::hall::kSysCommand) {
            const bool restore = param == qfpy::hall::kRestore;
            Say(restore                              ? "received restore"
                    : param == qfpy::hall::kMinimize ? "received minimize"
                                                     : "received syscommand");
            if (m_window)
                restore ? m_window->showNormal() : m_window->showMinimized();
            return;
        }
        Say("received " + std::to_string(msg));
    }

    HallOptions m_options;
    std::string m_secret;
    qfpy::hall::HallLinkServer m_link;
    std::unique_ptr<QProcess> m_client;
    qfpy::hall::HallWindow* m_window = nullptr;
    QFile m_log;
};

// qfpy beside the hall, as in a build; else where an installed hall's client folder is.
QString DefaultClient()
{
    const QDir here(QCoreApplication::applicationDirPath());
    const QString beside = here.filePath(QStringLiteral("qfpy"));
#ifdef QFPY_INSTALLED_CLIENT
    if (!QFileInfo(beside).isExecutable())
        return QDir::cleanPath(here.filePath(QStringLiteral(QFPY_INSTALLED_CLIENT)));
#endif
    return beside;
}

} // namespace

int main(int argc, char** argv)
{
    // The key subcommand runs before any Qt object exists and touches neither the state folder nor
    // the signal mask.
    if (argc > 1 && std::string(argv[1]) == "key")
        return PrintKey(argc, argv);
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    auto options = ParseHallOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    // The hall that starts its own server keeps the secret in the user's state folder, unless
    // it is given one.
    QString stateFolder;
    // Only a hall with no server named uses the state folder. stateFolder stays empty otherwise,
    // and that emptiness later decides whether a local server is started and a log is written.
    // SecretFileIn is tried only when no --secret-file was given, and either failure leaves its
    // message in stateError.
    if (!options->serverGiven) {
        QString stateError;
        stateFolder = qfpy::hall::StateFolder(stateError);
        if (!stateFolder.isEmpty() && options->secretFile.empty())
            options->secretFile = qfpy::hall::SecretFileIn(stateFolder, stateError).toStdString();
        if (stateFolder.isEmpty() || options->secretFile.empty()) {
            std::fprintf(stderr, "qfpy-hall: refusing to start: %s\n", stateError.toLocal8Bit().constData());
            return kUsageError;
        }
    }
    std::string error;
    // Loaded once here. Hall keeps it to issue every key, and from here on options->secretFile
    // also names the file the local server is given.
    const auto secret = qfpy::server::LoadSecret(options->secretFile, error);
    if (!secret) {
        std::fprintf(stderr, "qfpy-hall: refusing to start: %s\n", error.c_str());
        return kUsageError;
    }

    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    // Blocked before the application or any thread exists, so every later thread inherits the
    // mask. SIGINT and SIGTERM then arrive only through signalFd, read on the event loop rather
    // than in a handler.
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    const int signalFd = signalfd(-1, &blocked, SFD_CLOEXEC | SFD_NONBLOCK);

    // Without a window a QCoreApplication is enough. The GUI application is made only when a
    // window will be shown.
    std::unique_ptr<QCoreApplication> app;
    if (options->headless)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    if (options->client.isEmpty())
        options->client = DefaultClient();

    qfpy::hall::LocalServer localServer;
    if (!stateFolder.isEmpty()) {
        // The phrases file is looked for beside the client program, so it follows --client.
        const qfpy::hall::LocalServer::Files files{QString::fromStdString(options->secretFile),
            stateFolder + QStringLiteral("/qfpy-server.sqlite"), stateFolder + QStringLiteral("/server.log"),
            QFileInfo(options->client).absoluteDir().filePath(QStringLiteral("chat.ini")), options->serverConfig};
        QString serverError;
        const QString server = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qfpy-server"));
        if (!localServer.Start(server, files, kServerStartWaitMs, serverError)) {
            std::fprintf(stderr, "qfpy-hall: %s\n", serverError.toLocal8Bit().constData());
            return kUsageError;
        }
        // The port the server chose replaces whatever --server-port held, which is still the
        // default because serverGiven was false.
        options->launch.serverPort = localServer.Port();
    }

    const bool launchAtStart = options->launchAtStart;
    const bool headless = options->headless;
    const QString title = QString::fromStdString(options->launch.hallTitle);
    Hall hall(std::move(*options), *secret);
    if (!stateFolder.isEmpty()) {
        hall.SetLog(stateFolder + QStringLiteral("/hall.log"));
        hall.Say(
            "started the game server on port " + std::to_string(localServer.Port()) + " with three computer players");
    }
    QString listenError;
    if (!hall.Start(listenError)) {
        std::fprintf(stderr, "qfpy-hall: cannot open the hall link: %s\n", listenError.toLocal8Bit().constData());
        return kUsageError;
    }
    std::unique_ptr<qfpy::hall::HallWindow> window;
    if (!headless) {
        // The actions capture hall by reference. hall is declared before window, so window is
        // destroyed first and can never call a destroyed Hall.
        window = std::make_unique<qfpy::hall::HallWindow>(
            title, qfpy::hall::HallWindow::Actions{[&] { hall.Launch(); }, [&](quint32 code) { hall.Ask(code); }});
        hall.SetWindow(window.get());
        window->show();
    }

    // The client is asked to end while the hall still runs its loop. StopClient blocks until the
    // client ends or is killed.
    const auto quit = [&] {
        hall.StopClient();
        QCoreApplication::quit();
    };
    QSocketNotifier signalNotifier(signalFd, QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &hall, [&] {
        signalfd_siginfo info{};
        // signalfd is nonblocking, so the loop drains every queued signal and stops at EAGAIN. The
        // notifier then does not fire again for the same signals.
        while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) { }
        quit();
    });

    std::unique_ptr<QSocketNotifier> input;
    std::string pending;
    if (headless) {
        input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(input.get(), &QSocketNotifier::activated, &hall, [&] {
            char buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            // n is 0 at end of input and negative on a read error. Both disable the notifier so it
            // does not fire without end on a finished descriptor.
            if (n <= 0) {
                // Standard input closed: keep running until a signal or "quit".
                input->setEnabled(false);
                return;
            }
            // Reads may split or join lines, for example "ask 7" then "71\nlaunch\n". pending
            // keeps the tail until its newline arrives, and complete lines run in order.
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t newline;
            while ((newline = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, newline);
                pending.erase(0, newline + 1);
                if (!hall.Verb(line)) {
                    quit();
                    return;
                }
            }
        });
    }
    if (launchAtStart)
        QTimer::singleShot(0, &hall, [&] { hall.Launch(); });
    const int status = app->exec();
    // Closing the window ends the hall too: the client is asked to end, not killed; then the
    // server the hall started.
    hall.StopClient();
    // Returns at once when no local server was started, since that process was never run.
    localServer.Stop();
    close(signalFd);
    return status;
}
