// SortHand gives exactly what the two literal exchange passes give, card for card (equal cards
// of the two decks included), on many random hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "card_literals.h"
#include "rules/hand.h"

namespace qfpy::rules {
namespace {

using testing::CardsText;

constexpr int kHands = 20000;

std::vector<CardCode> TwoDecks()
{
    std::vector<CardCode> deck;
    for (int id = 0; id < kDeckCards; ++id) {
        const int k = id % 54;
        deck.push_back(k < 52 ? MakeCard(kRankThree + k / 4, 1 << (k % 4), id)
                              : MakeCard(k == 52 ? kRankSmallJoker : kRankBigJoker, 0, id));
    }
    return deck;
}

void ExpectSameAsThePasses(std::vector<CardCode> cards)
{
    std::vector<CardCode> fast = cards;
    SortHand(fast);
    SortHandByPasses(cards);
    ASSERT_EQ(fast, cards) << CardsText(cards);
}

TEST(SortHandProperty, SameOrderAsTheLiteralPassesOnRandomDeals)
{
    std::mt19937 random(20261213);
    std::vector<CardCode> deck = TwoDecks();
    for (int h = 0; h < kHands; ++h) {
        std::shuffle(deck.begin(), deck.end(), random);
        const auto size = static_cast<std::size_t>(random() % (kMaxHandCards + 1));
        ExpectSameAsThePasses(std::vector<CardCode>(deck.begin(), deck.begin() + static_cast<std::ptrdiff_t>(size)));
    }
}

TEST(SortHandProperty, SameOrderWithManyEqualCardsAndWithAnyCodes)
{
    std::mt19937 random(7);
    for (int h = 0; h < kHands; ++h) {
        // Few ranks and suits: long runs of equal keys, equal cards told apart by their ids only.
        std::vector<CardCode> crowded;
        const auto size = static_cast<std::size_t>(random() % 65);
        for (std::size_t i = 0; i < size; ++i)
            crowded.push_back(MakeCard(3 + static_cast<int>(random() % 3), 1 << (random() % 2), static_cast<int>(i)));
        ExpectSameAsThePasses(crowded);

        // Any 32-bit codes, also ranks and suit fields no card has, and more than 64 of them.
        std::vector<CardCode> any;
        const auto anySize = static_cast<std::size_t>(random() % 70);
        for (std::size_t i = 0; i < anySize; ++i)
            any.push_back(random() % 4 == 0
                    ? static_cast<CardCode>(random())
                    : MakeCard(static_cast<int>(random() % 40), static_cast<int>(random() % 16), static_cast<int>(i)));
        ExpectSameAsThePasses(any);
    }
}

} // namespace
} // namespace qfpy::rules
