#pragma once

// Waiting in tests of the real bindings: run the event loop until a condition holds, with a
// bound, never for a fixed time.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace qfpy::platform::testing {

inline constexpr int kPatienceMs = 10000;

template <typename Condition> bool WaitFor(Condition done, int timeoutMs = kPatienceMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop step;
        QTimer::singleShot(5, &step, &QEventLoop::quit);
        step.exec();
    }
    return true;
}

} // namespace qfpy::platform::testing
