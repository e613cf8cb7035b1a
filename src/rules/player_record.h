#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "rules/card.h"

namespace qfpy::rules {

// One slot of a position's hand.
struct HandEntry {
    CardCode code = 0;
    // Index of the picture control showing this card in its position's control array;
    // -1 marks a cleared slot. Sorting moves codes only, so a slot keeps its control.
    std::int16_t CardSlot = -1;
};

inline constexpr std::int16_t kClearedSlot = -1;

// One table position's hand record. Slots 0..count-1 are the cards, in display order;
// 0 <= count <= kMaxHandCards. For positions 1..3 the codes are only known once revealed.
struct PlayerRecord {
    std::string name;
    // SeatBit of the player at this position; position 0 holds the local seat, which every
    // outgoing packet copies into byte 6.
    std::uint8_t seat = 0;
    // A player occupies the position (counted in SeatedCount).
    bool seated = false;
    // Scaled screen units: horizontal centre and top of this position's played-card row (for
    // position 0 also the centre of the hand fan).
    std::int16_t anchorX = 0;
    std::int16_t anchorY = 0;
    std::array<HandEntry, kMaxHandCards> cards{};
    std::int16_t count = 0;
};

// Indexed by RelativePosition; 0 is the local player.
using PlayerRecords = std::array<PlayerRecord, kSeats>;

} // namespace qfpy::rules
