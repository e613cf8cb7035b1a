#pragma once

// The two decks of a hand and their seedable shuffle.

#include <array>
#include <cstdint>
#include <random>

#include "rules/card.h"

namespace qfpy::server {

using Deck = std::array<rules::CardCode, rules::kDeckCards>;

// Card ids 0..107: ids 0..53 are the first deck, 54..107 the second. Within a deck, 0..51 are
// the ordinary cards (rank 3 + k / 4, suit bit 1 << k % 4), 52 the small and 53 the big joker
// (suit field 0).
rules::CardCode CardOfId(int id);
Deck NewDeck();

// The shuffle's random source: a 64-bit Mersenne twister, whose output the language fixes for
// a given seed, so a seed gives the same hands on every machine.
using Shuffler = std::mt19937_64;

// Fisher-Yates with an unbiased draw of our own (the standard distributions differ between
// library implementations).
void Shuffle(Deck& deck, Shuffler& random);

// 0 .. bound-1, unbiased.
std::uint64_t Draw(Shuffler& random, std::uint64_t bound);

} // namespace qfpy::server
