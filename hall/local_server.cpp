/*
 * Prepares the private state folder and the shared secret file, then runs the game server as a
 * child process and learns its port. The paths from StateFolder and SecretFileIn are what
 * LocalServer::Start hands to the server. Start installs PrepareChild to run in the child before
 * exec, then reads the child's standard output until a line names the port or the time runs out.
 * Stop is used on that failure, from the destructor and by the hall, and does nothing once the
 * process has ended.
 */
#include "local_server.h"

#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace qfpy::hall {

namespace {

constexpr int kSecretBytes = 32;
constexpr int kStopWaitMs = 3000;
constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kPrivateFile = 0600;

} // namespace

QString StateFolder(QString& error)
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value is to be ignored, as the base-directory rules say.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = base + QStringLiteral("/qfpy");
    // mkpath also succeeds when the folder already exists, so chmod runs on every call and narrows
    // an existing folder to 0700 as well.
    if (!QDir().mkpath(folder) || chmod(QFile::encodeName(folder).constData(), kPrivateFolder) != 0) {
        error = QStringLiteral("cannot make the private folder ") + folder;
        return {};
    }
    return folder;
}

QString SecretFileIn(const QString& folder, QString& error)
{
    const QString path = folder + QStringLiteral("/secret");
    const QByteArray name = QFile::encodeName(path);
    struct stat existing { };
    // A non-empty existing file is kept as it is, so the secret stays the same across runs. An
    // empty one is written over.
    if (stat(name.constData(), &existing) == 0 && existing.st_size > 0)
        return path;
    QByteArray random(kSecretBytes, '\0');
    QRandomGenerator::system()->generate(random.begin(), random.end());
    const QByteArray line = random.toBase64() + '\n';
    // Made with its final mode: never readable by others, not even for a moment.
    const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kPrivateFile);
    // A short write counts as failure too. On that path the descriptor is closed before the empty
    // result is returned.
    if (fd < 0 || write(fd, line.constData(), static_cast<size_t>(line.size())) != line.size()) {
        if (fd >= 0)
            close(fd);
        error = QStringLiteral("cannot write the secret file ") + path;
        return {};
    }
    close(fd);
    return path;
}

void PrepareChild(pid_t hall)
{
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // A blocked mask and ignored dispositions both survive fork and exec. So the hall's blocked
    // SIGINT and SIGTERM would reach the client unless they are unblocked and reset here.
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    struct sigaction byDefault { };
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGINT, &byDefault, nullptr);
    sigaction(SIGTERM, &byDefault, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The hall died before the line above took effect.
    if (getppid() != hall)
        _exit(1);
}

bool LocalServer::Start(const QString& program, const Files& files, int timeoutMs, QString& error)
{
    m_process.setStandardErrorFile(files.log, QIODevice::Truncate);
    const pid_t hall = getpid();
    // The pid is taken in the hall before forking, because getpid inside the child would name the
    // child itself.
    m_process.setChildProcessModifier([hall] { PrepareChild(hall); });
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--bots"), QStringLiteral("3"),
        QStringLiteral("--secret-file"), files.secret, QStringLiteral("--database"), files.database,
        QStringLiteral("--chat-ini"), files.phrases};
    // The file's settings count before the command line's, so the file cannot move the port or
    // the store.
    if (!files.config.isEmpty())
        arguments << QStringLiteral("--config") << files.config;
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(timeoutMs)) {
        error = QStringLiteral("cannot start ") + program + QStringLiteral(": ") + m_process.errorString();
        return false;
    }
    // Standard output carries only the line that names the port.
    static const QRegularExpression listening(QStringLiteral("^qfpy-server: listening on .*:(\\d+)$"));
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray output;
    while (!deadline.hasExpired()) {
        // Goes on only when a full line is buffered or more data arrived. A timeout, or the
        // process ending, breaks out to the failure path.
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            const QRegularExpressionMatch match = listening.match(line);
            // A line that does not match gives 0, and so does a number outside 1..65535 such as
            // 70000. Only a real port ends the wait; other lines are skipped.
            const uint port = match.hasMatch() ? match.captured(1).toUInt() : 0;
            if (port > 0 && port <= 0xFFFF) {
                m_port = static_cast<quint16>(port);
                return true;
            }
        }
    }
    error = QStringLiteral("the game server did not start (see ") + files.log + QStringLiteral(")");
    // A server that started but never named its port is stopped here rather than left running.
    Stop();
    return false;
}

void LocalServer::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // SIGTERM gets kStopWaitMs (3 s) to end the process. Only after that comes SIGKILL, followed
    // by a second wait so the process is reaped.
    if (!m_process.waitForFinished(kStopWaitMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopWaitMs);
    }
}

} // namespace qfpy::hall
