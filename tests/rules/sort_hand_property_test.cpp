// SortHand gives exactly what the two literal exchange passes give, card for card (equal cards
// of the two decks included), on many random hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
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
        // Up to 64 cards: past the 33 of a hand, up to where the fast routine still takes them.
        const auto size = static_cast<std::size_t>(random() % 65);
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

std::vector<CardCode> Repeat(CardCode card, int times)
{
    return std::vector<CardCode>(static_cast<std::size_t>(times), card);
}

std::vector<CardCode> Join(std::initializer_list<std::vector<CardCode>> parts)
{
    std::vector<CardCode> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Every card of one rank from both decks, spades first.
std::vector<CardCode> BothDecksOfRank(int rank)
{
    std::vector<CardCode> cards;
    for (const int suit : {8, 4, 2, 1})
        cards.insert(cards.end(), 2, MakeCard(rank, suit));
    return cards;
}

TEST(SortHandProperty, SameOrderOnEdgeHandsInAnyDealtOrder)
{
    std::vector<CardCode> suitFields;
    for (int suit = 0; suit < 16; ++suit)
        suitFields.push_back(MakeCard(9, suit));
    const std::vector<CardCode> decks = TwoDecks();
    const struct {
        const char* name;
        std::vector<CardCode> cards;
    } cases[] = {
        {"empty", {}},
        {"one card", {MakeCard(7, 4)}},
        {"two equal cards", Repeat(MakeCard(7, 4), 2)},
        {"8 cards of one rank", BothDecksOfRank(kRankAce)},
        {"8 cards of one rank among others", Join({BothDecksOfRank(6), BothDecksOfRank(kRankTwo), {MakeCard(3, 1)}})},
        {"9 cards of one rank", Join({BothDecksOfRank(5), {MakeCard(5, 8)}})},
        {"three equal cards", Join({Repeat(MakeCard(10, 2), 3), BothDecksOfRank(kRankKing)})},
        {"four jokers",
            Join({Repeat(MakeCard(kRankBigJoker, 0), 2), Repeat(MakeCard(kRankSmallJoker, 0), 2),
                BothDecksOfRank(kRankTwo)})},
        {"jokers with suit fields 0 and 1",
            Join({Repeat(MakeCard(kRankBigJoker, 0), 2), Repeat(MakeCard(kRankBigJoker, 1), 2),
                Repeat(MakeCard(kRankSmallJoker, 1), 2), {MakeCard(kRankSmallJoker, 0)}, BothDecksOfRank(3)})},
        {"jokers with a suit bit",
            Join({Repeat(MakeCard(kRankBigJoker, 4), 2), Repeat(MakeCard(kRankBigJoker, 0), 2)})},
        {"ranks 2 and 18",
            Join({Repeat(MakeCard(2, 8), 2), Repeat(MakeCard(18, 1), 2), BothDecksOfRank(kRankThree),
                Repeat(MakeCard(kRankBigJoker, 0), 2)})},
        // 35 = 32 + 3: a rank whose low bits read like a 3.
        {"rank 35 among 3s", Join({Repeat(MakeCard(35, 8), 2), {MakeCard(3, 4), MakeCard(3, 1)}, BothDecksOfRank(4)})},
        {"15 suit fields of one rank",
            Join({std::vector<CardCode>(suitFields.begin() + 1, suitFields.end()), BothDecksOfRank(9),
                BothDecksOfRank(10)})},
        {"16 suit fields of one rank", Join({suitFields, BothDecksOfRank(9)})},
        // Bits 4-7 and 16-23 are carried but never compared: such cards are equal cards too.
        {"equal cards apart in the unread bits",
            Join({{MakeCard(8, 2) | 0x30U, MakeCard(8, 2) | 0x00AB'0000U, MakeCard(8, 8), MakeCard(8, 4),
                      MakeCard(8, 1)},
                BothDecksOfRank(9), BothDecksOfRank(10)})},
        {"64 cards", std::vector<CardCode>(decks.begin(), decks.begin() + 64)},
        {"65 cards", std::vector<CardCode>(decks.begin(), decks.begin() + 65)},
        {"both decks", decks},
    };
    std::mt19937 random(33);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CardCode> cards = c.cards;
        const int shuffles = cards.size() > kMaxHandCards ? 20 : 300;
        for (int s = 0; s < shuffles; ++s) {
            std::shuffle(cards.begin(), cards.end(), random);
            // Fresh ids in dealt order keep equal cards apart in the comparison.
            for (std::size_t i = 0; i < cards.size(); ++i)
                cards[i] = (cards[i] & 0x00FF'FFFFU) | MakeCard(0, 0, static_cast<int>(i));
            ExpectSameAsThePasses(cards);
        }
    }
}

TEST(SortHandProperty, HandsInHandOrderStayAsTheyAre)
{
    std::mt19937 random(2);
    std::vector<CardCode> deck = TwoDecks();
    for (int h = 0; h < 200; ++h) {
        std::shuffle(deck.begin(), deck.end(), random);
        std::vector<CardCode> hand(deck.begin(), deck.begin() + kMaxHandCards);
        SortHandByPasses(hand);
        const std::vector<CardCode> sorted = hand;
        SortHand(hand);
        ASSERT_EQ(hand, sorted) << CardsText(sorted);
        // Sorting again changes nothing either, for the passes as for SortHand.
        SortHandByPasses(hand);
        ASSERT_EQ(hand, sorted) << CardsText(sorted);
    }
}

} // namespace
} // namespace qfpy::rules
