#pragma once

#include <array>
#include <span>

#include "rules/card.h"
#include "rules/classify.h"

namespace qfpy::rules {

// The play currently on the table that the local player must beat.
struct LastPlayRecord {
    // Invalid (0) means the local player leads: there is nothing to beat.
    PlayType LastPlayType = PlayType::Invalid;
    std::uint8_t LastPlayCount = 0;
    // Key card first, each Rank * 256 + SuitBit: card ids are not kept.
    std::array<CardCode, kMaxPlayCards> LastPlayCards{};

    std::span<const CardCode> Cards() const
    {
        return std::span<const CardCode>(LastPlayCards).first(BoundedCount(LastPlayCount, LastPlayCards.size()));
    }

    // A play sent by the local player or reported by the server, cards in key order. More than
    // 33 cards are cut to 33 (the dispatcher refuses such packets before they get here).
    void Record(PlayType type, std::span<const CardCode> cards);

    // The next player leads.
    void SetLead() { LastPlayType = PlayType::Invalid; }
};

// Both plays in key order. Same type and size: the higher key rank wins (equal keys do not).
// An airplane whose pairs run (8) beats one whose pairs do not (7) of the same size by key
// rank. Otherwise only a bomb beats, and only a bomb of a higher type: bombs rank by size
// first, then by key rank. Suits never matter. An Invalid or empty selection, or one of more
// than 33 cards, never beats; key ranks are compared only when both plays have cards.
bool BeatsLastPlay(std::span<const CardCode> sel, PlayType selType, std::span<const CardCode> last, PlayType lastType);

// A classified selection may be played: any valid one when leading, otherwise one that beats.
bool MayPlay(std::span<const CardCode> sel, PlayType selType, const LastPlayRecord& last);
bool MayPlay(const CurrentPlay& selection, const LastPlayRecord& last);

} // namespace qfpy::rules
