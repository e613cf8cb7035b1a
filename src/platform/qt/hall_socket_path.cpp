/*
 * Works out where a hall's socket lives and makes sure its folder is private. HallSocketPath joins
 * the folder with a name hashed from the title, so one title always maps to one socket, and the
 * name length never changes. EnsurePrivateFolder creates the folder, then opens it without
 * following links and checks its type, owner and mode through that one descriptor, which it closes
 * before returning.
 */
#include "platform/qt/hall_socket_path.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace qfpy::platform {
namespace {

// toHex of the 32-byte SHA-256 digest gives 64 digits; only the first half is kept.
constexpr int kNameHexDigits = 32;

// Writes the reason only if the caller passed somewhere to put it.
bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString HallSocketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("qfpy-hall"));
    // The effective uid keeps users of one shared temp folder apart, e.g. uid 1000 gives
    // qfpy-hall-1000.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("qfpy-hall-%1").arg(::geteuid()));
}

QString HallSocketName(const QString& title)
{
    const QByteArray digest = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(kNameHexDigits));
}

QString HallSocketPath(const QString& title)
{
    return QDir(HallSocketFolder()).filePath(HallSocketName(title) + QStringLiteral(".sock"));
}

bool EnsurePrivateFolder(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return Fail(error, QStringLiteral("empty folder name"));
    // An existing entry is let through here because the open and fstat below judge it.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return Fail(error, QStringLiteral("cannot create %1: %2").arg(path, ErrnoText()));

    // Checked and repaired through one descriptor, so the folder cannot be swapped for a link
    // between the check and the chmod.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Fail(error, QStringLiteral("%1 is not a folder: %2").arg(path, ErrnoText()));
    struct stat st { };
    QString why;
    if (::fstat(fd, &st) != 0)
        why = QStringLiteral("cannot inspect %1: %2").arg(path, ErrnoText());
    else if (!S_ISDIR(st.st_mode))
        why = QStringLiteral("%1 is not a folder").arg(path);
    else if (st.st_uid != ::geteuid())
        why = QStringLiteral("%1 belongs to another user").arg(path);
    else if ((st.st_mode & 07777) != S_IRWXU && ::fchmod(fd, S_IRWXU) != 0)
        why = QStringLiteral("cannot make %1 private: %2").arg(path, ErrnoText());
    ::close(fd);
    return why.isEmpty() ? true : Fail(error, why);
}

} // namespace qfpy::platform
