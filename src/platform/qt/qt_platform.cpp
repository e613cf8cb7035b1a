#include "platform/qt/qt_platform.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include "platform/qt/hall_socket_path.h"
#include "platform/qt/qt_timer.h"

namespace qfpy::platform {
namespace {

constexpr char kInstanceLockName[] = "qfpy-client.lock";

} // namespace

QtPlatform::QtPlatform()
{
    m_clock.start();
}

QtPlatform::~QtPlatform() = default;

std::unique_ptr<Timer> QtPlatform::CreateTimer()
{
    return std::make_unique<QtTimer>();
}

void QtPlatform::WaitMs(int ms)
{
    if (ms <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // A nested wait inside this one ends first; when it returns, this loop sees its own quit.
    QEventLoop loop;
    QTimer done;
    done.setSingleShot(true);
    done.setTimerType(Qt::PreciseTimer);
    QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
    done.start(ms);
    loop.exec(QEventLoop::AllEvents);
}

void QtPlatform::FrozenWaitMs(int ms)
{
    SleepMs(ms);
}

void QtPlatform::SleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

std::int64_t QtPlatform::NowMs() const
{
    return m_clock.elapsed();
}

TimeOfDay QtPlatform::LocalTime() const
{
    const QTime now = QTime::currentTime();
    return {now.hour(), now.minute(), now.second()};
}

bool QtPlatform::AcquireInstanceLock()
{
    if (m_instanceLock)
        return true;
    const QString folder = HallSocketFolder();
    if (!EnsurePrivateFolder(folder))
        return false;
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QLatin1String(kInstanceLockName)));
    // Never stale by age: only a lock whose process has died is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_instanceLock = std::move(lock);
    return true;
}

ScreenSize QtPlatform::Screen() const
{
    // In the same device-independent pixels the widgets are placed in.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize size = screen->size();
    return {size.width(), size.height()};
}

void QtPlatform::MessageBox(const std::string& text, const std::string& title)
{
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(title));
    box.setTextFormat(Qt::PlainText); // text may come from the network: never markup
    box.setText(QString::fromStdString(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.setIcon(QMessageBox::NoIcon);
    box.exec();
}

void QtPlatform::EndProcess(int exitCode)
{
    m_link.Flush();
    m_hall.Flush();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

std::string QtPlatform::ProgramFolder() const
{
    return QCoreApplication::applicationDirPath().toStdString();
}

std::string QtPlatform::DataFolder() const
{
    const std::string program = ProgramFolder();
    if (access(program.c_str(), W_OK) == 0)
        return program;
    // An installed client's folder belongs to the system: $XDG_DATA_HOME/qfpy instead.
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/qfpy");
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder.toStdString();
}

void QtPlatform::OpenFileInBrowser(const std::string& path)
{
    // A file: address opens with the desktop's handler for its type, the browser for a page.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

} // namespace qfpy::platform
