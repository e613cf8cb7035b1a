#pragma once

// The hand as a whole, on rank counts: how many plays it still needs, and every play it could
// make. Suits never matter to a plan; the cards of a play are picked from the hand at the end.

#include <array>
#include <cstdint>
#include <span>

#include "rules/card.h"
#include "rules/classify.h"

namespace qfpy::strategy {

using RankCounts = std::array<std::uint8_t, rules::kRankSlots>;

RankCounts CountRanks(std::span<const rules::CardCode> cards);

// A play described by ranks: `take[r]` cards of rank r. The key rank decides comparisons (the
// top of a run, the triple of a triple with a pair, the top triple of an airplane, the rank of
// a bomb); `type` is what the cards classify as.
struct RankPlay {
    rules::PlayType type = rules::PlayType::Invalid;
    std::uint8_t key = 0;
    std::uint8_t cards = 0;
    RankCounts take{};
};

// What is left to do with a hand: the fewest plays found, how many of them are bombs, and how
// many are high single groups (2s and jokers) that usually win their trick.
struct Plan {
    int plays = 0;
    int bombs = 0;
    int controls = 0;
    // Singles and pairs of rank 10 or below: the plays that are hard to get rid of.
    int lowGroups = 0;
    // One number to compare hands with: lower is better.
    int Cost() const;
};

// Bombs are kept whole (four or more of a rank, the four jokers); triples take pairs as wings,
// consecutive triples fly as airplanes; consecutive pairs run when that saves plays.
Plan PlanHand(const RankCounts& counts);

// Every play the counts can make, bombs whole; singles and pairs may come out of larger groups
// (not out of bombs). `jokerBombKept`: the four jokers are held, so no joker may go alone.
// Returns the number written (at most out.size()).
std::size_t EnumeratePlays(const RankCounts& counts, bool jokerBombKept, std::span<RankPlay> out);

// The play beats `last` (type, key rank, card count) by the rules of comparison.
bool Beats(const RankPlay& play, rules::PlayType lastType, int lastKey, int lastCount);

} // namespace qfpy::strategy
