#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/card.h"
#include "rules/classify.h"
#include "rules/hint.h"

// Cards written as people write them, for tests: "5H 5S 4D", "10C" (or "TC"), "SJ" and "BJ"
// for the small and big joker. Suits: D = 1, C = 2, H = 4, S = 8 (hand order puts spades
// first). A rank without a suit is a spade, so "9 9 9 8 8" is a quick way to write ranks.
// "#n" after a card gives its CardId: "5H#37". Jokers carry suit field 0.
namespace qfpy::rules::testing {

// Throws std::invalid_argument on anything it cannot read.
CardCode CardFrom(std::string_view token);
std::vector<CardCode> CardsFrom(std::string_view text);
// CardsFrom, then put into hand order.
std::vector<CardCode> HandFrom(std::string_view text);

// "5H", "SJ", "5H#37" (the id only when it is not 0); anything that is no valid card shows
// its fields: "<rank 2 suit 3 id 0>".
std::string CardText(CardCode code);
std::string CardsText(std::span<const CardCode> cards);
// Ranks only, as they are compared: "5 5 5 4 4", "10 10", "SJ BJ".
std::string RanksText(std::span<const CardCode> cards);

} // namespace qfpy::rules::testing

namespace qfpy::rules {

// GoogleTest printers, found by argument-dependent lookup.
void PrintTo(PlayType type, std::ostream* os);
void PrintTo(const HintOption& option, std::ostream* os);

} // namespace qfpy::rules
