// Leaving the table while the hand waits or holds packets: the deal's animation lets events
// run, so the exit dialog and the hall's requests can come in the middle of it; a settlement
// may be half received when the table is left.

#include <string>

#include "session/hall_codes.h"
#include "settlement_fixture.h"

namespace qfpy::hand::testing {
namespace {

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

} // namespace
} // namespace qfpy::hand::testing
