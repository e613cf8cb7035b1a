/*
 * Builds client and server packets with the fluent builders and reads them back through the
 * matching views, checking both which bytes the builders touch and what the views report. Most
 * cases compare a packet's non-zero bytes as an offset-to-value map, so a missing field and a
 * stray write both fail the same comparison. Other cases poke raw bytes with SetByte and check how
 * a view copes with counts and choices it did not build. The builder's setters are chained and
 * each ends in Build, which returns the finished Packet.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "wire/views.h"

namespace qfpy::wire {
namespace {

using Bytes = std::map<std::size_t, std::uint8_t>;

// Every non-zero byte of a packet by offset: a builder that writes a stray byte shows up here.
Bytes NonZero(const Packet& packet)
{
    // Ordered map keyed by offset, so two packets compare equal only when they hold the same set
    // of non-zero bytes.
    Bytes bytes;
    // Every one of kPacketSize bytes is scanned; a field written as zero cannot be told from an
    // unwritten one, so zero-valued choices such as Leave show no byte of their own.
    for (std::size_t i = 0; i < kPacketSize; ++i)
        if (packet.Bytes()[i] != 0)
            bytes[i] = packet.Bytes()[i];
    return bytes;
}

// In each expected map, offset 3 holds the command byte (bid 3, show 5, play 7, continue 16) and
// offset 6 the seat; a play adds 2 at byte 15, the count at 17, the type code at 18 and the ids
// from 20 on.
TEST(Views, ClientPacketsCarryExactlyTheirFields)
{
    const std::uint8_t ids[] = {7, 42, 100};
    const struct {
        const char* name;
        Packet packet;
        Bytes want;
    } cases[] = {
        {"bid", BidBuilder().Seat(4).Bid(20).Build(), {{3, 3}, {6, 4}, {8, 20}}},
        {"show hand by button", ShowChoiceBuilder().Seat(2).Choice(ShowChoice::Show).Build(),
            {{3, 5}, {6, 2}, {15, 1}}},
        {"show choice timed out", ShowChoiceBuilder().Seat(2).TimedOut().Build(), {{3, 5}, {6, 2}, {8, 2}}},
        {"pass", PlayOrPassBuilder().Seat(8).Pass().Build(), {{3, 7}, {6, 8}, {15, 1}}},
        {"play", PlayOrPassBuilder().Seat(1).Play(3, ids).Build(),
            {{3, 7}, {6, 1}, {15, 2}, {17, 3}, {18, 3}, {20, 7}, {21, 42}, {22, 100}}},
        {"continue", ContinueOrLeaveBuilder().Seat(2).Choice(ContinueChoice::Continue).Build(),
            {{3, 16}, {6, 2}, {15, 1}}},
        {"leave", ContinueOrLeaveBuilder().Seat(2).Choice(ContinueChoice::Leave).Build(), {{3, 16}, {6, 2}}},
        {"keep-alive", KeepAliveBuilder().Seat(4).Build(), {{3, 24}, {6, 4}}},
        {"login", LoginBuilder().AccountName("ab").LoginKey("K").Build(), {{3, 18}, {16, 'a'}, {17, 'b'}, {32, 'K'}}},
        {"reconnect", LoginBuilder().AccountName("a").Reconnect(0x0201).Build(),
            {{3, 28}, {16, 'a'}, {260, 1}, {261, 2}}},
        {"phrase of list 2 to seat 8", ChatBuilder().Seat(1).Phrase(2, 5).Addressee(8).Text("x").Build(),
            {{3, 19}, {6, 1}, {9, 2}, {10, 5}, {11, 8}, {13, 97}, {16, 'x'}}},
    };
    // SCOPED_TRACE tags any failure inside the loop with the case name, so one broken builder is
    // named among the eleven.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NonZero(c.packet), c.want);
    }
}

TEST(Views, ClientPacketsReadBackByName)
{
    const std::uint8_t ids[] = {7, 42, 100};
    const Packet play = PlayOrPassBuilder().Seat(1).Play(3, ids).Build();
    const PlayOrPassView view(play);
    EXPECT_TRUE(view.IsPlay());
    EXPECT_EQ(view.Seat(), 1);
    EXPECT_EQ(view.PlayTypeCode(), 3);
    EXPECT_EQ(std::vector<std::uint8_t>(view.CardIds().begin(), view.CardIds().end()),
        (std::vector<std::uint8_t>{7, 42, 100}));

    const Packet chat = ChatBuilder().Seat(2).Addressee(4).Text("你好 all").Build();
    const ChatView line(chat);
    EXPECT_EQ(line.Text(), "你好 all");
    EXPECT_EQ(line.Addressee(), 4);
    EXPECT_FALSE(line.IsSystemLine());

    // The key fills its 228 bytes exactly; nothing spills into the token.
    const std::string key(field::kLoginKeyWidth + 5, 'k');
    // The 17-character account name is cut to 16 characters on read-back, and the over-long key is
    // cut to the key width, leaving the session token zero.
    const Packet login = LoginBuilder().AccountName("player_0123456789").LoginKey(key).Build();
    const LoginView credentials(login);
    EXPECT_EQ(credentials.AccountName(), "player_012345678");
    EXPECT_EQ(credentials.LoginKey(), key.substr(0, field::kLoginKeyWidth));
    EXPECT_EQ(credentials.SessionToken(), 0);
    EXPECT_FALSE(credentials.IsReconnect());
}

// Byte 15 holds the button (1 show, 2 no show) and byte 8 value 2 marks a time-out; both zero or
// button 3 is not well formed and never shows the hand.
TEST(Views, ShowChoiceAcceptsTheButtonsAndTheTimeOutForm)
{
    const struct {
        std::uint8_t byte8, byte15;
        bool wellFormed, shown;
    } cases[] = {
        {0, 1, true, true}, {0, 2, true, false}, {2, 0, true, false}, // time-out
        {0, 0, false, false}, // nothing chosen
        {0, 3, false, false}, {2, 1, true, true}, // a button wins over a stray byte 8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.byte8) << "/" << int(c.byte15));
        Packet p(Command::ShowHand);
        p.SetByte(8, c.byte8);
        p.SetByte(15, c.byte15);
        EXPECT_EQ(ShowChoiceView(p).IsWellFormed(), c.wellFormed);
        EXPECT_EQ(ShowChoiceView(p).WantsHandShown(), c.shown);
    }
}

// A card is a 32-bit value read little-endian, so 0x05000E01 stored at 20 puts 0x0E at byte 21 of
// the play packet.
TEST(Views, ServerGamePacketsPutCardsWhereTheClientReadsThem)
{
    const std::uint32_t cards[] = {0x05000E01u, 0x30000302u};

    const Packet deal = DealBuilder().Seat(4).Kind(25).Cards(cards).Build();
    EXPECT_EQ(deal.ReadCard(16), cards[0]);
    EXPECT_EQ(deal.ReadCard(20), cards[1]);
    // CardCount follows the Kind value of 25, not the two cards written.
    EXPECT_EQ(DealView(deal).CardCount(), 25u);
    EXPECT_EQ(DealView(deal).Card(1), cards[1]);
    // A Deal packet with only byte 8 set carries no cards, and its view reports zero of them.
    Packet start(Command::Deal);
    start.SetByte(8, 3);
    EXPECT_EQ(DealView(start).CardCount(), 0u) << "a hand start without cards";

    const Packet play = PlayBuilder().Seat(2).NextSeat(4).TurnKind(TurnKind::Lead).Cards(10, cards).Build();
    EXPECT_EQ(NonZero(play).at(11), 4);
    EXPECT_EQ(play.Byte(15), 1);
    EXPECT_EQ(play.Byte(17), 2);
    EXPECT_EQ(play.Byte(18), 10);
    EXPECT_EQ(play.Byte(21), 0x0E) << "byte 21 is the rank of the first card";
    const CardList shown = PlayView(play).Cards();
    EXPECT_EQ(std::vector<std::uint32_t>(shown.Cards().begin(), shown.Cards().end()),
        (std::vector<std::uint32_t>{cards[0], cards[1]}));

    // The bidding packet puts the next bidder at 6, a 1 at 8, the standing bid at 12 and the
    // previous bidder at 13.
    const Packet bidding = BiddingBuilder().NextBidder(8).StandingBid(20).PreviousBidder(4).Build();
    EXPECT_EQ(NonZero(bidding), (Bytes{{3, 2}, {6, 8}, {8, 1}, {12, 20}, {13, 4}}));
    const Packet over = BiddingBuilder().Over().StandingBid(30).PreviousBidder(1).Build();
    EXPECT_TRUE(BiddingView(over).IsOver());
    EXPECT_EQ(BiddingView(over).PreviousBidder(), 1);
}

// The room value is the one big-endian field: 0x01020304 puts 1 at byte 8 and 4 at byte 11, while
// the totals stay little-endian, so byte 155 holds 1500 & 0xFF.
TEST(Views, SettlementFieldsAndTheBigEndianRoomValue)
{
    const std::uint32_t left[] = {0x01000F02u};
    const Packet p = SettlementBuilder()
                         .Seat(8)
                         .RoomValue(0x01020304u)
                         .Currency(kCurrencyCoins)
                         .Cards(left)
                         .Role(HandRole::Landlord)
                         .Result(HandResult::Won)
                         .TotalBeforeTax(1500)
                         .FinalTotal(1455)
                         .Level(7)
                         .ShowHandMultiplier(2)
                         .SideWon(true)
                         .BombCapReached(true)
                         .Build();
    EXPECT_EQ(p.Byte(8), 1);
    EXPECT_EQ(p.Byte(11), 4);
    EXPECT_EQ(p.Byte(16), 1);
    EXPECT_EQ(p.ReadCard(20), left[0]);
    EXPECT_EQ(p.Byte(153), 1);
    EXPECT_EQ(p.Byte(155), 1500 & 0xFF);
    EXPECT_EQ(p.Byte(176), 1);
    const SettlementView v(p);
    EXPECT_EQ(v.RoomValue(), 0x01020304u);
    EXPECT_EQ(v.Cards().count, 1u);
    EXPECT_TRUE(v.IsLandlord());
    EXPECT_EQ(v.Result(), 1);
    EXPECT_DOUBLE_EQ(v.TotalBeforeTax(), 1500);
    EXPECT_DOUBLE_EQ(v.FinalTotal(), 1455);
    EXPECT_EQ(v.Level(), 7);
    EXPECT_EQ(v.ShowHandMultiplier(), 2);
    EXPECT_TRUE(v.SideWon());
    EXPECT_TRUE(v.BombCapReached());
}

// The login answer, the players-gone notice, the seat profile and the shorter session packets each
// round-trip through their builder and view.
TEST(Views, SessionPacketsOfTheServer)
{
    const Packet answer
        = LoginAnswerBuilder().TurnSeconds(20).Result(LoginResult::Accepted).PageAddress("http://a/").Build();
    EXPECT_EQ(answer.Byte(11), 20);
    EXPECT_TRUE(LoginAnswerView(answer).IsAccepted());
    EXPECT_EQ(LoginAnswerView(answer).PageAddress(), "http://a/");

    const Packet gone = PlayersGoneBuilder().GoneMask(2).Reason(GoneReason::LeftDuringHand).Text("老王").Build();
    // With seats as bits 1, 2, 4 and 8, a gone mask of 2 leaves 1 + 4 + 8 = 13 in byte 6.
    EXPECT_EQ(gone.Byte(6), 13) << "byte 6 names the seats still there";
    EXPECT_EQ(PlayersGoneView(gone).GoneMask(), 2);
    EXPECT_EQ(PlayersGoneView(gone).Text(), "老王");

    const Packet profile = SeatAndProfileBuilder()
                               .Seat(4)
                               .Nickname("青枫")
                               .Avatar("w3")
                               .Sex(1)
                               .Location("杭州")
                               .Score(11)
                               .Credit(12)
                               .Coins(30000)
                               .Level("第二级")
                               .Logins(5)
                               .Disconnects(-1)
                               .Wins(3)
                               .Losses(2)
                               .Account("p1")
                               .Title("新手")
                               .Ready(true)
                               .VoiceSet("27")
                               .Voice("10")
                               .SeatId(0x1004)
                               .Build();
    const SeatAndProfileView v(profile);
    EXPECT_EQ(v.Seat(), 4);
    EXPECT_EQ(v.Nickname(), "青枫");
    EXPECT_EQ(v.Avatar(), "w3");
    EXPECT_EQ(v.Location(), "杭州");
    EXPECT_DOUBLE_EQ(v.Coins(), 30000);
    EXPECT_EQ(v.Level(), "第二级");
    EXPECT_EQ(v.Disconnects(), -1);
    EXPECT_EQ(v.Account(), "p1");
    EXPECT_EQ(v.Title(), "新手");
    EXPECT_TRUE(v.IsReady());
    EXPECT_EQ(v.Voice(), "10");
    EXPECT_EQ(v.SeatIdBit(), 4);
    EXPECT_EQ(profile.Byte(208), 1);
    // The account text sits at offset 168 in a 16-byte field.
    EXPECT_EQ(profile.ReadText(168, 16), "p1");

    const Packet ready = ReadyBuilder().Ready(true).Account("p2").Build();
    EXPECT_EQ(NonZero(ready), (Bytes{{3, 23}, {15, 1}, {16, 'p'}, {17, '2'}}));
    EXPECT_EQ(PlayerLeftView(PlayerLeftBuilder().Account("p3").Build()).Account(), "p3");
    // A 300-character notice is cut to the 200 bytes from 16 to 215, and byte 216 stays zero.
    const Packet notice = TableNoticeBuilder().Text(std::string(300, 'n')).Build();
    EXPECT_EQ(TableNoticeView(notice).Text().size(), 200u) << "16-215";
    EXPECT_EQ(notice.Byte(216), 0);
    EXPECT_TRUE(ReconnectAnswerView(ReconnectAnswerBuilder().Accepted(true).Build()).IsAccepted());
}

// Counts taken from the wire never let a view read past the packet, and builders refuse more than
// kMaxCards cards.
TEST(Views, CountsFromTheWireAreBounded)
{
    Packet play(Command::Play);
    // A card count of 200 is flagged as invalid, and Cards() clamps it to kMaxCards.
    play.SetByte(17, 200);
    EXPECT_FALSE(PlayView(play).HasValidCardCount());
    EXPECT_EQ(PlayView(play).Cards().count, kMaxCards);
    EXPECT_THROW(PlayView(play).Card(63), FieldOutOfRange);

    Packet own(Command::PlayOrPass);
    own.SetByte(17, 255);
    // Ids start at offset 20 and stop at the token at 260, so a count of 255 yields 260 - 20 = 240
    // ids.
    EXPECT_EQ(PlayOrPassView(own).CardIds().size(), 240u) << "ids stop at the token";

    // One card over kMaxCards makes each card-taking builder throw FieldOutOfRange, rather than
    // the count being clamped as on the reading side.
    const std::vector<std::uint32_t> tooMany(kMaxCards + 1, 0x0301u);
    EXPECT_THROW(DealBuilder().Cards(tooMany), FieldOutOfRange);
    EXPECT_THROW(PlayBuilder().Cards(1, tooMany), FieldOutOfRange);
    EXPECT_THROW(SettlementBuilder().Cards(tooMany), FieldOutOfRange);
}

} // namespace
} // namespace qfpy::wire
