// Bidding steps, the bid buttons and their time-out, the landlord, the show-hand choice and the
// shown hand.

#include <algorithm>

#include "hand_fixture.h"

namespace qfpy::hand::testing {
namespace {

using wire::Command;

// The local player's bid buttons for each standing bid: their pictures, lefts and the points
// the first of them sends.
struct BidButtonsCase {
    // The bid standing when the local player's turn comes: 0, 10, 20 or 30.
    int standingBid;
    // The pictures of the visible buttons, in order. Its size is the number of buttons shown, and
    // 184 is always last.
    std::vector<int> pictures;
    std::vector<int> lefts;
    // For example, a standing 10 gives a first button worth 20.
    int firstButtonPoints;
};

class LocalBidTurn : public HandFixture, public ::testing::WithParamInterface<BidButtonsCase> { };

TEST_P(LocalBidTurn, ShowsTheButtonsOfTheStandingBidAndSendsTheClickedOne)
{
    // FirstBidStep(1) opens the bidding. BidStep(next, bid, previous) then names position 0, the
    // local player, as next, so the buttons show.
    const BidButtonsCase& c = GetParam();
    DealHand();
    Deliver(FirstBidStep(1));
    Deliver(BidStep(0, c.standingBid, 1));

    const std::size_t shown = c.pictures.size();
    // All four buttons are checked: the ones past the shown count must be both hidden and
    // disabled.
    for (std::size_t k = 0; k < 4; ++k) {
        const ui::ImageControl& button = *main.btnJiaofen[k];
        EXPECT_EQ(button.Visible(), k < shown) << k;
        EXPECT_EQ(button.Enabled(), k < shown) << k;
        if (k < shown) {
            EXPECT_EQ(PictureId(button), c.pictures[k]) << k;
            EXPECT_EQ(button.Left(), c.lefts[k]) << k;
        }
    }
    EXPECT_TRUE(state.AwaitingMyAction);
    // The clock sits at the local player's place, 825 by 525, and counts down from 15.
    EXPECT_EQ(main.Time_Img.Left(), 825);
    EXPECT_EQ(main.Time_Img.Top(), 525);
    EXPECT_EQ(main.Number.Caption(), "15");
    EXPECT_EQ(main.Number.ForeColour(), 0xFF00u);
    EXPECT_TRUE(main.Time_Img.Visible());

    // At a standing 30 no buttons show, so there is nothing to click.
    if (shown == 0)
        return;
    main.btnJiaofen[0]->onClick({});
    // 100 ms is enough for the click's packet to be dispatched.
    RunFor(100);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].CommandByte(), static_cast<int>(Command::Bid));
    EXPECT_EQ(wire::BidView(sent[0]).Seat(), kLocalSeat);
    EXPECT_EQ(wire::BidView(sent[0]).Bid(), c.firstButtonPoints);
    for (ui::ImageControl* button : main.btnJiaofen)
        EXPECT_FALSE(button->Visible());
    EXPECT_FALSE(main.Time_Img.Visible());
    // The click stopped the countdown: its expiry sends nothing more.
    RunFor(20000);
    EXPECT_EQ(Sent().size(), 1u);
}

// The last button always shows picture 184 and sends 0. At a standing 20, for example, the buttons
// are 216 and 184, at lefts 400 and 520.
INSTANTIATE_TEST_SUITE_P(StandingBids, LocalBidTurn,
    ::testing::Values(BidButtonsCase{0, {212, 214, 216, 184}, {350, 440, 530, 610}, 10},
        BidButtonsCase{10, {214, 216, 184}, {375, 475, 575}, 20}, BidButtonsCase{20, {216, 184}, {400, 520}, 30},
        BidButtonsCase{30, {}, {}, 0}));

// At a standing 20, button 1 is the 184 picture from the table above, so its click sends bid 0.
TEST_F(HandFixture, ThePassButtonSendsNoBid)
{
    DealHand();
    Deliver(BidStep(0, 20, 1));
    main.btnJiaofen[1]->onClick({});
    RunFor(100);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(wire::BidView(Sent()[0]).Bid(), 0);
}

// The time-out passes exactly once, one second after 0 is shown.
struct TimeOutCase {
    // quick picks the short countdown, and seconds is the time from the step until the pass goes
    // out.
    bool quick;
    int seconds;
};

class BidTimeOut : public HandFixture, public ::testing::WithParamInterface<TimeOutCase> { };

TEST_P(BidTimeOut, PassesOnceWhenTheCountdownHasRunOut)
{
    DealHand();
    // Set before the step arrives, so the countdown the step starts has the chosen length.
    state.QuickTimeout = GetParam().quick;
    Deliver(BidStep(0, 30, 1), 0);
    RunFor(100); // dispatched
    // The windows bracket the deadline. For the 16-second case, nothing has gone out at 100 +
    // 15,750 = 15,850 ms, and the pass has gone out by 16,250 ms.
    RunFor(GetParam().seconds * 1000 - 250);
    EXPECT_TRUE(Sent().empty());
    RunFor(400);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].CommandByte(), static_cast<int>(Command::Bid));
    EXPECT_EQ(wire::BidView(sent[0]).Bid(), 0);
    EXPECT_FALSE(main.Time_Img.Visible());
    EXPECT_FALSE(state.AwaitingMyAction);
    // A second expiry must not send a second pass.
    RunFor(20000);
    EXPECT_EQ(Sent().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, BidTimeOut, ::testing::Values(TimeOutCase{false, 16}, TimeOutCase{true, 2}));

TEST_F(HandFixture, AnotherPlayersBidTurnSendsNothingAtItsTimeOut)
{
    DealHand();
    // Position 1 is named to bid next, so the local player is not awaited and nothing is sent for
    // that seat.
    Deliver(FirstBidStep(1));
    EXPECT_FALSE(state.AwaitingMyAction);
    RunFor(20000);
    EXPECT_TRUE(Sent().empty());
}

// Each step shows the previous bidder's bubble and moves the clock to the next bidder.
struct BidStepCase {
    // The seat whose bid this step reports. It is the one named as next by the step before.
    int previous;
    // Written into the state before the step, so a step that repeats the standing bid can be set
    // up on its own.
    int standingBefore;
    int bid;
    int next;
    // The bubble picture depends on the seat and the bid. For example, seat 3 shows 236 for 10,
    // 237 for 20, 229 for 30 and 238 for no bid.
    int bubble; // 0: none
    int clockLeft;
    int clockTop;
};

TEST_F(HandFixture, BidStepsShowTheBubbleOfThePreviousBidderAndTheClockAtTheNext)
{
    DealHand();
    const double clockWidth = main.Time_Img.Width();
    // The side clocks are placed from the clock's width. A width of 100 gives a left-seat clock at
    // 20 and a right-seat clock at 1024 - 120 = 904.
    const int leftEdge = static_cast<int>(std::lround(0.2 * clockWidth));
    const int rightEdge = static_cast<int>(std::lround(1024 - 1.2 * clockWidth));
    // In turn: each step's previous bidder is the one the step before named.
    const BidStepCase steps[] = {
        // The first step: no bubble.
        {0, 0, 0, 3, 0, rightEdge, 210},
        {3, 0, 10, 2, 236, 600, 100},
        // Leaving the bid unchanged shows the pass bubble.
        {2, 10, 10, 1, 235, leftEdge, 210},
        {1, 10, 30, 0, 221, 825, 525},
        // No bubble for the local player.
        {0, 30, 0, 3, 0, rightEdge, 210},
        {3, 30, 20, 2, 237, 600, 100},
        {2, 20, 0, 1, 235, leftEdge, 210},
        {1, 20, 0, 0, 232, 825, 525},
        {0, 0, 0, 3, 0, rightEdge, 210},
        {3, 0, 30, 2, 229, 600, 100},
        {2, 0, 20, 1, 234, leftEdge, 210},
        {1, 0, 10, 0, 230, 825, 525},
        {0, 0, 0, 3, 0, rightEdge, 210},
        {3, 0, 0, 2, 238, 600, 100},
        {2, 0, 30, 1, 225, leftEdge, 210},
        {1, 0, 20, 0, 231, 825, 525},
        {0, 0, 0, 3, 0, rightEdge, 210},
        {3, 0, 0, 2, 238, 600, 100},
        {2, 0, 10, 1, 233, leftEdge, 210},
    };
    int round = 0;
    for (const BidStepCase& s : steps) {
        SCOPED_TRACE(++round);
        // Overwriting the standing bid each round makes every row independent of the rows before
        // it.
        state.StandingBid = s.standingBefore;
        Deliver(BidStep(s.next, s.bid, s.previous));
        // Only positions 1 to 3 have bubbles. The local player at 0 never gets one.
        for (int p = 1; p < 4; ++p) {
            const ui::ImageControl& bubble = *main.Speak[static_cast<std::size_t>(p)];
            EXPECT_EQ(bubble.Visible(), s.bubble != 0 && p == s.previous) << p;
        }
        if (s.bubble != 0) {
            EXPECT_EQ(PictureId(*main.Speak[static_cast<std::size_t>(s.previous)]), s.bubble);
        }
        EXPECT_EQ(state.StandingBid, s.bid);
        EXPECT_EQ(main.Time_Img.Left(), s.clockLeft);
        EXPECT_EQ(main.Time_Img.Top(), s.clockTop);
        // The countdown number always sits 48 right and 5 down from the clock picture.
        EXPECT_EQ(main.Number.Left(), s.clockLeft + 48);
        EXPECT_EQ(main.Number.Top(), s.clockTop + 5);
        EXPECT_TRUE(main.Time_Img.Visible());
        EXPECT_TRUE(state.clock.On(state::CountdownKind::Bid));
        EXPECT_EQ(state.AwaitingMyAction, s.next == 0);
    }
}

// The step that ends the bidding names the landlord and repeats the final bid. The bubble it
// shows is the last bidder's: his pass, or his raise to 30 when that made him the landlord.
struct BiddingEndBubbleCase {
    const char* name;
    // Turn order follows NextInTurn, which goes 0, 3, 2, 1, as in the step table above.
    int first; // the first bidder; the others follow in turn
    std::vector<int> bids; // each bidder's bid in turn, 0 = no bid
    int landlord;
    int lastBidder;
    int bubble; // on the last bidder; 0: none
};

TEST_F(HandFixture, TheBiddingsEndShowsTheLastBiddersBubbleNotTheLandlords)
{
    // In the first case, seat 1 bids 10, seat 0 passes, seat 3 raises to 20 and seat 2 passes
    // last. Seat 3 is the landlord, but the 235 pass bubble shows on seat 2.
    const BiddingEndBubbleCase cases[] = {
        {"the last bidder passes after a raise", 1, {10, 0, 20, 0}, 3, 2, 235},
        {"the right player passes last", 2, {10, 20, 0, 0}, 1, 3, 238},
        {"the local player bids last and is the landlord", 3, {0, 0, 0, 10}, 0, 0, 0},
        {"the last bidder bids and is the landlord", 0, {0, 0, 0, 20}, 1, 1, 231},
        {"the local player passes last", 3, {20, 0, 0, 0}, 3, 0, 0},
        {"the last bidder raises to 30", 0, {10, 0, 20, 30}, 1, 1, 221},
    };
    for (const BiddingEndBubbleCase& c : cases) {
        SCOPED_TRACE(c.name);
        DealHand();
        // The same fixture serves every case, so the standing bid is reset each time.
        state.StandingBid = 0;
        Deliver(FirstBidStep(c.first));
        int bidder = c.first;
        int standing = 0;
        // Every bid but the last goes out as a step carrying the running maximum. The last bid
        // only feeds the final bid in BidEnd.
        for (std::size_t i = 0; i + 1 < c.bids.size(); ++i) {
            standing = std::max(standing, c.bids[i]);
            Deliver(BidStep(NextInTurn(bidder), standing, bidder));
            bidder = NextInTurn(bidder);
        }
        // Checks the table's lastBidder against the turn order actually walked.
        ASSERT_EQ(bidder, c.lastBidder);
        standing = std::max(standing, c.bids.back());
        Deliver(BidEnd(c.landlord, standing));

        for (int p = 1; p < 4; ++p) {
            const ui::ImageControl& bubble = *main.Speak[static_cast<std::size_t>(p)];
            EXPECT_EQ(bubble.Visible(), c.bubble != 0 && p == c.lastBidder) << p;
        }
        if (c.bubble != 0) {
            EXPECT_EQ(PictureId(*main.Speak[static_cast<std::size_t>(c.lastBidder)]), c.bubble);
        }
        EXPECT_EQ(state.BubblePosition, c.lastBidder);
        EXPECT_EQ(state.Landlord, c.landlord);
    }
}

// A GIF header naming a picture of w x h; the bubble takes its size from it.
platform::Bytes GifHeader(int w, int h)
{
    // The GIF signature, then width and height as little-endian 16-bit values, then three zero
    // bytes. For example, 219 becomes 0xDB, 0x00.
    return {'G', 'I', 'F', '8', '9', 'a', static_cast<std::uint8_t>(w & 0xFF), static_cast<std::uint8_t>(w >> 8),
        static_cast<std::uint8_t>(h & 0xFF), static_cast<std::uint8_t>(h >> 8), 0, 0, 0};
}

// Bubbles differ in size: each takes its picture's size at the table's scale, squeezed on small
// screens, so the large landlord bubble is shown whole.
TEST(BidBubbles, TakeTheirPicturesSizeAtTheTablesScale)
{
    // Both the normal and the small scale. The landlord bubble is stretched only when the scale is
    // below 1.
    for (const double scale : {1.0, kSmallScale}) {
        SCOPED_TRACE(scale);
        HandHarness h(scale);
        // Pictures 230 to 238 are 131 by 102, and the raise-to-30 bubbles 221, 225 and 229 are the
        // larger 219 by 142.
        for (int id = 230; id <= 238; ++id)
            h.platform.resources.Add("GIF", id, GifHeader(131, 102));
        for (int id : {221, 225, 229})
            h.platform.resources.Add("GIF", id, GifHeader(219, 142));
        h.DealHand();
        h.Deliver(FirstBidStep(2));
        // Position 2 passes, which shows picture 235 on its bubble.
        h.Deliver(BidStep(1, 0, 2));
        const ui::ImageControl& pass = *h.main.Speak[2];
        EXPECT_EQ(h.PictureId(pass), 235);
        EXPECT_EQ(pass.Width(), h.Scaled(131));
        // Position 1 raises to 30, which ends the bidding at once.
        h.Deliver(BidEnd(1, 30));
        const ui::ImageControl& landlord = *h.main.Speak[1];
        EXPECT_EQ(h.PictureId(landlord), 221);
        EXPECT_EQ(landlord.Width(), h.Scaled(219));
        EXPECT_EQ(landlord.Height(), h.Scaled(142));
        EXPECT_EQ(landlord.Stretch(), scale < 1.0);
        // The pass bubble keeps its own height after the larger landlord bubble appears.
        EXPECT_EQ(pass.Height(), h.Scaled(102)) << "kept its size";
    }
}

// The end of the bidding for each landlord: the mark, his eight extra cards and fan.
struct LandlordCase {
    int landlord;
    int markLeft;
    int markTop;
    int fan; // 0: the local player has no fan
};

class BiddingEnd : public HandFixture, public ::testing::WithParamInterface<LandlordCase> { };

TEST_P(BiddingEnd, MarksTheLandlordAndGivesHimTheBottomCards)
{
    const LandlordCase& c = GetParam();
    DealHand();
    Deliver(FirstBidStep(c.landlord));
    // The bottom card backs are made visible first, so the test can see the bidding's end hide
    // them.
    for (ui::ImageControl* back : main.imgDiPai)
        back->SetVisible(true);
    Deliver(BidEnd(c.landlord, 20));

    EXPECT_EQ(state.StandingBid, 20);
    EXPECT_EQ(state.Landlord, c.landlord);
    EXPECT_TRUE(main.imgDizhu.Visible());
    EXPECT_EQ(main.imgDizhu.Left(), c.markLeft);
    EXPECT_EQ(main.imgDizhu.Top(), c.markTop);
    for (ui::ImageControl* back : main.imgDiPai)
        EXPECT_FALSE(back->Visible());
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(state.PlayerRecords[static_cast<std::size_t>(p)].count, p == c.landlord && p != 0 ? 33 : 25) << p;
    if (c.fan != 0) {
        EXPECT_EQ(PictureId(*main.shanImage[static_cast<std::size_t>(c.landlord - 1)]), c.fan);
        // The 33rd slot, index 32, is filled for the landlord's fan.
        EXPECT_EQ(client.layout.places.positions[static_cast<std::size_t>(c.landlord)].CardSlot[32], 32);
    }
}

// For example, landlord 2 gets the mark at 325 by 100 and fan picture 824.
INSTANTIATE_TEST_SUITE_P(Landlords, BiddingEnd,
    ::testing::Values(LandlordCase{0, 100, 580, 0}, LandlordCase{1, 125, 100, 814}, LandlordCase{2, 325, 100, 824},
        LandlordCase{3, 775, 100, 834}));

TEST_F(HandFixture, TheLocalShowChoiceSendsTheButtonsAnswerOrTheTimeOuts)
{
    struct Case {
        int button; // -1: let the countdown run out
        int choice;
        int timeOutCode;
        int afterMs;
    };
    // Button 0 sends choice 1 and button 1 sends choice 2. Letting the 10-second countdown run out
    // sends choice 0 with time-out code 2.
    const Case cases[] = {{0, 1, 0, 100}, {1, 2, 0, 100}, {-1, 0, 2, 11000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Earlier cases' packets are cleared, so each case sees only its own.
        platform.peer.ClearWrites();
        DealHand();
        Deliver(BidEnd(0, 30));
        Deliver(wire::ShowChoiceRequestBuilder().Seat(SeatOf(0)).Build(), 0);
        RunFor(100);
        EXPECT_TRUE(main.tanOperation[0]->Visible());
        EXPECT_TRUE(main.tanOperation[1]->Visible());
        EXPECT_EQ(PictureId(*main.tanOperation[0]), 218);
        EXPECT_EQ(PictureId(*main.tanOperation[1]), 184);
        EXPECT_EQ(main.Time_Img.Left(), 825);
        EXPECT_EQ(main.Number.Caption(), "10");
        EXPECT_TRUE(state.ShowChoicePending);
        if (c.button >= 0) {
            main.tanOperation[static_cast<std::size_t>(c.button)]->onClick({});
        } else {
            // Nothing has gone out at 100 + 10,700 ms, and the time-out's answer has gone out by
            // 11,200 ms.
            RunFor(c.afterMs - 300);
            EXPECT_TRUE(Sent().empty());
        }
        RunFor(500);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].CommandByte(), static_cast<int>(Command::ShowHand));
        const wire::ShowChoiceView answer(sent[0]);
        EXPECT_EQ(answer.Seat(), kLocalSeat);
        EXPECT_EQ(answer.Choice(), c.choice);
        EXPECT_EQ(answer.TimeOutCode(), c.timeOutCode);
        EXPECT_FALSE(main.tanOperation[0]->Visible());
        EXPECT_FALSE(main.Time_Img.Visible());
        RunFor(12000);
        EXPECT_EQ(Sent().size(), 1u);
    }
}

TEST_F(HandFixture, AnotherLandlordsShowChoiceOnlyRunsTheClock)
{
    DealHand();
    Deliver(BidEnd(1, 30));
    Deliver(wire::ShowChoiceRequestBuilder().Seat(SeatOf(1)).Build());
    EXPECT_FALSE(main.tanOperation[0]->Visible());
    EXPECT_FALSE(state.AwaitingMyAction);
    // Another landlord's clock uses the left-seat position: 0.2 of the clock's width, at top 210.
    EXPECT_EQ(main.Time_Img.Left(), static_cast<int>(std::lround(0.2 * main.Time_Img.Width())));
    EXPECT_EQ(main.Time_Img.Top(), 210);
    RunFor(12000);
    EXPECT_TRUE(Sent().empty());
}

// A shown hand at each position: the mark, the 33 cards face up, the last card indexes.
struct ShownCase {
    int position;
    int markLeft;
    int markTop;
};

class ShownHand : public HandFixture, public ::testing::WithParamInterface<ShownCase> { };

TEST_P(ShownHand, ShowsTheLandlordsWholeHand)
{
    const ShownCase& c = GetParam();
    DealHand();
    // The bidding ends at 0. The 33-card deal of a shown hand must itself raise the standing bid
    // to 30.
    state.StandingBid = 0;
    Deliver(BidEnd(c.position, 0));
    // The dealt 25 plus the 8 bottom cards make the shown hand's 33.
    std::vector<CardCode> hand = DealtCards();
    for (CardCode card : BottomCards())
        hand.push_back(card);
    Deliver(DealPacket(33, SeatOf(c.position), hand));

    EXPECT_EQ(state.StandingBid, 30);
    EXPECT_TRUE(state.HandShown);
    EXPECT_EQ(state.ShownHandPosition, c.position);
    EXPECT_TRUE(state.HandInProgress);
    EXPECT_EQ(main.imgDizhu.Left(), c.markLeft);
    EXPECT_EQ(main.imgDizhu.Top(), c.markTop);
    for (int q = 1; q < 4; ++q)
        EXPECT_EQ(state.LastCardIndex[static_cast<std::size_t>(q)], q == c.position ? 32 : 24) << q;
    const auto& record = state.PlayerRecords[static_cast<std::size_t>(c.position)];
    ASSERT_EQ(record.count, 33);
    // Sorted: the eight 2s first.
    EXPECT_EQ(rules::Rank(record.cards[0]), rules::kRankTwo);
    for (int i = 0; i < 33; ++i)
        EXPECT_TRUE(Card(c.position, i).Visible()) << i;
    if (c.position != 0) {
        // Once the hand lies face up, the landlord's fan picture is cleared.
        EXPECT_TRUE(main.shanImage[static_cast<std::size_t>(c.position - 1)]->GetPicture().IsNone());
        EXPECT_FALSE(main.Time_Img.Visible());
        EXPECT_FALSE(state.ShowChoicePending);
    }
}

// For example, a hand shown at position 1 puts the mark at 125 by 230.
INSTANTIATE_TEST_SUITE_P(Positions, ShownHand,
    ::testing::Values(ShownCase{0, 80, 580}, ShownCase{1, 125, 230}, ShownCase{2, 80, 100}, ShownCase{3, 775, 230}));

} // namespace
} // namespace qfpy::hand::testing
