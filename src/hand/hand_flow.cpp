/*
 * Holds the hand flow's share of clearing the table. ClearHandFlow resets the bidding, the tricks,
 * the bombs and the scores. ResetHandData empties every position's cards and starts a new table
 * generation. TableLeft passes the leave on to the settlement and the records, then hides the bid,
 * show-hand and speech pictures.
 */
#include "hand/hand_flow.h"

#include <algorithm>

namespace qfpy::hand {

namespace {

// The first six card slots of every position are cleared with the hand.
constexpr int kSlotsCleared = 6;

} // namespace

void HandFlow::ClearHandFlow()
{
    auto& state = m_table.state;
    state.clock.SetOn(state::CountdownKind::Bid, false);
    state.BidRound = 0;
    state.Landlord = -1;
    state.BubblePosition = 0;
    state.ShownHandPosition = 0;
    state.HandShown = false;
    state.LastCardIndex.fill(0);
    state.PlayedCards = state::TrickCards{};
    state.PreviousTrick = state::TrickCards{};
    state.PlayedSoFar.fill(0);
    state.PlayCount = 0;
    state.Bombs = state::BombTally{};
    state.RunningScore.fill(0);
    state.SettlementShown = false;
    for (auto& record : state.PlayerRecords)
        record.count = 0;
}

void HandFlow::ResetHandData()
{
    auto& state = m_table.state;
    // Raising the generation makes any Deal::Wait in progress return false, so a running deal
    // animation stops.
    ++state.TableGeneration;
    for (auto& record : state.PlayerRecords)
        record.count = 0;
    for (auto& place : m_table.places.positions)
        std::fill_n(place.CardSlot.begin(), kSlotsCleared, table::kClearedSlot);
    state.LastPlay = rules::LastPlayRecord{};
    state.Hints.Reset();
    state.FinishOrder = 0;
    state.HandInProgress = false;
}

void HandFlow::TableLeft()
{
    settlement.TableLeft();
    records.TableLeft();
    auto& main = m_table.main;
    ShowAll(main.btnJiaofen, false);
    ShowAll(main.tanOperation, false);
    ShowAll(main.Speak, false);
}

} // namespace qfpy::hand
