/*
 * Puts the Timer interface on a precise QTimer: a change of interval or of enabled state goes
 * through Restart, which starts a fresh interval or stops the timer, and each timeout runs a copy
 * of the tick handler, never while a tick is still in progress, and safely even if the handler
 * destroys the timer.
 */
#include "platform/qt/qt_timer.h"

namespace qfpy::platform {

QtTimer::QtTimer()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { OnTimeout(); });
}

QtTimer::~QtTimer()
{
    *m_alive = false;
}

void QtTimer::SetInterval(int ms)
{
    m_interval = ms;
    Restart();
}

int QtTimer::Interval() const
{
    return m_interval;
}

void QtTimer::SetEnabled(bool enabled)
{
    // Enabling an already enabled timer returns here, so the running interval is not restarted.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Restart();
}

bool QtTimer::Enabled() const
{
    return m_enabled;
}

void QtTimer::SetTickHandler(std::function<void()> onTick)
{
    m_onTick = std::move(onTick);
}

void QtTimer::Restart()
{
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval); // a fresh interval from now
    else
        m_timer.stop();
}

void QtTimer::OnTimeout()
{
    if (m_inTick || !m_enabled || !m_onTick)
        return;
    // A copy: the handler may replace itself, and must not be destroyed while it runs.
    const std::function<void()> handler = m_onTick;
    // A local share of the flag outlives this object, so TickScope clears m_inTick only if the
    // handler did not destroy the timer.
    const std::shared_ptr<bool> alive = m_alive;
    struct TickScope {
        QtTimer& timer;
        const std::shared_ptr<bool>& alive;
        ~TickScope()
        {
            if (*alive)
                timer.m_inTick = false;
        }
    } scope{*this, alive};
    m_inTick = true;
    handler();
}

} // namespace qfpy::platform
