#include <gtest/gtest.h>

#include <vector>

#include "card_literals.h"
#include "rules/hand.h"

namespace qfpy::rules {
namespace {

using testing::CardsFrom;
using testing::CardsText;

TEST(SortHand, RankDescendingThenSuitBitDescending)
{
    const struct {
        const char* dealt;
        const char* sorted;
    } cases[] = {
        {"3D 2H BJ AS 3S", "BJ 2H AS 3S 3D"},
        {"SJ 2C BJ SJ#1 BJ#2", "BJ BJ#2 SJ#1 SJ 2C"},
        {"4D 4C 4H 4S 5D", "5D 4S 4H 4C 4D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dealt);
        auto cards = CardsFrom(c.dealt);
        SortHand(cards);
        EXPECT_EQ(CardsText(cards), c.sorted);
    }
}

TEST(SortHand, EqualCardsEndWhereTheTwoPassesPutThem)
{
    // Same rank and suit, told apart only by id: the rank pass swaps 5H into slot 0 and 3S#1
    // into slot 2, and no later exchange touches two equal cards. The server reads the ids back,
    // so this order is part of what a hand looks like.
    auto cards = CardsFrom("3S#1 3S#2 5H");
    SortHand(cards);
    EXPECT_EQ(CardsText(cards), "5H 3S#2 3S#1");
    cards = CardsFrom("3S#1 5H 3S#2 9D");
    SortHand(cards);
    EXPECT_EQ(CardsText(cards), "9D 5H 3S#2 3S#1");
}

TEST(HoldsJokerBomb, AllFourJokersAtTheFrontOfTheHand)
{
    const struct {
        const char* hand;
        bool want;
    } cases[] = {
        {"BJ BJ SJ SJ 3", true},
        {"BJ BJ SJ SJ", true},
        {"BJ BJ SJ", false},
        {"BJ BJ SJ 2", false},
        {"BJ SJ 2 2 3", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hand);
        const auto hand = testing::HandFrom(c.hand);
        EXPECT_EQ(HoldsJokerBomb(hand), c.want);
    }
}

} // namespace
} // namespace qfpy::rules
