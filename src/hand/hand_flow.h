#pragma once

// The hand flow as one object: the deal, the bidding with the shown hand, the plays and the
// settlement with the hand records, on the table they draw on. Each part is given only the
// collaborators it uses.

#include "hand/bidding.h"
#include "hand/deal.h"
#include "hand/hand_context.h"
#include "hand/hand_records.h"
#include "hand/plays.h"
#include "hand/settlement.h"

namespace qfpy::hand {

class HandFlow {
public:
    HandFlow(const HandTable& view, platform::Platform& platform, forms::ExitDialog& exitDialog, HandLink& link,
        HandSounds& sounds, LocalTurn& turn, table::ucAniGIF& bombAnimation, forms::ScoreForm& score,
        forms::HeroForm& hero)
        : m_table(view)
        , deal(m_table, platform, exitDialog, link, sounds)
        , bidding(m_table, link, sounds, deal)
        , plays(m_table, platform, bombAnimation, sounds, turn)
        , records(m_table, platform, score, hero)
        , settlement(m_table, link, sounds, score, hero, records)
    {
    }
    HandFlow(const HandFlow&) = delete;
    HandFlow& operator=(const HandFlow&) = delete;

    // The table the hand's parts draw on, for the parts built beside the flow.
    HandTable& Table() { return m_table; }

    // The hand's part of `ResetTable`: the bid countdown, the bidding round, bubble and shown
    // hand, the cards on the table and the trick before, the play counts, the bomb tally and
    // running scores, the sheet flag and every position's card count.
    void ClearHandFlow();
    // `ResetHandData`, the hand's part: every position's cards (the first six card slots
    // cleared), the play to beat, the hints, the finishing order; no hand in progress.
    void ResetHandData();
    // The table was left: the settlement half received, the sheets and records, the bid,
    // show-hand and bubble pictures.
    void TableLeft();

private:
    HandTable m_table;

public:
    Deal deal;
    Bidding bidding;
    Plays plays;
    HandRecords records;
    Settlement settlement;
};

} // namespace qfpy::hand
