#pragma once

#include <span>

#include "rules/card.h"

namespace qfpy::rules {

// Hand order: Rank descending, then SuitBit descending (8, 4, 2, 1). Jokers come first, big
// before small, then 2s, then A down to 3. The classification and the hint rely on it.
//
// Two exchange passes (rank, then suit among equal ranks). Two cards of the same rank and suit
// end wherever these passes put them; callers that compare card ids depend on that, so the
// result is exactly theirs. SortHand computes it without the quadratic scans (it is on the
// path of every computer player's turn); SortHandByPasses runs the passes literally and is the
// reference the tests and benchmarks compare it with.
void SortHand(std::span<CardCode> codes);
void SortHandByPasses(std::span<CardCode> codes);

// The hand (in hand order) holds all four jokers: at least four cards, the first four jokers.
bool HoldsJokerBomb(std::span<const CardCode> hand);

} // namespace qfpy::rules
