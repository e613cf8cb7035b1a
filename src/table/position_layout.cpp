/*
 * Tells whether a card control shows one of the local hand's cards.
 */
#include "table/position_layout.h"

#include <algorithm>

namespace qfpy::table {

bool IsCardInHand(const state::PlayerRecord& local, const PositionLayout& layout, int controlIndex)
{
    // Only the first Hand().size() slots are looked at.
    const auto slots = std::span<const std::int16_t>(layout.CardSlot).first(local.Hand().size());
    return std::any_of(slots.begin(), slots.end(), [&](std::int16_t slot) { return slot == controlIndex; });
}

} // namespace qfpy::table
