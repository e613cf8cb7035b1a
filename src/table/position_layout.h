#pragma once

// Where each table position lays out its cards: the anchors of its played-card row and which
// picture control shows each hand slot. The hand's cards themselves are in state::PlayerRecord;
// sorting moves codes only, so a slot keeps its control.

#include <array>
#include <cstdint>

#include "rules/card.h"
#include "state/table_state.h"

namespace qfpy::table {

inline constexpr std::int16_t kClearedSlot = -1;

struct PositionLayout {
    // Scaled screen units: horizontal centre and top of the position's played-card row (for
    // position 0 also the centre of the hand fan).
    std::int16_t anchorX = 0;
    std::int16_t anchorY = 0;
    // CardSlot[i]: index of the control showing slot i in the position's card-control array
    // (cardImage0 for the local hand); kClearedSlot for a cleared slot.
    std::array<std::int16_t, rules::kMaxHandCards> CardSlot{};
};

using PositionLayouts = std::array<PositionLayout, state::kPositions>;

// Some slot 0..count-1 of the local record shows its card in control `controlIndex`.
bool IsCardInHand(const state::PlayerRecord& local, const PositionLayout& layout, int controlIndex);

}  // namespace qfpy::table
