#pragma once

// The hand flow as one object: the deal, the bidding with the shown hand, the plays and the
// settlement, on one context.

#include "hand/bidding.h"
#include "hand/deal.h"
#include "hand/hand_context.h"
#include "hand/hand_records.h"
#include "hand/plays.h"
#include "hand/settlement.h"

namespace qfpy::hand {

class HandFlow {
public:
    explicit HandFlow(const HandContext& context)
        : m_context(context)
        , deal(m_context)
        , bidding(m_context, deal)
        , plays(m_context)
        , records(m_context)
        , settlement(m_context, records)
    {
    }
    HandFlow(const HandFlow&) = delete;
    HandFlow& operator=(const HandFlow&) = delete;

    // The play time-out of a local player who leads plays a card instead of passing, while he
    // holds one.
    // What the hand's parts share, for the parts built beside the flow.
    HandContext& Context() { return m_context; }

    bool LocalPlayerMustLead() const { return m_context.state.MustLead && m_context.state.PlayerRecords[0].count > 0; }

private:
    HandContext m_context;

public:
    Deal deal;
    Bidding bidding;
    Plays plays;
    HandRecords records;
    Settlement settlement;
};

} // namespace qfpy::hand
