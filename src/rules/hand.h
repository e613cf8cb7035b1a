#pragma once

#include <span>

#include "rules/card.h"
#include "rules/player_record.h"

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

// Sorts slots 0..n-1 of a record. Only the codes move: every slot keeps its CardSlot, and the
// caller reloads the pictures. n is clamped to 0..kMaxHandCards.
void SortHand(PlayerRecord& record, int n);

// The hand (in hand order) holds all four jokers: at least four cards, the first four jokers.
bool HoldsJokerBomb(std::span<const CardCode> hand);
bool HoldsJokerBomb(const PlayerRecord& local);

// Some slot 0..count-1 of the local record shows its card in control `controlIndex`.
bool IsCardInHand(const PlayerRecord& local, int controlIndex);

// Slots 0..count-1 of a record, with count clamped to 0..kMaxHandCards.
std::span<const HandEntry> HandSlots(const PlayerRecord& record);

} // namespace qfpy::rules
