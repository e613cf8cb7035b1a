// The start of a hand, the deal and the bottom cards.

#include <algorithm>

#include "hand_fixture.h"
#include "session/hall_codes.h"

namespace qfpy::hand::testing {
namespace {

struct DealCase {
    double scale;
    int firstFan; // position 1's fan; positions 2 and 3 follow in steps of 10
};

class DealAtScale : public ::testing::TestWithParam<DealCase> { };

TEST_P(DealAtScale, StartsTheHandAndDealsTheLocalCardsWithTheFans)
{
    HandHarness h(GetParam().scale);
    h.client.exitDialog.form.Show();
    for (ui::ImageControl* mark : h.main.OK)
        mark->SetVisible(true);
    h.state.PlayerRecords[1].count = 7;

    // Whatever seat byte 6 names, kind 25 deals the local hand.
    const std::int64_t start = h.platform.NowMs();
    h.Deliver(DealPacket(25, SeatOf(2), DealtCards()), kDealMs);

    EXPECT_TRUE(h.state.HandInProgress);
    EXPECT_FALSE(h.state.MyPlayTurn);
    EXPECT_EQ(h.platform.hall.PostedCodes(), std::vector<std::uint32_t>{session::hall::kHandStarted});
    EXPECT_FALSE(h.client.session.TimerKeepAlive().Enabled());
    EXPECT_FALSE(h.client.exitDialog.form.Visible());
    EXPECT_TRUE(h.main.AnNiuPressed[forms::kBarStart]);
    EXPECT_TRUE(h.main.OK[0]->Visible());
    for (int p = 1; p < 4; ++p)
        EXPECT_FALSE(h.main.OK[static_cast<std::size_t>(p)]->Visible()) << p;

    // The hand: the packet's 25 cards in hand order, each shown at the rest line.
    auto& local = h.state.PlayerRecords[0];
    ASSERT_EQ(local.count, 25);
    auto expected = DealtCards();
    std::sort(expected.begin(), expected.end(), [](CardCode a, CardCode b) {
        return rules::Rank(a) != rules::Rank(b) ? rules::Rank(a) > rules::Rank(b)
                                                : rules::SuitBit(a) > rules::SuitBit(b);
    });
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), local.Hand().begin()));
    for (int i = 0; i < 25; ++i) {
        EXPECT_TRUE(h.Card(0, i).Visible()) << i;
        EXPECT_EQ(h.Card(0, i).Top(), h.client.layout.places.RestingTop) << i;
    }
    EXPECT_FALSE(h.Card(0, 25).Visible());
    // Lefts rise along the hand, centred on the anchor.
    EXPECT_LT(h.client.handControls.SlotControl(0, 0)->Left(), h.client.handControls.SlotControl(0, 24)->Left());

    for (int p = 1; p < 4; ++p) {
        EXPECT_EQ(h.state.PlayerRecords[static_cast<std::size_t>(p)].count, 25) << p;
        const ui::ImageControl& fan = *h.main.shanImage[static_cast<std::size_t>(p - 1)];
        EXPECT_TRUE(fan.Visible()) << p;
        EXPECT_EQ(h.PictureId(fan), GetParam().firstFan + 10 * (p - 1)) << p;
    }
    for (ui::ImageControl* moving : h.main.imgCardMove)
        EXPECT_FALSE(moving->Visible());
    EXPECT_FALSE(h.main.imgFaPai.Visible());
    // The four animations wait while they draw: 22 pauses each of 15 ms at full scale.
    if (GetParam().scale == 1.0) {
        EXPECT_GE(h.platform.NowMs() - start, 4 * 22 * 15);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, DealAtScale, ::testing::Values(DealCase{1.0, 814}, DealCase{kSmallScale, 818}));

TEST_F(HandFixture, AnotherKindStartsTheHandWithoutClearingOrDealing)
{
    DealHand();
    state.PlayerRecords[1].count = 7;
    platform.hall.ClearReceived();

    Deliver(DealPacket(0, SeatOf(0), {}));

    EXPECT_TRUE(state.HandInProgress);
    EXPECT_EQ(platform.hall.PostedCodes(), std::vector<std::uint32_t>{session::hall::kHandStarted});
    EXPECT_EQ(state.PlayerRecords[0].count, 25);
    EXPECT_EQ(state.PlayerRecords[1].count, 7);
    EXPECT_TRUE(Card(0, 0).Visible());
}

TEST_F(HandFixture, TheLocalLandlordTakesTheBottomCards)
{
    DealHand();
    Deliver(DealPacket(8, SeatOf(0), BottomCards()));

    auto& local = state.PlayerRecords[0];
    ASSERT_EQ(local.count, 33);
    // The four 2s of clubs lead the sorted hand, the 2s of diamonds follow.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rules::Rank(local.cards[static_cast<std::size_t>(i)]), rules::kRankTwo) << i;
    for (int i = 0; i < 33; ++i)
        EXPECT_TRUE(Card(0, i).Visible()) << i;
    EXPECT_TRUE(state.HandInProgress);
    EXPECT_FALSE(state.LastRoundReady);
}

TEST_F(HandFixture, AnotherLandlordsBottomCardsChangeNoCount)
{
    DealHand();
    Deliver(BidEnd(2, 20));
    state.MyPlayTurn = true;
    Deliver(DealPacket(8, SeatOf(2), BottomCards()));

    EXPECT_EQ(state.PlayerRecords[0].count, 25);
    EXPECT_EQ(state.PlayerRecords[2].count, 33);
    EXPECT_TRUE(state.HandInProgress);
    EXPECT_TRUE(state.LastRoundReady);
    EXPECT_FALSE(state.MyPlayTurn);
    EXPECT_FALSE(Card(0, 25).Visible());
}

} // namespace
} // namespace qfpy::hand::testing
