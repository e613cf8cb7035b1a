#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QTimer>

#include "platform/platform.h"

namespace qfpy::platform {

// A Timer on a QTimer. A tick that comes due while the handler is still running (inside a nested
// wait of its own) is dropped, so the handler is never re-entered by its own timer. An interval
// of 0 or less never fires, whatever Enabled says.
class QtTimer final : public Timer {
public:
    QtTimer();
    ~QtTimer() override;

    void SetInterval(int ms) override;
    int Interval() const override;
    void SetEnabled(bool enabled) override;
    bool Enabled() const override;
    void SetTickHandler(std::function<void()> onTick) override;

private:
    void Restart();
    void OnTimeout();

    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = false;
    bool m_inTick = false;
    std::function<void()> m_onTick;
    // Cleared by the destructor, so a handler that destroys its own timer ends the tick safely.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qfpy::platform
