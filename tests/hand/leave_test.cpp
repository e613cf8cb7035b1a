// Leaving the table while the hand waits or holds packets: the deal's animation lets events
// run, so the exit dialog and the hall's requests can come in the middle of it; a settlement
// may be half received when the table is left.

#include <filesystem>
#include <string>
#include <vector>

#include "hand_fixture.h"
#include "session/hall_codes.h"
#include "settlement_fixture.h"

namespace qfpy::hand::testing {
namespace {

// Every card control the deal shows: the four positions' cards, the fans, the moving stack and
// the deal image.
std::vector<const ui::Control*> DealControls(const forms::MainForm& main)
{
    std::vector<const ui::Control*> controls;
    for (const auto& cards : main.cardImage)
        for (const ui::ImageControl* card : cards)
            controls.push_back(card);
    for (const ui::ImageControl* fan : main.shanImage)
        controls.push_back(fan);
    for (const ui::ImageControl* moving : main.imgCardMove)
        controls.push_back(moving);
    controls.push_back(&main.imgFaPai);
    return controls;
}

std::vector<bool> Visibility(const forms::MainForm& main)
{
    std::vector<bool> visible;
    for (const ui::Control* control : DealControls(main))
        visible.push_back(control->Visible());
    return visible;
}

int VisibleCount(const forms::MainForm& main)
{
    int n = 0;
    for (const ui::Control* control : DealControls(main))
        n += control->Visible() ? 1 : 0;
    return n;
}

// Milliseconds after the deal packet is sent: the dispatch comes two pump ticks later, then the
// four animations of 22 pauses of 15 ms each (about 1.3 s): the first pause of the local
// animation, its middle, between the local hand and the first fan, inside the other three, and
// the very last pause.
constexpr int kLeaveTimes[] = {101, 160, 430, 445, 700, 1000, 1300, 1415};

TEST(LeaveDuringTheDeal, TheExitDialogLeavesNoCardShownWhereverTheAnimationWas)
{
    for (int at : kLeaveTimes) {
        SCOPED_TRACE(at);
        HandHarness h;
        bool left = false;
        h.platform.Schedule(at, [&] {
            h.client.exitDialog.cmdLeave.onClick({});
            left = true;
        });
        h.DealHand();
        ASSERT_TRUE(left);
        EXPECT_FALSE(h.ended);
        EXPECT_EQ(VisibleCount(h.main), 0);
        EXPECT_FALSE(h.state.HandInProgress);
        // Nothing more comes later either.
        h.RunFor(3000);
        EXPECT_EQ(VisibleCount(h.main), 0);
    }
}

// The hall's "leave now" resets the session but not the table: what was shown stays, and the
// deal shows nothing more once the table has been left.
TEST(LeaveDuringTheDeal, TheHallsLeaveStopsTheDealWhereItWas)
{
    for (int at : kLeaveTimes) {
        SCOPED_TRACE(at);
        HandHarness h;
        std::vector<bool> atLeave;
        h.platform.Schedule(at, [&] {
            h.client.session.HallMessageHandler(session::hall::kLeaveNow);
            atLeave = Visibility(h.main);
        });
        h.DealHand();
        ASSERT_FALSE(atLeave.empty());
        EXPECT_EQ(Visibility(h.main), atLeave);
        EXPECT_FALSE(h.platform.peer.IsConnected());
    }
}

// A reset of the table during the animation (here the login answer of a connection opened
// again) stops the deal too.
TEST(LeaveDuringTheDeal, AResetOfTheTableEndsTheDeal)
{
    HandHarness h;
    h.platform.Schedule(700, [&] { h.client.layout.ResetTable(); });
    h.DealHand();
    EXPECT_EQ(VisibleCount(h.main), 0);
}

// Two of a hand's four settlement packets, then the table is left and joined again: the next
// table's sheets come from its own four packets only, and so do the hands after it.
TEST(LeaveDuringTheSettlement, TheNextTableSettlesFromItsOwnPackets)
{
    SettlementFixture h;
    h.Deliver(h.SettlementPacket(0));
    h.Deliver(h.SettlementPacket(1));
    h.Guard([&] { h.client.exitDialog.cmdLeave.onClick({}); });
    h.RunFor(1000);
    ASSERT_FALSE(h.platform.peer.IsConnected());

    h.platform.hall.SendToTable(session::hall::kConnectAgain);
    h.RunFor(400);
    ASSERT_TRUE(h.platform.peer.IsConnected());
    h.Deliver(session::testing::LoginAnswer(1));
    session::testing::Seat me;
    me.seatBit = kLocalSeat;
    h.Deliver(session::testing::SeatPacket(me));

    for (int hand = 1; hand <= 2; ++hand) {
        SCOPED_TRACE(hand);
        h.DealHand();
        h.Deliver(BidEnd(1, 20));
        h.Deliver(DealPacket(8, SeatOf(1), BottomCards()));
        h.outcomes[1].total = 100u * static_cast<unsigned>(hand);
        h.Deliver(h.SettlementPacket(0));
        h.Deliver(h.SettlementPacket(1));
        h.Deliver(h.SettlementPacket(2));
        // Three packets of this hand: nothing settled yet.
        EXPECT_EQ(h.state.HandNumber, hand - 1);
        EXPECT_EQ(h.client.hero.Num.Items().size(), static_cast<std::size_t>(hand - 1));
        h.Deliver(h.SettlementPacket(3));
        EXPECT_EQ(h.state.HandNumber, hand);
        ASSERT_EQ(h.client.hero.Grade[1]->Items().size(), static_cast<std::size_t>(hand));
        EXPECT_EQ(h.client.hero.Grade[1]->Items().back(), std::to_string(100 * hand));
        EXPECT_EQ(h.Sheet(5), (Lines{"最终分：" + std::to_string(100 * hand) + "金币"}));
        EXPECT_EQ(h.client.hand.settlement.Buffered(), 0);
        h.PressContinue();
        h.RunFor(200);
    }
}

// Leaving empties what the hand kept of the table: the sheets, the records panel and its file,
// the running totals and hand numbers, the bid buttons and bubbles.
TEST(LeaveTheTable, TheHandForgetsTheTablesSheetsAndRecords)
{
    SettlementFixture h;
    h.Settle();
    const std::string file = h.platform.ProgramFolder() + "/info.lz";
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_EQ(h.state.HandNumber, 1);
    h.main.btnJiaofen[1]->SetVisible(true);
    h.main.Speak[2]->SetVisible(true);
    h.client.hero.form.Show();

    h.Guard([&] { h.client.exitDialog.cmdLeave.onClick({}); });

    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(h.state.HandNumber, 0);
    EXPECT_EQ(h.client.hero.Num.ListCount(), 0);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(h.client.hero.Grade[static_cast<std::size_t>(p)]->ListCount(), 0) << p;
        EXPECT_EQ(h.client.hero.sunScore[static_cast<std::size_t>(p)]->Caption(), "") << p;
        EXPECT_EQ(h.state.CumulativeScore[static_cast<std::size_t>(p)], 0) << p;
    }
    for (const ui::ListBox* list : h.client.score.State)
        EXPECT_EQ(list->ListCount(), 0);
    EXPECT_FALSE(h.client.score.form.Visible());
    EXPECT_FALSE(h.client.hero.form.Visible());
    EXPECT_FALSE(h.main.btnJiaofen[1]->Visible());
    EXPECT_FALSE(h.main.Speak[2]->Visible());
}

// The table's reset clears the hand's per-hand values with the table's pictures.
TEST(ResetTheTable, ClearsTheHandsPerHandValues)
{
    SettlementFixture h;
    h.Deliver(PlayPacket(1, NextInTurn(1), wire::TurnKind::Ordinary, 10, SameRank(rules::kRankAce, 5)));
    h.state.SettlementShown = true;
    h.state.clock.SetOn(state::CountdownKind::Bid, true);
    ASSERT_GT(h.state.PlayCount, 0);
    ASSERT_NE(h.state.RunningScore[1], 0);

    h.client.layout.ResetTable();

    EXPECT_EQ(h.state.PlayCount, 0);
    EXPECT_EQ(h.state.BidRound, 0);
    EXPECT_EQ(h.state.Landlord, -1);
    EXPECT_EQ(h.state.RunningScore[1], 0);
    EXPECT_EQ(h.state.PlayedSoFar[1], 0);
    EXPECT_EQ(h.state.Bombs.bombs[0][1][1], 0);
    EXPECT_FALSE(h.state.SettlementShown);
    EXPECT_FALSE(h.state.clock.On(state::CountdownKind::Bid));
    for (const auto& record : h.state.PlayerRecords)
        EXPECT_EQ(record.count, 0);
}

} // namespace
} // namespace qfpy::hand::testing
