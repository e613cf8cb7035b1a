#include "state/turn_clock.h"

namespace qfpy::state {

void TurnClock::SetOn(CountdownKind kind, bool on)
{
    m_on[Index(kind)] = on;
    m_counter[Index(kind)] = 0;
}

void TurnClock::StopAll()
{
    m_on.fill(false);
    m_counter.fill(0);
}

void TurnClock::Tick()
{
    for (int& counter : m_counter)
        ++counter;
}

CountdownStep TurnClock::Step(CountdownKind kind, bool running)
{
    int& counter = m_counter[Index(kind)];
    if (counter < kTicksPerStep)
        return CountdownStep::NotDue;
    // A counter that reached its threshold starts over, whether or not its countdown ran.
    counter = 0;
    if (!m_on[Index(kind)] || !running)
        return CountdownStep::NotDue;
    if (Countdown > 0) {
        --Countdown;
        return CountdownStep::Counted;
    }
    return CountdownStep::Expired;
}

} // namespace qfpy::state
