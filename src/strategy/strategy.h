#pragma once

// The computer player: bids, the show choice and plays, as plain functions of what a player at
// the table knows. The caller paces them and sends the answer through the same checks as a
// person's. Two strategies exist: `New`, which plans its hand as a whole, and `Old`, the first
// simple one, kept as the yardstick.

#include <optional>
#include <span>
#include <string_view>

#include "rules/card.h"
#include "strategy/situation.h"

namespace qfpy::strategy {

enum class Kind : std::uint8_t { New, Old };

// "new" or "old".
std::optional<Kind> KindFromName(std::string_view name);
std::string_view KindName(Kind kind);

// A bid that raises `standingBid` (0, 10 or 20) to 10, 20 or 30, or 0 to pass. `hand` holds
// the 25 dealt cards in hand order.
int ChooseBid(Kind kind, std::span<const rules::CardCode> hand, int standingBid);

// The landlord, with his 33 cards: show them (the stake doubles) or not.
bool ChooseShow(Kind kind, std::span<const rules::CardCode> hand);

// A play or a pass. Never a pass on a lead; a play is always one the rules accept: it
// classifies as its `type` with the player's hand, and it beats the last play when there is
// one.
Decision ChoosePlay(Kind kind, const Situation& situation);

// The new strategy's estimate that this 25-card hand wins as the landlord, 0..1.
double LandlordWinChance(std::span<const rules::CardCode> hand);

} // namespace qfpy::strategy
