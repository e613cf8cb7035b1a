#include "state/table_state.h"

#include <algorithm>

namespace qfpy::state {

namespace {

std::size_t BoundedCount(std::int16_t count)
{
    return static_cast<std::size_t>(std::clamp<int>(count, 0, rules::kMaxHandCards));
}

} // namespace

std::span<const rules::CardCode> PlayerRecord::Hand() const
{
    return std::span<const rules::CardCode>(cards).first(BoundedCount(count));
}

std::span<rules::CardCode> PlayerRecord::Hand()
{
    return std::span<rules::CardCode>(cards).first(BoundedCount(count));
}

void TableState::ForgetPlayer(int position)
{
    auto& record = PlayerRecords.at(static_cast<std::size_t>(position));
    record.name.clear();
    Profiles.at(static_cast<std::size_t>(position)) = PlayerProfile{};
}

void TableState::ResetHandData()
{
    for (auto& record : PlayerRecords)
        record.count = 0;
    LastPlay = rules::LastPlayRecord{};
    Hints.Reset();
    ProfileCounter = 0;
    FinishOrder = 0;
    HandInProgress = false;
}

void TableState::ClearHandFlow()
{
    BidRound = 0;
    Landlord = -1;
    BubblePosition = 0;
    ShownHandPosition = 0;
    HandShown = false;
    LastCardIndex.fill(0);
    PlayedCards = TrickCards{};
    PreviousTrick = TrickCards{};
    PlayedSoFar.fill(0);
    PlayCount = 0;
    Bombs = BombTally{};
    RunningScore.fill(0);
}

} // namespace qfpy::state
