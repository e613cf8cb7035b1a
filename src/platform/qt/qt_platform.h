/*
 * Declares the Qt Platform, which holds one of each device object as a member and returns
 * references to them, so every device lives exactly as long as the platform.
 */
#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QLockFile>

#include "platform/platform.h"
#include "platform/qt/qt_hall_link.h"
#include "platform/qt/qt_resource_store.h"
#include "platform/qt/qt_sound_device.h"
#include "platform/qt/qt_tcp_link.h"
#include "platform/qt/qt_web_page.h"

namespace qfpy::platform {

// The real machine, on Qt. Build it after the QApplication and before anything that uses it;
// everything runs on the thread of the QApplication.
class QtPlatform final : public Platform {
public:
    QtPlatform();
    ~QtPlatform() override;

    std::unique_ptr<Timer> CreateTimer() override;
    void WaitMs(int ms) override;
    void FrozenWaitMs(int ms) override;
    void SleepMs(int ms) override;
    std::int64_t NowMs() const override;
    TimeOfDay LocalTime() const override;

    TcpLink& Link() override { return m_link; }
    HallLink& Hall() override { return m_hall; }
    SoundDevice& Sound() override { return m_sound; }
    const ResourceStore& Resources() const override { return m_resources; }
    WebPage& Web() override { return m_web; }

    bool AcquireInstanceLock() override;
    ScreenSize Screen() const override;
    void MessageBox(const std::string& text, const std::string& title) override;
    // Flushes both links and stdio, then calls _Exit, which skips destructors and atexit handlers,
    // so only what is flushed here reaches its destination.
    [[noreturn]] void EndProcess(int exitCode) override;
    std::string ProgramFolder() const override;
    std::string DataFolder() const override;
    void OpenFileInBrowser(const std::string& path) override;

private:
    // Started by the constructor, so NowMs counts milliseconds since the platform was built, not
    // the time of day.
    QElapsedTimer m_clock;
    QtTcpLink m_link;
    QtHallLink m_hall;
    QtSoundDevice m_sound;
    QtResourceStore m_resources;
    QtWebPage m_web;
    std::unique_ptr<QLockFile> m_instanceLock; // held while set
};

} // namespace qfpy::platform
