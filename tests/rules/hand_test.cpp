#include <gtest/gtest.h>

#include <vector>

#include "card_literals.h"
#include "rules/hand.h"
#include "rules/hand_layout.h"

namespace qfpy::rules {
namespace {

using testing::CardsFrom;
using testing::CardsText;

PlayerRecord RecordOf(const std::vector<CardCode>& codes)
{
    PlayerRecord record;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        record.cards[i] = {codes[i], static_cast<std::int16_t>(10 + i)};
    }
    record.count = static_cast<std::int16_t>(codes.size());
    return record;
}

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

TEST(SortHand, RecordSlotsKeepTheirControls)
{
    PlayerRecord record = RecordOf(CardsFrom("3D 2H BJ AS 3S"));
    record.cards[5] = {CardsFrom("KH")[0], 99}; // past n: untouched
    SortHand(record, 5);
    std::vector<CardCode> codes;
    for (int i = 0; i < 5; ++i) {
        codes.push_back(record.cards[static_cast<std::size_t>(i)].code);
        EXPECT_EQ(record.cards[static_cast<std::size_t>(i)].CardSlot, 10 + i);
    }
    EXPECT_EQ(CardsText(codes), "BJ 2H AS 3S 3D");
    EXPECT_EQ(record.cards[5].CardSlot, 99);

    SortHand(record, 1000); // clamped to the 33 slots, no write beyond them
    SortHand(record, -4);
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
        EXPECT_EQ(HoldsJokerBomb(RecordOf(hand)), c.want);
    }
}

TEST(HoldsJokerBomb, StaleSlotsPastTheCountDoNotCount)
{
    PlayerRecord record = RecordOf(CardsFrom("BJ BJ SJ SJ"));
    record.count = 3; // one joker was played; its code is still in slot 3
    EXPECT_FALSE(HoldsJokerBomb(record));
}

TEST(IsCardInHand, LooksOnlyAtTheHeldSlots)
{
    PlayerRecord record = RecordOf(CardsFrom("5H 4D 3C")); // controls 10, 11, 12
    EXPECT_TRUE(IsCardInHand(record, 12));
    EXPECT_FALSE(IsCardInHand(record, 13));
    record.count = 2;
    EXPECT_FALSE(IsCardInHand(record, 12));
    record.count = 500; // a broken count reads no further than slot 32
    EXPECT_FALSE(IsCardInHand(record, 7));
    record.count = -1;
    EXPECT_FALSE(IsCardInHand(record, 10));
}

TEST(HandLayout, FanIsCentredOnItsAnchor)
{
    // 25 cards of width 90: u = (0.11 * 25 + 0.39) * 90 = 282.6
    EXPECT_DOUBLE_EQ(FanHalfWidth(25), 282.6);
    EXPECT_DOUBLE_EQ(LocalHandLeft(512, 25, 0, 90, 1.0), 512 - 282.6);
    EXPECT_DOUBLE_EQ(LocalHandLeft(512, 25, 24, 90, 1.0), 512 - 282.6 + 0.22 * 24 * 90);
    // The local fan on a scaled table moves right by 50 scaled units when arranged.
    const double sx = 0.78125;
    EXPECT_DOUBLE_EQ(ArrangeHandLeft(0, 400, 25, 3, 70, sx), LocalHandLeft(400, 25, 3, 70, sx) + 50 * sx);
    EXPECT_DOUBLE_EQ(ArrangeHandLeft(0, 400, 25, 3, 70, 1.0), LocalHandLeft(400, 25, 3, 70, 1.0));
}

TEST(HandLayout, SideRowsStayOnScreenAndKeepTheirOffsets)
{
    // A 33-card row would start left of the edge: the anchor moves to the half width, rounded.
    EXPECT_DOUBLE_EQ(ArrangeHandAnchorX(1, 100, 33, 1.0), 362.0); // (3.63 + 0.39) * 90 = 361.8
    EXPECT_DOUBLE_EQ(ArrangeHandAnchorX(2, 100, 33, 1.0), 100.0);
    EXPECT_DOUBLE_EQ(ArrangeHandAnchorX(3, 900, 33, 1.0), 900.0);
    EXPECT_DOUBLE_EQ(ArrangeHandLeft(3, 900, 5, 1, 0, 1.0), 900 - FanHalfWidth(5) + 0.22 * 80 + 100);
    EXPECT_DOUBLE_EQ(ArrangeHandLeft(2, 0, 5, 0, 0, 1.0), 500 - FanHalfWidth(5));
    EXPECT_DOUBLE_EQ(ArrangeHandTop(2, 300, 1.0, false), 195.0);
    EXPECT_DOUBLE_EQ(ArrangeHandTop(3, 300, 1.0, true), 354.0);
    EXPECT_DOUBLE_EQ(ArrangeHandTop(1, 300, 1.0, true), 300.0);
}

TEST(HandLayout, SpaceSideHandLaysRowsOfEleven)
{
    const struct {
        int position;
        int i;
        double sx;
        double sy;
        int row;
        double left;
        double top;
    } cases[] = {
        {1, 0, 1.0, 1.0, 0, 20, 90},
        {1, 10, 1.0, 1.0, 0, 20 + 150, 90},
        {1, 11, 1.0, 1.0, 1, 20, 118},
        {3, 32, 1.0, 1.0, 2, 820 + 150, 146},
        // scaled: L = round(820 * 0.78125) = 641 (640.625), top = round(118 * 0.75) = 89 (88.5 -> 89)
        {3, 12, 0.78125, 0.75, 1, 641 + 15 * 0.78125, 89},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.i);
        const SideCardPlace place = SpaceSideHandPlace(c.position, c.i, c.sx, c.sy);
        EXPECT_EQ(place.row, c.row);
        EXPECT_DOUBLE_EQ(place.left, c.left);
        EXPECT_DOUBLE_EQ(place.top, c.top);
    }
}

TEST(HandLayout, RaisedCardsSitAFifthOfTheirHeightAboveTheRestLine)
{
    EXPECT_EQ(RestingTop(1.0), 565);
    EXPECT_EQ(RestingTop(0.78125), 441); // 441.40625 truncated
    EXPECT_DOUBLE_EQ(RaisedTop(565, 120), 541.0);
}

} // namespace
} // namespace qfpy::rules
