#pragma once

// What each turn countdown does when it runs out, one second after it showed 0: the rules of
// the local turn. The bid and show-hand buttons go and the default answer is sent when the
// local player was awaited; the play countdown counts a missed turn (hiding the table as the
// hide key does after too many), and plays the lowest card of a leader or passes; the ready
// countdown continues to the next hand. The pump keeps the ticking and calls Expire.

#include "hand/hand_context.h"
#include "hand/local_turn.h"
#include "hand/settlement.h"
#include "state/turn_clock.h"

namespace qfpy::hand {

class CountdownExpiry {
public:
    CountdownExpiry(HandTable& view, HandLink& link, LocalPlay& turn, Settlement& settlement)
        : m_c(view)
        , m_link(link)
        , m_turn(turn)
        , m_settlement(settlement)
    {
    }

    void Expire(state::CountdownKind kind);

private:
    void PlayTimedOut(bool& answer);

    HandTable& m_c;
    HandLink& m_link;
    LocalPlay& m_turn;
    Settlement& m_settlement;
};

} // namespace qfpy::hand
