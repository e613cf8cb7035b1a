/*
 * Gives each position's hand as a span over its card slots, with the stored count clamped to the
 * slots, and forgets the player at a position.
 */
#include "state/table_state.h"

#include <algorithm>

namespace qfpy::state {

namespace {

// A negative count gives an empty hand, and a count above the slot count gives all slots, so
// `first` never goes past the array.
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
    // at() throws std::out_of_range for a position outside 0..3, before anything is cleared.
    auto& record = PlayerRecords.at(static_cast<std::size_t>(position));
    record.name.clear();
    Profiles.at(static_cast<std::size_t>(position)) = PlayerProfile{};
}

} // namespace qfpy::state
