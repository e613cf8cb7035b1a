#pragma once

#include <span>

#include "rules/card.h"

namespace qfpy::rules {

// Hand order: Rank descending, then SuitBit descending (8, 4, 2, 1). Jokers come first, big
// before small, then 2s, then A down to 3. The classification and the hint rely on it.
//
// Two exchange passes (rank, then suit among equal ranks). Two cards of the same rank and suit
// end wherever these passes put them; callers that compare card ids depend on that, so the
// passes stay exactly as they are.
void SortHand(std::span<CardCode> codes);

// The hand (in hand order) holds all four jokers: at least four cards, the first four jokers.
bool HoldsJokerBomb(std::span<const CardCode> hand);

} // namespace qfpy::rules
