#pragma once

// The first, simple computer player, kept as the yardstick of the duel and for
// `--bot-strategy old`: it leads its lowest rank, follows with the hint's cheapest proposal
// and bombs only near the end.

#include <span>

#include "rules/card.h"
#include "strategy/situation.h"

namespace qfpy::strategy::old {

// Points for high cards and bombs: big joker 4, small joker 3, a 2 counts 2, an ace 1, a bomb
// of n cards 2n - 4 more than its cards, the four jokers together 6 more.
int HandStrength(std::span<const rules::CardCode> hand);

// A bid that raises `standingBid` (10, 20 or 30) when the hand is strong enough, else 0.
int ChooseBid(std::span<const rules::CardCode> hand, int standingBid);

// The landlord shows his 33 cards only with a very strong hand (the stake doubles).
bool ChooseShow(std::span<const rules::CardCode> hand);

// Leading: the whole hand when it is one play; otherwise every card of the lowest rank that is
// not a bomb (single, pair or triple), bombs only when nothing else is left. Following: the
// cheapest proposal of the hint that is no bomb; a bomb only when it matters (an opponent
// holds six cards or fewer, or the bomb leaves the player six or fewer); a partner's play is
// left standing unless the player can go out with one play.
Decision ChoosePlay(const Situation& situation);

} // namespace qfpy::strategy::old
