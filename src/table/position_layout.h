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
    // The second display point of the position (positions 1..3; position 0 has none).
    std::int16_t secondX = 0;
    std::int16_t secondY = 0;
    // CardSlot[i]: index of the control showing slot i in the position's card-control array
    // (cardImage0 for the local hand); kClearedSlot for a cleared slot.
    std::array<std::int16_t, rules::kMaxHandCards> CardSlot{};
};

using PositionLayouts = std::array<PositionLayout, state::kPositions>;

// Width and height in pixels of a card-back fan picture.
struct ImageSize {
    std::int16_t width = 0;
    std::int16_t height = 0;

    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// Per opponent: the one-card picture, then the three fans of growing thickness.
inline constexpr int kFanPictures = 4;
using FanSizeTable = std::array<ImageSize, kFanPictures>;
inline constexpr int kOpponents = state::kPositions - 1;

// The table's layout values that the hand routines read: the anchors and card controls of each
// position, the rest line of the own hand, and the fan sizes of the opponents (index 0 is
// position 1).
struct TablePlaces {
    PositionLayouts positions{};
    // Top of an unselected own card in pixels; a selected card sits above it.
    std::int16_t RestingTop = 0;
    std::array<FanSizeTable, kOpponents> FanSizes{};
};

// Some slot 0..count-1 of the local record shows its card in control `controlIndex`.
bool IsCardInHand(const state::PlayerRecord& local, const PositionLayout& layout, int controlIndex);

} // namespace qfpy::table
