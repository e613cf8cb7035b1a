#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "rules/card.h"
#include "rules/classify.h"
#include "rules/compare.h"

namespace qfpy::rules {

// One proposal of the hint: the type it is meant as and its cards, copied from hand slots.
// The largest proposal, an eleven-triple run, has 33 cards.
struct HintOption {
    PlayType type = PlayType::Invalid;
    std::uint8_t size = 0;
    std::array<CardCode, kMaxPlayCards> cards{};

    std::span<const CardCode> Cards() const
    {
        return std::span<const CardCode>(cards).first(BoundedCount(size, cards.size()));
    }
};

inline constexpr int kMaxHintOptions = 30;
// A lead adds no proposal once this many exist.
inline constexpr int kMaxLeadHintOptions = kMaxHintOptions - 1;

// The hint's proposals of one turn and its cycling state. The turn's owner resets it when the
// turn is given (ComputeFollowHints appends and relies on that; ComputeLeadHints clears).
struct HintList {
    std::array<HintOption, kMaxHintOptions> HintOptions{};
    int HintCount = 0;
    // 0-based: the proposal the next press raises.
    int HintCursor = 0;
    bool HintsReady = false;

    std::span<const HintOption> Options() const
    {
        return std::span<const HintOption>(HintOptions).first(BoundedCount(HintCount, HintOptions.size()));
    }
    void Reset()
    {
        HintCount = 0;
        HintCursor = 0;
        HintsReady = false;
    }
};

// Jokers are offered as singles, pairs and triples (and as wings of airplanes) only while the
// hand does not keep all four: those plays would be refused by the classification.
int TopRank(std::span<const CardCode> hand);

// Lead: singles, then pairs, then triples (each from 3 up to TopRank), then bombs from 3 to
// the 2, then the four jokers. `hand` is in hand order; it holds at most 33 cards (a larger
// one gets no proposal). An empty hand gets none.
void ComputeLeadHints(std::span<const CardCode> hand, HintList& hints);

// Follow: every way the hand beats the last play under the hint's search, cheapest first,
// bombs last, appended to `hints` (at most 30 in all). `lastCards` are in key order; an empty
// last play, a last type of Invalid (a lead) or a hand of more than 33 cards adds nothing.
// A triple with a pair may take a joker pair as its wing while the four jokers are kept; the
// classification refuses that one. An airplane meant as 7 whose pairs happen to run
// classifies as 8, which beats the 7 all the same.
void ComputeFollowHints(
    std::span<const CardCode> hand, PlayType lastType, std::span<const CardCode> lastCards, HintList& hints);

} // namespace qfpy::rules
