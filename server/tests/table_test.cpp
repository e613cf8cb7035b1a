#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/simulation.h"
#include "rules/hand.h"
#include "wire/gbk.h"
#include "table_fixture.h"

namespace qfpy::server::testing {
namespace {

using wire::Command;

std::vector<std::string> Accounts(const std::vector<wire::Packet>& profiles)
{
    std::vector<std::string> out;
    for (const auto& p : profiles)
        out.push_back(wire::SeatAndProfileView(p).Account());
    return out;
}

TEST(Table, ProfilesGoOutOwnFirstThenTheOthersThenToLaterArrivals)
{
    TableFixture f;
    f.table.Sit(2, Person(2), false, 0);
    f.table.Sit(0, Person(0), false, 0);
    f.table.Sit(3, Person(3), false, 0);
    EXPECT_EQ(Accounts(f.output.To(2, Command::SeatAndProfile)), (std::vector<std::string>{"p2", "p0", "p3"}));
    EXPECT_EQ(Accounts(f.output.To(0, Command::SeatAndProfile)), (std::vector<std::string>{"p0", "p2", "p3"}));
    EXPECT_EQ(Accounts(f.output.To(3, Command::SeatAndProfile)), (std::vector<std::string>{"p3", "p0", "p2"}));
    const wire::Packet ownPacket = f.output.To(3, Command::SeatAndProfile)[0];
    const wire::SeatAndProfileView own(ownPacket);
    EXPECT_EQ(own.Seat(), 8);
    EXPECT_EQ(own.SeatIdBit(), 8);
    EXPECT_DOUBLE_EQ(own.Coins(), 20000);
    EXPECT_EQ(own.Level(), "第一级");
}

TEST(Table, AWholeHandFromReadyToSettlement)
{
    TableFixture f;
    f.SeatEveryone();
    f.output.Clear();
    f.StartHand();
    ASSERT_EQ(f.table.CurrentPhase(), Phase::Bidding);

    // Each player gets his own 25 cards; together with the bottom they are the two decks.
    std::set<int> ids;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const auto deals = f.output.To(seat, Command::Deal);
        ASSERT_EQ(deals.size(), 1u);
        const wire::DealView deal(deals[0]);
        EXPECT_TRUE(deal.IsNewDeal());
        EXPECT_EQ(deal.Seat(), SeatBitOf(seat));
        const wire::CardList cards = deal.Cards();
        for (auto c : cards.Cards())
            ids.insert(rules::CardId(c));
    }
    EXPECT_EQ(ids.size(), 100u);

    // The first bidding step: nobody acted yet, the clock goes to the first bidder.
    const wire::Packet firstPacket = f.output.To(1, Command::Bidding).at(0);
    const wire::BiddingView first(firstPacket);
    EXPECT_FALSE(first.IsOver());
    EXPECT_EQ(first.StandingBid(), 0);
    EXPECT_EQ(first.PreviousBidder(), 0);
    const int firstBidder = f.table.CurrentSeat();
    EXPECT_EQ(first.NextBidder(), SeatBitOf(firstBidder));

    // 10, then 20 by the next (turns go to the next lower seat index), then two passes.
    f.Send(firstBidder, wire::BidBuilder().Seat(SeatBitOf(firstBidder)).Bid(10).Build());
    const int second = NextSeat(firstBidder);
    const wire::Packet stepPacket = f.output.To(0, Command::Bidding).back();
    const wire::BiddingView step(stepPacket);
    EXPECT_EQ(step.NextBidder(), SeatBitOf(second));
    EXPECT_EQ(step.StandingBid(), 10);
    EXPECT_EQ(step.PreviousBidder(), SeatBitOf(firstBidder));
    f.Send(second, wire::BidBuilder().Seat(SeatBitOf(second)).Bid(20).Build());
    f.Send(NextSeat(second), wire::BidBuilder().Seat(SeatBitOf(NextSeat(second))).Bid(0).Build());
    f.Send(NextSeat(NextSeat(second)), wire::BidBuilder().Seat(SeatBitOf(NextSeat(NextSeat(second)))).Bid(0).Build());
    const wire::Packet overPacket = f.output.To(0, Command::Bidding).back();
    const wire::BiddingView over(overPacket);
    ASSERT_TRUE(over.IsOver());
    EXPECT_EQ(over.StandingBid(), 20);
    EXPECT_EQ(over.PreviousBidder(), SeatBitOf(second));
    const int landlord = second;

    // The bottom: its eight cards to the landlord only, the landlord's seat to all.
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const wire::Packet bottomPacket = f.output.To(seat, Command::Deal).back();
        const wire::DealView bottom(bottomPacket);
        EXPECT_TRUE(bottom.IsBottomCards());
        EXPECT_EQ(bottom.Seat(), SeatBitOf(landlord));
        const auto cards = bottom.Cards();
        EXPECT_EQ(bottom.Card(0) != 0, seat == landlord);
        if (seat == landlord) {
            for (auto c : cards.Cards())
                ids.insert(rules::CardId(c));
        }
        EXPECT_EQ(wire::ShowChoiceRequestView(f.output.To(seat, Command::ShowHand).at(0)).Seat(), SeatBitOf(landlord));
    }
    EXPECT_EQ(ids.size(), 108u);
    EXPECT_EQ(f.table.Hand(landlord).size(), 33u);

    // Shown: the 33 cards to everyone; then a pass gives the landlord the lead.
    f.Send(landlord, wire::ShowChoiceBuilder().Seat(SeatBitOf(landlord)).Choice(wire::ShowChoice::Show).Build());
    const wire::Packet shownPacket = f.output.To(3, Command::Deal).back();
    const wire::DealView shown(shownPacket);
    EXPECT_TRUE(shown.IsShownHand());
    EXPECT_EQ(shown.Cards().count, 33u);
    const wire::Packet openingPacket = f.output.To(0, Command::Play).at(0);
    const wire::PlayView opening(openingPacket);
    EXPECT_TRUE(opening.IsPass());
    EXPECT_EQ(opening.NextSeat(), SeatBitOf(landlord));
    EXPECT_EQ(opening.TurnKind(), 1);

    f.PlayOut();
    ASSERT_EQ(f.table.CurrentPhase(), Phase::Waiting);
    // The finishing play clears the table and gives nobody buttons.
    const wire::Packet lastPacket = f.output.To(0, Command::Play).back();
    const wire::PlayView last(lastPacket);
    EXPECT_EQ(last.TurnKind(), 10);
    const int winner = rules::SeatIndex(last.Seat());
    EXPECT_TRUE(f.table.Hand(winner).empty());

    // Stored before the first settlement packet went out; four packets to everyone.
    const auto commit = std::find(f.output.events.begin(), f.output.events.end(), "commit");
    ASSERT_NE(commit, f.output.events.end());
    EXPECT_EQ(std::find(f.output.events.begin(), commit, "send 9"), commit);
    ASSERT_EQ(f.output.commits.size(), 1u);
    const SettledHand& hand = f.output.commits[0];
    EXPECT_EQ(hand.landlord, landlord);
    EXPECT_EQ(hand.landlordWon, winner == landlord);
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const auto settlements = f.output.To(seat, Command::Settlement);
        ASSERT_EQ(settlements.size(), 4u);
        for (int s = 0; s < kSeatCount; ++s) {
            const wire::SettlementView v(settlements[static_cast<std::size_t>(s)]);
            const SeatSettlement& r = hand.results[static_cast<std::size_t>(s)];
            EXPECT_EQ(v.Seat(), SeatBitOf(s));
            EXPECT_EQ(v.RoomValue(), 10u);
            EXPECT_EQ(v.Currency(), 1);
            EXPECT_EQ(v.CardCount(), f.table.Hand(s).size());
            EXPECT_EQ(v.IsLandlord(), s == landlord);
            EXPECT_EQ(v.ShowHandMultiplier(), 2);
            EXPECT_EQ(v.SideWon(), (s == landlord) == hand.landlordWon);
            EXPECT_DOUBLE_EQ(v.TotalBeforeTax(), static_cast<double>(r.totalBeforeTax));
            EXPECT_DOUBLE_EQ(v.FinalTotal(), static_cast<double>(r.finalTotal));
            if (r.result == wire::HandResult::Won) {
                EXPECT_EQ(r.finalTotal, r.totalBeforeTax - r.totalBeforeTax * 3 / 100);
            }
            EXPECT_EQ(v.Level(), 1);
            EXPECT_EQ(f.table.Player(s).coins, r.coinsAfter);
        }
    }
    EXPECT_EQ(f.table.Stats().violations, 0u);
}

// The store is asked twice; a hand it cannot keep is not settled: no command 9, a system line
// and command 22 instead, and the table ends for everyone.
TEST(Table, AHandTheStoreCannotKeepIsNotSettled)
{
    const struct {
        const char* name;
        int failingCommits;
        bool settled;
    } cases[] = {
        {"stored at once", 0, true},
        {"stored at the second try", 1, true},
        {"refused twice", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFixture f;
        f.SeatEveryone();
        f.StartHand();
        f.BidToLandlord();
        f.output.failingCommits = c.failingCommits;
        f.PlayOut();
        EXPECT_EQ(f.output.failedCommits, std::min(c.failingCommits, 2));
        EXPECT_EQ(f.output.commits.size(), c.settled ? 1u : 0u);
        EXPECT_EQ(f.table.Stats().hands, c.settled ? 1u : 0u);
        for (int seat = 0; seat < kSeatCount; ++seat) {
            EXPECT_EQ(f.output.To(seat, Command::Settlement).size(), c.settled ? 4u : 0u);
            EXPECT_EQ(f.output.To(seat, Command::TableNotice).size(), c.settled ? 0u : 1u);
            if (c.settled)
                continue;
            // The line, then the notice: the last two packets of each seat.
            std::vector<wire::Packet> mine;
            for (const auto& sent : f.output.sent) {
                if (sent.seat == seat)
                    mine.push_back(sent.packet);
            }
            ASSERT_GE(mine.size(), 2u);
            const wire::ChatView line(mine[mine.size() - 2]);
            EXPECT_EQ(mine[mine.size() - 2].CommandByte(), static_cast<std::uint8_t>(Command::Chat));
            EXPECT_TRUE(line.IsSystemLine());
            EXPECT_EQ(line.Text(), "本局结果未能保存，本局不算，牌桌结束。");
            const wire::TableNoticeView notice(mine.back());
            EXPECT_EQ(mine.back().CommandByte(), static_cast<std::uint8_t>(Command::TableNotice));
            EXPECT_EQ(notice.Text(), "本局结果未能保存，本局不算，牌桌结束。");
        }
        if (!c.settled) {
            EXPECT_EQ(f.output.closed.size(), 4u);
            EXPECT_EQ(f.table.SeatedCount(), 0);
            EXPECT_EQ(f.table.CurrentPhase(), Phase::Waiting);
            EXPECT_FALSE(f.table.NextEvent()) << "nothing left to run at an empty table";
        }
    }
}

// A store on its own thread answers later: meanwhile the hand is over but not settled (no
// command 9, no turn, nothing to play), a seat that leaves or whose grace runs out leaves only
// once the result is out, and a second try follows a failed one. A table ended meanwhile (the
// server stopping) ignores the late answer.
TEST(Table, TheSettlementWaitsForAStoreThatAnswersLater)
{
    TableFixture f;
    f.output.answerLater = true;
    f.SeatEveryone();
    f.StartHand();
    f.BidToLandlord();
    f.PlayOut();
    ASSERT_EQ(f.table.CurrentPhase(), Phase::Storing);
    ASSERT_EQ(f.output.asked.size(), 1u);
    EXPECT_TRUE(f.table.HandInProgress());
    EXPECT_EQ(f.table.CurrentSeat(), -1);
    const std::uint64_t hand = f.output.asked[0].handNumber;

    f.output.Clear();
    const std::uint64_t refusedBefore = f.table.Stats().refused;
    for (int seat = 0; seat < kSeatCount; ++seat)
        f.Send(seat, wire::PlayOrPassBuilder().Seat(SeatBitOf(seat)).Pass().Build());
    EXPECT_EQ(f.table.Stats().refused, refusedBefore + kSeatCount);
    f.Send(1, wire::ContinueOrLeaveBuilder().Seat(SeatBitOf(1)).Choice(wire::ContinueChoice::Leave).Build());
    f.table.Disconnected(2, f.now);
    ASSERT_TRUE(f.table.NextEvent());
    f.now = *f.table.NextEvent() + 1; // the grace of seat 2 runs out
    f.table.Advance(f.now);
    EXPECT_FALSE(f.table.NextEvent()) << "nothing to run while the store works";
    EXPECT_TRUE(f.output.sent.empty()) << "nobody hears of the hand or of the leavers yet";
    EXPECT_EQ(f.table.SeatedCount(), kSeatCount);

    f.table.HandStored(hand + 1, true, f.now); // not this hand's answer
    f.table.HandStored(hand, false, f.now);
    EXPECT_EQ(f.output.asked.size(), 2u) << "asked a second time";
    EXPECT_TRUE(f.output.sent.empty());
    f.table.HandStored(hand, true, f.now);
    EXPECT_EQ(f.table.Stats().hands, 1u);
    EXPECT_EQ(f.output.To(0, Command::Settlement).size(), 4u);
    EXPECT_EQ(f.output.To(3, Command::Settlement).size(), 4u);
    // Then the two leave between hands: command 21 for each, after the settlement.
    EXPECT_EQ(f.output.To(0, Command::ContinueOrLeave).size(), 0u) << "no hand abandoned";
    const auto left = f.output.To(0, Command::PlayerLeft);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(wire::PlayerLeftView(left[0]).Account(), "p1");
    EXPECT_EQ(wire::PlayerLeftView(left[1]).Account(), "p2");
    EXPECT_FALSE(f.table.IsOccupied(1));
    EXPECT_FALSE(f.table.IsOccupied(2));
    EXPECT_EQ(f.table.CurrentPhase(), Phase::Waiting);

    // Ended while the store works: the late answer changes nothing.
    TableFixture g;
    g.output.answerLater = true;
    g.SeatEveryone();
    g.StartHand();
    g.BidToLandlord();
    g.PlayOut();
    ASSERT_EQ(g.table.CurrentPhase(), Phase::Storing);
    g.table.End("服务器关闭，牌桌结束。");
    g.output.Clear();
    g.table.HandStored(g.output.asked.at(0).handNumber, true, g.now);
    EXPECT_TRUE(g.output.sent.empty());
    EXPECT_EQ(g.table.Stats().hands, 0u);
}

// A forged answer changes nothing: same turn, same hand, nothing sent.
TEST(Table, ForgedPlaysAreRefusedWithoutChangingTheGame)
{
    TableFixture f;
    f.SeatEveryone();
    f.StartHand();
    const int landlord = f.BidToLandlord();
    const auto hand = std::vector<rules::CardCode>(f.table.Hand(landlord).begin(), f.table.Hand(landlord).end());
    const auto other = f.table.Hand(NextSeat(landlord));
    const std::uint8_t own = static_cast<std::uint8_t>(rules::CardId(hand.back()));
    const std::uint8_t notHeld = static_cast<std::uint8_t>(rules::CardId(other.back()));
    const std::uint8_t lowest[] = {own};
    const std::uint8_t foreign[] = {notHeld};
    const std::uint8_t twice[] = {own, own};
    const std::uint8_t badId[] = {200};

    const struct {
        const char* name;
        int seat;
        wire::Packet packet;
    } cases[] = {
        {"out of turn", NextSeat(landlord),
            wire::PlayOrPassBuilder().Seat(SeatBitOf(NextSeat(landlord))).Play(1, foreign).Build()},
        {"seat byte of another seat", landlord,
            wire::PlayOrPassBuilder().Seat(SeatBitOf(NextSeat(landlord))).Play(1, lowest).Build()},
        {"card not held", landlord, wire::PlayOrPassBuilder().Seat(SeatBitOf(landlord)).Play(1, foreign).Build()},
        {"no such card", landlord, wire::PlayOrPassBuilder().Seat(SeatBitOf(landlord)).Play(1, badId).Build()},
        {"one card twice as a pair", landlord,
            wire::PlayOrPassBuilder().Seat(SeatBitOf(landlord)).Play(2, twice).Build()},
        {"wrong claimed type", landlord, wire::PlayOrPassBuilder().Seat(SeatBitOf(landlord)).Play(2, lowest).Build()},
        {"pass on a lead", landlord, wire::PlayOrPassBuilder().Seat(SeatBitOf(landlord)).Pass().Build()},
        {"bid during the play", landlord, wire::BidBuilder().Seat(SeatBitOf(landlord)).Bid(30).Build()},
        {"login at the table", landlord, wire::LoginBuilder().AccountName("x").Build()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.output.Clear();
        const auto refusedBefore = f.table.Stats().refused;
        f.Send(c.seat, c.packet);
        EXPECT_EQ(f.table.Stats().refused, refusedBefore + 1);
        EXPECT_TRUE(f.output.sent.empty());
        EXPECT_EQ(f.table.CurrentSeat(), landlord);
        EXPECT_TRUE(std::equal(hand.begin(), hand.end(), f.table.Hand(landlord).begin(), f.table.Hand(landlord).end()));
    }

    // A play that does not beat: the landlord leads his highest single, the next tries his
    // lowest single.
    const std::uint8_t top[] = {static_cast<std::uint8_t>(rules::CardId(hand.front()))};
    f.Send(landlord, wire::PlayOrPassBuilder().Seat(SeatBitOf(landlord)).Play(1, top).Build());
    const int next = NextSeat(landlord);
    ASSERT_EQ(f.table.CurrentSeat(), next);
    const std::uint8_t low[] = {static_cast<std::uint8_t>(rules::CardId(f.table.Hand(next).back()))};
    f.output.Clear();
    f.Send(next, wire::PlayOrPassBuilder().Seat(SeatBitOf(next)).Play(1, low).Build());
    EXPECT_TRUE(f.output.sent.empty());
    EXPECT_EQ(f.table.CurrentSeat(), next);
    EXPECT_EQ(f.table.Hand(next).size(), 25u);
}

TEST(Table, TurnLimitsAnswerForSilentPlayers)
{
    TableConfig config = TableFixture::Config();
    TableFixture f(7, config);
    f.SeatEveryone();
    f.StartHand();
    // Nobody bids: four limits, then a new deal. The first bid of a deal waits out the
    // client's deal animation too; the others start at once.
    for (int i = 0; i < kSeatCount; ++i) {
        const int bidder = f.table.CurrentSeat();
        f.now += config.bidLimitMs + (i == 0 ? config.dealMs : 0) - 1;
        f.table.Advance(f.now);
        EXPECT_EQ(f.table.CurrentSeat(), bidder) << "bid " << i << ": not before the limit";
        f.now += 1;
        f.table.Advance(f.now);
        if (i < kSeatCount - 1) {
            EXPECT_EQ(f.table.CurrentSeat(), NextSeat(bidder)) << "bid " << i;
        }
    }
    EXPECT_EQ(f.table.Stats().redeals, 1u);
    EXPECT_EQ(f.output.To(0, Command::Deal).size(), 2u);
    // The new deal's first bid waits for its animation again.
    {
        const int bidder = f.table.CurrentSeat();
        f.now += config.bidLimitMs + config.dealMs - 1;
        f.table.Advance(f.now);
        EXPECT_EQ(f.table.CurrentSeat(), bidder);
    }

    const int landlord = f.table.CurrentSeat();
    f.Send(landlord, wire::BidBuilder().Seat(SeatBitOf(landlord)).Bid(30).Build());
    f.now += config.showLimitMs - 1;
    f.table.Advance(f.now);
    EXPECT_EQ(f.table.CurrentPhase(), Phase::ShowChoice) << "not before the limit";
    f.now += 1;
    f.table.Advance(f.now);
    ASSERT_EQ(f.table.CurrentPhase(), Phase::Playing);
    EXPECT_EQ(f.output.To(0, Command::Deal).back().Byte(8), 8) << "not shown";

    // A silent lead plays the lowest card; a silent follower passes.
    const rules::CardCode lowest = f.table.Hand(landlord).back();
    f.now += config.playLimitMs;
    f.table.Advance(f.now);
    const wire::Packet leadPacket = f.output.To(0, Command::Play).back();
    const wire::PlayView lead(leadPacket);
    EXPECT_EQ(lead.CardCount(), 1);
    EXPECT_EQ(lead.Card(0), lowest);
    f.now += config.playLimitMs;
    f.table.Advance(f.now);
    EXPECT_TRUE(wire::PlayView(f.output.To(0, Command::Play).back()).IsPass());
    EXPECT_EQ(f.table.Stats().timeOuts, 4u + 1u + 2u);
}

TEST(Table, LeavingBetweenHandsAndDuringAHand)
{
    TableFixture f;
    f.SeatEveryone();
    f.output.Clear();
    f.Send(1, wire::ContinueOrLeaveBuilder().Seat(2).Choice(wire::ContinueChoice::Leave).Build());
    EXPECT_EQ(wire::PlayerLeftView(f.output.To(0, Command::PlayerLeft).at(0)).Account(), "p1");
    EXPECT_EQ(f.output.closed, (std::vector<int>{1}));
    EXPECT_FALSE(f.table.IsOccupied(1));

    f.table.Sit(1, Person(1), false, f.now);
    f.StartHand();
    f.output.Clear();
    f.Send(2, wire::ContinueOrLeaveBuilder().Seat(4).Choice(wire::ContinueChoice::Leave).Build());
    ASSERT_EQ(f.output.To(2, Command::ContinueOrLeave).size(), 0u) << "not to the leaver";
    const wire::Packet gonePacket = f.output.To(0, Command::ContinueOrLeave).at(0);
    const wire::PlayersGoneView gone(gonePacket);
    EXPECT_EQ(gone.Reason(), 1);
    EXPECT_EQ(gone.GoneMask(), 4);
    EXPECT_EQ(gone.Text(), "玩家2");
    // The others' clients close the table: every seat is let go, nothing is settled.
    EXPECT_EQ(f.output.closed.size(), 4u);
    EXPECT_EQ(f.table.SeatedCount(), 0);
    EXPECT_TRUE(f.output.commits.empty());
}

TEST(Table, ADroppedPlayerKeepsHisSeatForTheGraceOnly)
{
    TableConfig config = TableFixture::Config();
    TableFixture f(7, config);
    f.SeatEveryone();
    f.StartHand();
    f.table.Disconnected(3, f.now);
    EXPECT_TRUE(f.table.IsOccupied(3));
    f.now += config.reconnectGraceMs - 1;
    f.table.Advance(f.now);
    EXPECT_TRUE(f.table.IsOccupied(3)) << "the hand went on by the turn limits meanwhile";
    f.table.Reconnected(3);
    f.now += config.reconnectGraceMs;
    f.table.Advance(f.now);
    EXPECT_TRUE(f.table.IsOccupied(3));

    f.table.Disconnected(3, f.now);
    f.now += config.reconnectGraceMs;
    f.output.Clear();
    f.table.Advance(f.now);
    EXPECT_EQ(f.output.To(0, Command::ContinueOrLeave).size(), 1u);
    EXPECT_EQ(f.table.SeatedCount(), 0);
}

TEST(Table, ChatIsRelayedPrivatelyAndRateLimited)
{
    TableFixture f;
    f.SeatEveryone();
    f.output.Clear();
    // A forged sender seat is replaced by the real one; text over 100 characters is cut (the
    // name and "说道： " are 7 of them).
    f.Send(1, wire::ChatBuilder().Seat(8).Text("玩家1说道： " + std::string(150, 'a')).Build());
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const wire::Packet linePacket = f.output.To(seat, Command::Chat).at(0);
        const wire::ChatView line(linePacket);
        EXPECT_EQ(line.SenderSeat(), 2);
        EXPECT_EQ(line.Text(), "玩家1说道： " + std::string(93, 'a'));
    }
    f.output.Clear();
    f.Send(1, wire::ChatBuilder().Seat(2).Phrase(2, 3).Addressee(8).Text("悄悄话").Build());
    EXPECT_EQ(f.output.sent.size(), 2u);
    EXPECT_EQ(f.output.To(3, Command::Chat).size(), 1u);
    const wire::Packet minePacket = f.output.To(1, Command::Chat).at(0);
    const wire::ChatView mine(minePacket);
    EXPECT_EQ(mine.Addressee(), 8);
    EXPECT_EQ(mine.PhraseList(), 2);
    EXPECT_EQ(mine.ListMarker(), 97);

    f.output.Clear();
    for (int i = 0; i < 10; ++i)
        f.Send(0, wire::ChatBuilder().Seat(1).Text("玩家0说道： flood").Build());
    // Five lines make the burst; then a system line to the sender for each refused one.
    EXPECT_EQ(f.output.To(2, Command::Chat).size(), 5u);
    const wire::Packet warningPacket = f.output.To(0, Command::Chat).back();
    const wire::ChatView warning(warningPacket);
    EXPECT_TRUE(warning.IsSystemLine());
    f.now += TableConfig{}.chatWindowMs;
    f.output.Clear();
    f.Send(0, wire::ChatBuilder().Seat(1).Text("玩家0说道： again").Build());
    EXPECT_EQ(f.output.To(2, Command::Chat).size(), 1u);
}

TEST(Table, APublicLineMustCarryTheSendersOwnName)
{
    TableFixture f;
    f.SeatEveryone();
    f.output.Clear();
    const struct {
        const char* name;
        std::string text;
        bool relayed;
    } cases[] = {
        {"own name", "玩家1说道： 你好", true},
        {"another's name", "玩家2说道： 我认输", false},
        {"no name", "你好", false},
        {"own name without the said", "玩家1：你好", false},
        {"own name inside another's", "玩家12说道： x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.output.Clear();
        f.now += TableConfig{}.chatWindowMs;
        f.Send(1, wire::ChatBuilder().Seat(2).Text(c.text).Build());
        EXPECT_EQ(f.output.To(3, Command::Chat).size(), c.relayed ? 1u : 0u);
        const bool logged
            = std::find(f.output.logs.begin(), f.output.logs.end(), "chat line not under the sender's own name")
            != f.output.logs.end();
        EXPECT_EQ(logged, !c.relayed);
    }
    // A private line carries no name: the clients put them in.
    f.output.Clear();
    f.Send(1, wire::ChatBuilder().Seat(2).Addressee(8).Text("悄悄话").Build());
    EXPECT_EQ(f.output.To(3, Command::Chat).size(), 1u);
}

// One person at seat 0 and three computer players, with the shipped phrases.
struct BotChatFixture : TableFixture {
    explicit BotChatFixture(bool chat = true)
        : TableFixture(7, Chatty(chat))
    {
        table.Sit(0, Person(0), false, now);
        table.SeatComputerPlayers(now);
        output.Clear();
    }
    static TableConfig Chatty(bool chat)
    {
        TableConfig c = Config();
        c.bots = 3;
        c.botChat = chat;
        c.botChatGapMs = 0;
        c.botPhrases = std::make_shared<const PhraseLists>(ReadPhraseFile(QFPY_SHIPPED_CHAT_INI));
        return c;
    }
    // The computer players' lines the person got.
    std::vector<wire::Packet> BotLines() const
    {
        std::vector<wire::Packet> lines;
        for (const wire::Packet& p : output.To(0, Command::Chat))
            if (wire::ChatView(p).SenderSeat() != 0 && wire::ChatView(p).SenderSeat() != 1)
                lines.push_back(p);
        return lines;
    }
};

// The viewer sees every seat turned so that he sits at the bottom: a computer player's name must
// not name a direction. Each one is distinct, round-trips through GBK and fits the nickname field
// (bytes 16-47 of command 20, with room for its ending zero).
TEST(Table, ComputerPlayersNamesPointNowhereAndFitTheWire)
{
    BotChatFixture f(false);
    std::set<std::string> names;
    for (int seat = 1; seat < 4; ++seat) {
        const std::string& name = f.table.Player(seat).nickname;
        ASSERT_TRUE(f.table.IsBot(seat));
        EXPECT_FALSE(name.empty());
        for (const char* compass : {"东", "南", "西", "北"})
            EXPECT_EQ(name.find(compass), std::string::npos) << name;
        const std::vector<std::uint8_t> gbk = wire::Utf8ToGbk(name);
        EXPECT_LT(gbk.size(), 32u) << name;
        EXPECT_EQ(wire::GbkToUtf8(gbk), name);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 3u);
}

// Pace: the clients show the deal for about dealMs before anyone can bid, so a computer player's
// first bid waits for that and then thinks like every later decision, botThinkMs (a second by
// default), so that a person sees each bid and play.
TEST(Table, ComputerPlayersWaitForTheDealThenThinkASecondADecision)
{
    BotChatFixture f(false);
    const TableConfig config = BotChatFixture::Chatty(false);
    EXPECT_EQ(config.botThinkMs, 1000);
    f.now += config.startLimitMs;
    f.table.Advance(f.now);
    ASSERT_EQ(f.table.CurrentPhase(), Phase::Bidding);
    ASSERT_TRUE(f.table.IsBot(f.table.CurrentSeat())) << "this seed's first bidder is a computer player";
    // Nothing a computer player does goes out before its time; then it acts at once.
    const auto decidesAfter = [&f](std::int64_t wait, const char* what) {
        f.output.Clear();
        const std::int64_t from = f.now;
        f.now = from + wait - 1;
        f.table.Advance(f.now);
        EXPECT_TRUE(f.output.sent.empty()) << what << ": a decision before " << wait << " ms";
        f.now = from + wait;
        f.table.Advance(f.now);
        EXPECT_FALSE(f.output.sent.empty()) << what << ": no decision at " << wait << " ms";
    };
    decidesAfter(config.dealMs + config.botThinkMs, "the first bid");
    for (int turn = 0; turn < 6 && f.table.CurrentPhase() != Phase::Waiting; ++turn) {
        const int seat = f.table.CurrentSeat();
        if (f.table.IsBot(seat)) {
            decidesAfter(config.botThinkMs, "a later decision");
        } else if (f.table.CurrentPhase() == Phase::Bidding) {
            f.Send(seat, wire::BidBuilder().Seat(SeatBitOf(seat)).Bid(0).Build());
        } else {
            break;
        }
    }
}

TEST(Table, ComputerPlayersGreetAndHurryByListAndNumber)
{
    BotChatFixture f;
    f.now += TableConfig{}.startLimitMs;
    f.table.Advance(f.now);
    ASSERT_EQ(f.table.CurrentPhase(), Phase::Bidding);
    auto lines = f.BotLines();
    ASSERT_EQ(lines.size(), 1u);
    const wire::ChatView greeting(lines[0]);
    const int speaker = rules::SeatIndex(greeting.SenderSeat());
    EXPECT_TRUE(f.table.IsBot(speaker));
    EXPECT_EQ(greeting.PhraseList(), 1);
    EXPECT_EQ(greeting.PhraseItem(), 1);
    EXPECT_EQ(greeting.Addressee(), 0);
    const PhraseLists shipped = ReadPhraseFile(QFPY_SHIPPED_CHAT_INI);
    EXPECT_EQ(greeting.Text(), f.table.Player(speaker).nickname + "说道： " + shipped[0][0]);

    // The person lets the table answer for him: a computer player hurries him.
    f.output.Clear();
    for (int i = 0; i < 8 && f.BotLines().empty(); ++i) {
        if (f.table.CurrentSeat() == 0) {
            f.now += TableConfig{}.bidLimitMs;
        } else {
            f.now += 2000;
        }
        f.table.Advance(f.now);
    }
    lines = f.BotLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(wire::ChatView(lines[0]).PhraseItem(), 2);
    EXPECT_EQ(wire::ChatView(lines[0]).Text().substr(wire::ChatView(lines[0]).Text().find("说道： ")),
        "说道： " + shipped[0][1]);
}

TEST(Table, ComputerPlayersStaySilentWhenChatIsOff)
{
    BotChatFixture f(false);
    for (int i = 0; i < 60; ++i) {
        f.now += 20000;
        f.table.Advance(f.now);
    }
    EXPECT_GE(f.table.Stats().timeOuts, 1u);
    EXPECT_TRUE(f.BotLines().empty());
}

TEST(Table, PeopleOutOfCoinsLeaveBeforeTheNextHand)
{
    TableFixture f;
    f.SeatEveryone(1);
    f.StartHand();
    f.BidToLandlord();
    f.PlayOut();
    // Every loser paid his last coin.
    const wire::Packet gonePacket = f.output.To(0, Command::ContinueOrLeave).at(0);
    const wire::PlayersGoneView gone(gonePacket);
    EXPECT_EQ(gone.Reason(), 3);
    EXPECT_NE(gone.GoneMask(), 0);
    EXPECT_EQ(f.table.SeatedCount(), 0);
}

TEST(Table, ComputerPlayersFillTheTableAndPlay)
{
    TableConfig config = TableFixture::Config();
    config.bots = 3;
    TableFixture f(3, config);
    f.table.Sit(0, Person(0), false, f.now);
    for (int i = 0; i < 3; ++i) {
        f.now += config.botDelayMs;
        f.table.Advance(f.now);
    }
    EXPECT_EQ(f.table.SeatedCount(), 4);
    for (const auto& profile : f.output.To(0, Command::SeatAndProfile)) {
        const wire::SeatAndProfileView view(profile);
        const bool person = view.Account() == "p0";
        EXPECT_EQ(view.IsReady(), !person) << "computer players are ready at once";
        EXPECT_EQ(view.Title(), person ? "玩家" : "电脑");
    }
    f.Send(0, wire::ContinueOrLeaveBuilder().Seat(1).Choice(wire::ContinueChoice::Continue).Build());
    // The person never answers: the limits and the computer players finish the hand.
    for (int i = 0; i < 50000 && f.output.commits.empty(); ++i) {
        f.now += 100;
        f.table.Advance(f.now);
    }
    ASSERT_EQ(f.output.commits.size(), 1u);
    EXPECT_EQ(f.table.Stats().violations, 0u);
    // The person's connection drops right after the settlement: his seat waits (the result may
    // not have reached him) until the next hand would start; then he leaves, and the computer
    // players go with him.
    f.table.Disconnected(0, f.now);
    EXPECT_EQ(f.table.SeatedCount(), 4);
    f.now += config.readyLimitMs;
    f.table.Advance(f.now);
    EXPECT_EQ(f.table.SeatedCount(), 0);
}

// After a settlement the computer players get ready only after their delay, on the table's
// clock: a person's client keeps its result sheets until the others are ready.
TEST(Table, ComputerPlayersGetReadyOnlyAfterTheirDelay)
{
    TableConfig config = TableFixture::Config();
    config.bots = 3;
    config.botReadyMs = 3000;
    TableFixture f(3, config);
    f.table.Sit(0, Person(0), false, f.now);
    f.table.SeatComputerPlayers(f.now);
    f.Send(0, wire::ContinueOrLeaveBuilder().Seat(1).Choice(wire::ContinueChoice::Continue).Build());
    ASSERT_EQ(f.table.CurrentPhase(), Phase::Bidding) << "seated computer players are ready at once";
    // The person never answers: the limits and the computer players finish the hand.
    while (f.output.commits.empty()) {
        const auto next = f.table.NextEvent();
        ASSERT_TRUE(next);
        f.now = *next;
        f.table.Advance(f.now);
    }
    const std::int64_t settled = f.now;
    ASSERT_EQ(f.table.CurrentPhase(), Phase::Waiting);
    f.output.Clear();
    // The person continues at once; the hand waits for the computer players.
    f.Send(0, wire::ContinueOrLeaveBuilder().Seat(1).Choice(wire::ContinueChoice::Continue).Build());
    EXPECT_EQ(f.table.NextEvent(), settled + config.botReadyMs);
    f.now = settled + config.botReadyMs - 1;
    f.table.Advance(f.now);
    for (int seat = 1; seat < kSeatCount; ++seat)
        EXPECT_FALSE(f.table.IsReady(seat));
    EXPECT_EQ(f.output.To(0, Command::Ready).size(), 1u) << "only the person's own";
    EXPECT_EQ(f.table.CurrentPhase(), Phase::Waiting);

    f.now += 1;
    f.table.Advance(f.now);
    EXPECT_EQ(f.output.To(0, Command::Ready).size(), 4u);
    EXPECT_EQ(f.table.CurrentPhase(), Phase::Bidding) << "all four ready: the next hand starts";
}

// A person ready before the computer players sit down: the hand starts as the last one sits,
// not at the start limit; one who is not ready waits for the limit.
TEST(Table, AHandStartsWhenTheTableFillsWithEveryoneReady)
{
    TableConfig config = TableFixture::Config();
    config.bots = 3;
    for (const bool ready : {true, false}) {
        TableFixture f(3, config);
        f.table.Sit(0, Person(0), false, f.now);
        if (ready)
            f.Send(0, wire::ContinueOrLeaveBuilder().Seat(1).Choice(wire::ContinueChoice::Continue).Build());
        for (int i = 0; i < 3; ++i) {
            f.now += config.botDelayMs;
            f.table.Advance(f.now);
        }
        ASSERT_EQ(f.table.SeatedCount(), 4);
        EXPECT_EQ(f.table.CurrentPhase(), ready ? Phase::Bidding : Phase::Waiting) << "ready " << ready;
        if (!ready) {
            EXPECT_EQ(f.table.NextEvent(), f.now + config.startLimitMs);
            f.now += config.startLimitMs;
            f.table.Advance(f.now);
            EXPECT_EQ(f.table.CurrentPhase(), Phase::Bidding);
        }
    }
}

TEST(Scoring, BombsAndSettlement)
{
    BombLedger bombs;
    bombs.Add(0, rules::PlayType::Bomb4, 20); // scores nothing
    bombs.Add(0, rules::PlayType::Bomb5, 20);
    bombs.Add(1, rules::PlayType::JokerBomb, 20);
    EXPECT_EQ(bombs.points, (std::array<std::int64_t, 4>{60 - 160, -20 + 480, -20 - 160, -20 - 160}));
    EXPECT_FALSE(bombs.capReached);
    BombLedger capped;
    for (int i = 0; i < 9; ++i)
        capped.Add(2, rules::PlayType::Bomb5, 10);
    EXPECT_TRUE(capped.capReached);
    EXPECT_EQ(capped.points[2], 8 * 30);

    SettlementInput in;
    in.landlord = 1;
    in.landlordWon = false;
    in.bid = 20;
    in.roomValue = 5;
    in.shown = true;
    in.coins = {1000, 50, 1000, 1000};
    const auto r = SettleHand(in);
    // Stake 100: the landlord loses 300 x 2, each farmer wins 100 x 2, less 3 % tax.
    EXPECT_EQ(r[1].total, -600);
    EXPECT_EQ(r[1].result, wire::HandResult::Lost);
    EXPECT_EQ(r[1].finalTotal, 50u) << "no one pays more coins than he has";
    EXPECT_EQ(r[1].coinsAfter, 0);
    EXPECT_EQ(r[0].total, 200);
    EXPECT_EQ(r[0].finalTotal, 194u);
    EXPECT_EQ(r[0].coinsAfter, 1194);
    EXPECT_TRUE(r[0].sideWon);
    EXPECT_FALSE(r[1].sideWon);
}

TEST(Simulation, TwoThousandHandsFindNoRuleViolation)
{
    const SimulationSummary s = Simulate(2000, 1);
    EXPECT_EQ(s.hands, 2000u);
    EXPECT_EQ(s.violations, 0u);
    EXPECT_GT(s.LandlordWinRate(), 0.0);
    EXPECT_LT(s.LandlordWinRate(), 1.0);
    // The same seed plays the same hands.
    const SimulationSummary again = Simulate(200, 1);
    const SimulationSummary same = Simulate(200, 1);
    EXPECT_EQ(again.landlordWins, same.landlordWins);
    EXPECT_EQ(again.bombs, same.bombs);
}

} // namespace
} // namespace qfpy::server::testing
