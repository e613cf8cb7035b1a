// The end of a hand: the four command-9 packets, the result sheets line by line, coins, levels
// and the records window, the end-of-hand effect, and the ready countdown and the continue
// button with their single command 16.

#include <string>
#include <vector>

#include "hand/settlement.h"
#include "settlement_fixture.h"

namespace qfpy::hand::testing {
namespace {

using state::CountdownKind;
using wire::HandResult;
using wire::HandRole;
using wire::TurnKind;
using Lines = std::vector<std::string>;

constexpr int kReadyExpiryMs = (kReadySeconds + 2) * 1000;

struct SettledHand : ::testing::Test, SettlementFixture {
    SettledHand()
    {
        // Position 1 a five-card bomb of aces; position 2 two of sevens (one line all the same).
        Deliver(PlayPacket(1, NextInTurn(1), TurnKind::Ordinary, 10, SameRank(rules::kRankAce, 5)));
        Deliver(PlayPacket(2, NextInTurn(2), TurnKind::Ordinary, 10, SameRank(7, 5)));
        Deliver(PlayPacket(2, NextInTurn(2), TurnKind::Ordinary, 10, SameRank(7, 5)));
    }
};

TEST_F(SettledHand, WritesEverySheetLineByLine)
{
    platform.sound.ClearCalls();
    Settle();

    // Bid 20 at room value 5: a unit of 100. Bomb points: position 1 +60 -40, position 2 -20
    // +120, the others -20 -40 (times the room value on the sheet).
    EXPECT_EQ(Sheet(0),
        (Lines{"房间条数：5金币", "", "五炸A  ：- 100", "五炸7  ：- 100", " ", "", "炮总得分：-300", "", " ",
            "本局得分 -100", "", "总分：- 300金币", "-----------", "", "", "", "总分：- 300金币"}));
    EXPECT_EQ(Sheet(1),
        (Lines{"房间条数：5金币", "", "五炸A  ：+300", "五炸7  ：- 100", " ", "8炸封顶", "", "炮总得分：100", "",
            "地主叫分20", "本局得分300", "", "总分：900金币", "-----------", "", "扣税3%", "", "总分：873金币"}));
    EXPECT_EQ(Sheet(2),
        (Lines{"房间条数：5金币", "", "五炸A  ：- 100", "五炸7  ：+300", " ", "", "炮总得分：500", "", " ",
            "本局得分 -100", "", "总分：- 300金币", "-----------", "", "", "", "总分：- 300金币"}));
    EXPECT_EQ(Sheet(4), (Lines{"总分：- 300金币"}));
    EXPECT_EQ(Sheet(5), (Lines{"最终分：873金币"}));

    // The records window, the table's labels and the remaining hands.
    EXPECT_EQ(client.hero.Num.Items(), (Lines{"           1"}));
    EXPECT_EQ(client.hero.Grade[0]->Items(), (Lines{"-300"}));
    EXPECT_EQ(client.hero.Grade[1]->Items(), (Lines{"873"}));
    EXPECT_EQ(client.hero.sunScore[0]->Caption(), "-300");
    EXPECT_EQ(client.hero.sunScore[1]->Caption(), "873");
    EXPECT_EQ(state.HandNumber, 1);
    EXPECT_EQ(main.Cash[0]->Caption(), "700金币");
    EXPECT_EQ(main.Cash[1]->Caption(), "873金币");
    EXPECT_EQ(main.Cash[3]->Caption(), "0金币"); // 0 coins less 300: never below nothing
    EXPECT_EQ(state.Profiles[1].wins, 1);
    EXPECT_EQ(state.Profiles[0].losses, 1);
    EXPECT_EQ(main.Level[0]->Caption(), "第三级");
    EXPECT_EQ(main.Level[1]->Caption(), "第四十级");
    EXPECT_EQ(state.PlayerRecords[1].count, 2);
    EXPECT_TRUE(Card(1, 0).Visible());
    EXPECT_TRUE(Card(1, 1).Visible());
    EXPECT_TRUE(client.score.form.Visible());

    // Between hands now, the ready countdown at 15 and the lost-hand effect.
    EXPECT_FALSE(state.HandInProgress);
    EXPECT_FALSE(main.AnNiuPressed[forms::kBarStart]);
    EXPECT_EQ(main.Sysmsg[0]->Items(), (Lines{"请点击【继续】按钮继续游戏！"}));
    EXPECT_EQ(main.Sysmsg[1]->Items(), (Lines{"游戏将在15秒内开始"}));
    EXPECT_TRUE(state.clock.On(CountdownKind::Ready));
    EXPECT_TRUE(main.Time_Img.Visible());
    EXPECT_EQ(main.Number.Caption(), "15");
    EXPECT_TRUE(LastSoundLoaded().ends_with("sys150.wav")) << LastSoundLoaded();

    // A second hand adds its row to the records.
    Settle();
    EXPECT_EQ(client.hero.Num.Items(), (Lines{"           1", "           2"}));
    EXPECT_EQ(client.hero.sunScore[1]->Caption(), "1746");
}

TEST_F(SettledHand, ThreePacketsClearTheSheetsAndShowNothing)
{
    for (int p = 0; p < 3; ++p) {
        client.score.State[0]->AddItem("old");
        main.Time_Img.SetVisible(true);
        Deliver(SettlementPacket(p));
        for (int list = 0; list < 8; ++list)
            EXPECT_TRUE(Sheet(list).empty()) << "packet " << p << " list " << list;
        EXPECT_FALSE(main.Time_Img.Visible());
        EXPECT_FALSE(state.clock.On(CountdownKind::Play));
        EXPECT_TRUE(state.SettlementShown);
    }
    EXPECT_EQ(client.hand.settlement.Buffered(), 3);
    EXPECT_EQ(state.HandNumber, 0);
    EXPECT_TRUE(client.hero.Num.Items().empty());
    EXPECT_FALSE(state.clock.On(CountdownKind::Ready));
    EXPECT_FALSE(client.score.form.Visible());

    Deliver(SettlementPacket(3));
    EXPECT_EQ(client.hand.settlement.Buffered(), 0);
    EXPECT_EQ(state.HandNumber, 1);
    for (int p = 0; p < 4; ++p)
        EXPECT_FALSE(Sheet(p).empty());
}

// A link lost during the settlement: the server sends all four sheets again after the
// reconnect, and the first had come before the loss. The sheets show once, at the fourth seat,
// and nothing is left over to end the next hand at its first sheet.
TEST_F(SettledHand, SheetsSentAgainAfterAReconnectCountEachSeatOnce)
{
    Deliver(SettlementPacket(0));
    for (int p = 0; p < 3; ++p) {
        Deliver(SettlementPacket(p));
        EXPECT_EQ(client.hand.settlement.Buffered(), p + 1);
        EXPECT_TRUE(state.HandInProgress) << "sheet " << p;
        EXPECT_FALSE(client.score.form.Visible());
    }
    Deliver(SettlementPacket(3));
    EXPECT_EQ(client.hand.settlement.Buffered(), 0);
    EXPECT_EQ(state.HandNumber, 1);
    EXPECT_FALSE(state.HandInProgress);
    for (int p = 0; p < 4; ++p)
        EXPECT_FALSE(Sheet(p).empty());
}

// Sheets of a hand whose settlement never completed do not count towards the next hand's.
TEST_F(SettledHand, ANewDealForgetsTheSheetsOfAnUnfinishedSettlement)
{
    Deliver(SettlementPacket(0));
    Deliver(SettlementPacket(1));
    Deliver(SettlementPacket(2));
    DealHand();
    EXPECT_EQ(client.hand.settlement.Buffered(), 0);
    EXPECT_TRUE(state.HandInProgress);
    Deliver(SettlementPacket(3));
    EXPECT_EQ(client.hand.settlement.Buffered(), 1);
    EXPECT_TRUE(state.HandInProgress);
    EXPECT_EQ(state.HandNumber, 0);
}

// The hand-score line and the sound by side and role, bid and result.
struct HandScoreCase {
    int bid;
    int position;
    std::string line;
    std::string sound;
};

class HandScoreLines : public ::testing::TestWithParam<HandScoreCase> { };

TEST_P(HandScoreLines, RunTheSignAndAmountTogether)
{
    const HandScoreCase& c = GetParam();
    SettlementFixture hand(c.bid);
    // The local player is the landlord in the cases where position 0 is asked about.
    if (c.position == 0) {
        std::swap(hand.outcomes[0], hand.outcomes[1]);
    }
    hand.platform.sound.ClearCalls();
    hand.Settle();
    const Lines& sheet = hand.Sheet(c.position);
    EXPECT_NE(std::find(sheet.begin(), sheet.end(), c.line), sheet.end()) << c.line;
    EXPECT_TRUE(hand.LastSoundLoaded().ends_with(c.sound)) << hand.LastSoundLoaded();
}

INSTANTIATE_TEST_SUITE_P(Settlement, HandScoreLines,
    ::testing::Values(HandScoreCase{20, 2, "本局得分 -100", "sys150.wav"}, // a farmer whose side lost
        HandScoreCase{30, 1, "本局得分450", "sys150.wav"}, // the landlord whose side won
        HandScoreCase{30, 0, "本局得分450", "sys121.wav"})); // the local player won

TEST_F(SettledHand, ADrawChangesNoCoinsAndShowsADraw)
{
    outcomes[0] = {HandRole::Farmer, HandResult::Draw, false, 0, 0, 3};
    Settle();
    const Lines& sheet = Sheet(0);
    EXPECT_EQ(Lines(sheet.end() - 6, sheet.end()), (Lines{"平局", "-----------", "", "", "", "总分： 0金币"}));
    EXPECT_EQ(Sheet(4), (Lines{"总分： 0金币"}));
    EXPECT_EQ(client.hero.Grade[0]->Items(), (Lines{"0"}));
    EXPECT_EQ(main.Cash[0]->Caption(), "1000金币");
    EXPECT_EQ(state.Profiles[0].wins, 0);
    EXPECT_EQ(state.Profiles[0].losses, 0);
}

TEST_F(SettledHand, LevelsOutsideOneToFortyLeaveTheLabel)
{
    for (std::uint8_t level : {0, 41, 255}) {
        main.Level[0]->SetCaption("before");
        outcomes[0].level = level;
        Settle();
        EXPECT_EQ(main.Level[0]->Caption(), "before") << int(level);
    }
    EXPECT_EQ(LevelName(1), "第一级");
    EXPECT_EQ(LevelName(10), "第十级");
    EXPECT_EQ(LevelName(11), "第十一级");
    EXPECT_EQ(LevelName(20), "第二十级");
    EXPECT_EQ(LevelName(39), "第三十九级");
}

// A card count beyond the hand's 33 slots shows the 33 and loses no line.
TEST_F(SettledHand, AnOverlongCardCountIsCutToTheHand)
{
    outcomes[1].cards = SameRank(9, rules::kMaxHandCards);
    outcomes[1].countByte = 200;
    Settle();
    EXPECT_EQ(Sheet(0).back(), "总分：- 300金币");
    EXPECT_EQ(Sheet(1).back(), "总分：873金币");
    EXPECT_EQ(state.PlayerRecords[1].count, rules::kMaxHandCards);
    EXPECT_EQ(state.HandNumber, 1);
    EXPECT_TRUE(state.clock.On(CountdownKind::Ready));
    EXPECT_FALSE(ended.has_value());
}

// The ready countdown and the continue button: one command 16 between them, whichever comes
// first, and the table cleared once.
struct ReadyCase {
    const char* name;
    int pressAtMs; // -1: never pressed
    bool pressTwice;
};

class ReadyAndContinue : public ::testing::TestWithParam<ReadyCase> { };

TEST_P(ReadyAndContinue, SendOneContinue)
{
    const ReadyCase& c = GetParam();
    SettlementFixture hand;
    hand.Settle();
    hand.platform.peer.ClearWrites();
    if (c.pressAtMs >= 0) {
        hand.RunFor(c.pressAtMs);
        hand.PressContinue();
        if (c.pressTwice)
            hand.PressContinue();
        EXPECT_TRUE(hand.main.OK[0]->Visible());
        EXPECT_FALSE(hand.state.clock.On(CountdownKind::Ready));
    }
    hand.RunFor(kReadyExpiryMs);
    if (c.pressAtMs < 0)
        hand.PressContinue(); // too late: the countdown has answered
    EXPECT_EQ(hand.Continues(), 1);
    EXPECT_TRUE(hand.state.TableCleared);
    EXPECT_TRUE(hand.main.AnNiuPressed[forms::kBarStart]);
    EXPECT_FALSE(hand.main.Time_Img.Visible());
    EXPECT_FALSE(hand.state.SettlementShown);
}

INSTANTIATE_TEST_SUITE_P(Settlement, ReadyAndContinue,
    ::testing::Values(ReadyCase{"CountdownRunsOut", -1, false}, ReadyCase{"PressedEarly", 3000, false},
        ReadyCase{"PressedTwice", 3000, true}, ReadyCase{"PressedAtTheLastSecond", 15500, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettledHand, ASpectatorGetsTheSheetsButNoReadyCountdown)
{
    state.SpectatorMode = true;
    platform.sound.ClearCalls();
    Settle();
    EXPECT_EQ(Sheet(1).back(), "总分：873金币");
    EXPECT_EQ(main.Cash[1]->Caption(), "873金币");
    EXPECT_FALSE(LastSoundLoaded().empty());
    EXPECT_FALSE(state.clock.On(CountdownKind::Ready));
    EXPECT_FALSE(main.Time_Img.Visible());
    platform.peer.ClearWrites();
    RunFor(kReadyExpiryMs);
    EXPECT_EQ(Continues(), 0);
}

} // namespace
} // namespace qfpy::hand::testing
