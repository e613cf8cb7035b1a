/*
 * Builds the two-deck card array from card ids and shuffles it with a Fisher-Yates pass. Each
 * index is drawn from the seeded twister through rejection sampling.
 */
#include "game/deck.h"

#include <utility>

namespace qfpy::server {

namespace {
constexpr int kDeckSize = 54;
constexpr int kOrdinaryCards = 52;
constexpr int kSuitCount = 4;
constexpr int kSmallJokerInDeck = 52;
} // namespace

rules::CardCode CardOfId(int id)
{
    // Both decks map to the same faces; the full id stays in the card so copies differ. Example:
    // id 59 gives k 5, rank three plus 1, suit bit 1 << 1.
    const int k = id % kDeckSize;
    if (k < kOrdinaryCards)
        return rules::MakeCard(rules::kRankThree + k / kSuitCount, 1 << (k % kSuitCount), id);
    return rules::MakeCard(k == kSmallJokerInDeck ? rules::kRankSmallJoker : rules::kRankBigJoker, 0, id);
}

Deck NewDeck()
{
    Deck deck{};
    for (int id = 0; id < rules::kDeckCards; ++id)
        deck[static_cast<std::size_t>(id)] = CardOfId(id);
    return deck;
}

std::uint64_t Draw(Shuffler& random, std::uint64_t bound)
{
    // Rejects the top partial block of the 64-bit range so every value is equally likely.
    const std::uint64_t limit = Shuffler::max() - Shuffler::max() % bound;
    std::uint64_t value = random();
    while (value >= limit)
        value = random();
    return value % bound;
}

void Shuffle(Deck& deck, Shuffler& random)
{
    // Each position from the last down to 1 swaps with a uniformly drawn index from 0 to itself,
    // including itself.
    for (std::size_t i = deck.size() - 1; i > 0; --i)
        std::swap(deck[i], deck[Draw(random, i + 1)]);
}

} // namespace qfpy::server
