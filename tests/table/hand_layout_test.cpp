// Hand layout arithmetic, and which controls hold the local hand.
#include <gtest/gtest.h>

#include "card_literals.h"
#include "table/hand_layout.h"
#include "table/position_layout.h"

namespace qfpy::table {
namespace {

using rules::testing::CardsFrom;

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

TEST(IsCardInHand, LooksOnlyAtTheHeldSlots)
{
    state::PlayerRecord record;
    PositionLayout layout;
    const auto cards = CardsFrom("5H 4D 3C");
    for (std::size_t i = 0; i < cards.size(); ++i) {
        record.cards[i] = cards[i];
        layout.CardSlot[i] = static_cast<std::int16_t>(10 + i);
    }
    record.count = 3;
    EXPECT_TRUE(IsCardInHand(record, layout, 12));
    EXPECT_FALSE(IsCardInHand(record, layout, 13));
    record.count = 2;
    EXPECT_FALSE(IsCardInHand(record, layout, 12));
    layout.CardSlot[32] = 7;
    record.count = 500; // a broken count reads no further than slot 32
    EXPECT_TRUE(IsCardInHand(record, layout, 7));
    record.count = -1;
    EXPECT_FALSE(IsCardInHand(record, layout, 10));
}

} // namespace
} // namespace qfpy::table
