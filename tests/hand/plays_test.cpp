// The plays the server announces: cards on the table, bubbles, bombs and their scores, fans and
// finishing marks, the clock and the local turn's buttons, the play time-out, the shown hand's
// plays and the previous-trick view.

#include <algorithm>
#include <string>

#include "hand_fixture.h"
#include "table/extra_pictures.h"

namespace qfpy::hand::testing {
namespace {

using state::CountdownKind;
using wire::TurnKind;

constexpr int kBid = 20;

// A dealt hand, position 1 the landlord at 20 points, the bottom cards given.
struct PlaysFixture : HandFixture {
    PlaysFixture()
    {
        DealHand();
        Deliver(BidEnd(1, kBid));
        Deliver(DealPacket(8, SeatOf(1), BottomCards()));
    }
    // `player` plays (or passes with no cards) and the turn goes to the player after him, as the
    // server orders the turns.
    void Play(int player, int type, const std::vector<CardCode>& cards, TurnKind kind = TurnKind::Ordinary)
    {
        Deliver(PlayPacket(player, NextInTurn(player), kind, type, cards));
    }
    int HandCount(int p) const { return state.PlayerRecords[static_cast<std::size_t>(p)].count; }
};

// One play of each kind: its bubble, the bomb tally and scores, the animation, and where the
// first card lies.
struct PlayKindCase {
    int player;
    int type;
    int rank;
    int count;
    int bubble; // 0: no bubble
    int bombSize; // -1: no bomb counted; 0..3: five to eight cards; 4: the four jokers
    int row;
    int factor; // points per other player, in bids
    int animation; // 0: none
    int firstLeft;
};

class PlayKinds : public PlaysFixture, public ::testing::WithParamInterface<PlayKindCase> { };

TEST_P(PlayKinds, ShowTheirCardsBubbleAndBombScore)
{
    const PlayKindCase& c = GetParam();
    const auto p = static_cast<std::size_t>(c.player);
    const int before = HandCount(c.player);
    std::vector<CardCode> cards = SameRank(c.rank, c.count);
    if (c.type == 14)
        cards = {MakeCard(17, 1, 107), MakeCard(17, 1, 108), MakeCard(16, 1, 105), MakeCard(16, 1, 106)};
    Play(c.player, c.type, cards);

    const ui::ImageControl& speak = *main.Speak[p];
    EXPECT_EQ(speak.Visible(), c.bubble != 0);
    if (c.bubble > 0) {
        EXPECT_EQ(PictureId(speak), c.bubble);
    }
    if (c.player == 0) {
        EXPECT_TRUE(speak.GetPicture().IsNone());
    }

    const auto& bombs = state.Bombs;
    int counted = 0;
    for (const auto& size : bombs.bombs)
        for (const auto& row : size)
            for (std::int16_t n : row)
                counted += n;
    for (std::int16_t flag : bombs.jokerBomb)
        counted += flag;
    EXPECT_EQ(counted, c.bombSize >= 0 ? 1 : 0);
    if (c.bombSize == 4) {
        EXPECT_EQ(bombs.jokerBomb[p], 1);
    } else if (c.bombSize >= 0) {
        EXPECT_EQ(bombs.bombs[static_cast<std::size_t>(c.bombSize)][static_cast<std::size_t>(c.row)][p], 1);
    }
    for (int q = 0; q < 4; ++q) {
        const int expected = q == c.player ? 3 * c.factor * kBid : -c.factor * kBid;
        EXPECT_EQ(state.RunningScore[static_cast<std::size_t>(q)], expected) << q;
        EXPECT_EQ(main.Lab_Score[static_cast<std::size_t>(q)]->Caption(), std::to_string(expected)) << q;
        EXPECT_FALSE(main.Lab_Score[static_cast<std::size_t>(q)]->Visible()) << q;
    }
    EXPECT_EQ(main.bombPlayer.Visible(), c.animation != 0);

    if (c.player == 0) {
        // The echo of the local play takes nothing from the hand.
        EXPECT_EQ(HandCount(0), before);
        EXPECT_EQ(state.PlayedCards.count[0], 0);
        return;
    }
    EXPECT_EQ(HandCount(c.player), before - c.count);
    EXPECT_EQ(state.PlayedSoFar[p], c.count);
    EXPECT_EQ(static_cast<int>(state.LastPlay.LastPlayType), c.type);
    EXPECT_EQ(state.LastPlay.LastPlayCount, c.count);
    EXPECT_EQ(state.LastPlay.LastPlayCards[0],
        static_cast<CardCode>((rules::Rank(cards[0]) << 8) | rules::SuitBit(cards[0])));
    ASSERT_EQ(state.PlayedCards.count[p], c.count);
    const int top = client.layout.places.positions[p].anchorY;
    for (int j = 0; j < c.count; ++j) {
        EXPECT_EQ(state.PlayedCards.index[p][static_cast<std::size_t>(j)], j);
        const ui::ImageControl& card = Card(c.player, j);
        EXPECT_TRUE(card.Visible()) << j;
        EXPECT_EQ(card.Top(), top) << j;
        EXPECT_EQ(card.Width(), 80) << j;
        EXPECT_EQ(card.Height(), 108) << j;
        EXPECT_EQ(PictureId(card), rules::CardFaceIndex(cards[static_cast<std::size_t>(j)])) << j;
    }
    EXPECT_EQ(Card(c.player, 0).Left(), c.firstLeft);
    EXPECT_NEAR(Card(c.player, c.count - 1).Left() - Card(c.player, 0).Left(), 0.22 * 80 * (c.count - 1), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlayKinds,
    ::testing::Values(PlayKindCase{1, 1, 5, 1, 0, -1, 0, 0, 0, 210}, PlayKindCase{2, 8, 5, 10, 362, -1, 0, 0, 0, 366},
        PlayKindCase{3, 9, 7, 4, 383, -1, 0, 0, 0, 700}, PlayKindCase{1, 10, 14, 5, 364, 0, 1, 1, 840, 250},
        PlayKindCase{2, 11, 15, 6, 368, 1, 2, 2, 840, 406}, PlayKindCase{3, 12, 13, 7, 373, 2, 13, 4, 840, 629},
        PlayKindCase{1, 13, 9, 8, 374, 3, 9, 8, 840, 269}, PlayKindCase{3, 14, 16, 4, 379, 4, 0, 8, 841, 700},
        PlayKindCase{0, 11, 6, 6, -1, 1, 6, 2, 840, 0}));

// The effect each kind of command 6 plays: plain plays, bombs of four to seven cards, the
// eight-card bomb and the four jokers; nothing for a pass or a type that is no play.
TEST_F(PlaysFixture, EachKindOfPlayPlaysItsEffect)
{
    const struct {
        int type;
        const char* file; // nullptr: no sound
    } cases[]
        = {{0, nullptr}, {1, "sys070.wav"}, {2, "sys070.wav"}, {3, "sys070.wav"}, {4, "sys070.wav"}, {5, "sys070.wav"},
            {6, "sys070.wav"}, {7, "sys070.wav"}, {8, "sys070.wav"}, {9, "sys040.wav"}, {10, "sys040.wav"},
            {11, "sys040.wav"}, {12, "sys040.wav"}, {13, "sys060.wav"}, {14, "sys060.wav"}, {15, nullptr}};
    int rank = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        platform.sound.ClearCalls();
        Play(2, c.type, c.type == 0 ? std::vector<CardCode>{} : SameRank(rank++ % 13 + 3, 1));
        std::vector<std::string> loads;
        for (const std::string& call : platform.sound.Calls())
            if (call.rfind("load ", 0) == 0)
                loads.push_back(call);
        if (c.file == nullptr) {
            EXPECT_TRUE(loads.empty());
            continue;
        }
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_TRUE(loads[0].ends_with(std::string("/common/pk/") + c.file)) << loads[0];
    }
}

TEST_F(PlaysFixture, PassesShowThePassBubbleExceptTheFirstCommandOfTheHand)
{
    Play(2, 0, {});
    EXPECT_FALSE(main.Speak[2]->Visible());

    Play(1, 1, SameRank(5, 1));
    EXPECT_TRUE(Card(1, 0).Visible());
    Play(0, 0, {}); // the local pass: no bubble of his own
    const struct {
        int player;
        int bubble;
    } passes[] = {{3, 238}, {2, 235}, {1, 235}};
    for (const auto& pass : passes) {
        Play(pass.player, 0, {});
        EXPECT_TRUE(main.Speak[static_cast<std::size_t>(pass.player)]->Visible()) << pass.player;
        EXPECT_EQ(PictureId(*main.Speak[static_cast<std::size_t>(pass.player)]), pass.bubble) << pass.player;
    }
    // The passing player's cards of the trick leave the table.
    EXPECT_FALSE(Card(1, 0).Visible());
}

// The local player's turn after position 1's pair, by turn kind.
struct LocalTurnCase {
    TurnKind kind;
    bool leftHoldsTwo; // position 1 holds as many cards as were just played
    std::vector<bool> shown;
    std::vector<int> lefts;
    bool mustLead;
    bool playAllowed;
    int lastPlayType;
};

class LocalTurnArmed : public PlaysFixture, public ::testing::WithParamInterface<LocalTurnCase> { };

TEST_P(LocalTurnArmed, ArmsThePlayButtonsAndTheClock)
{
    const LocalTurnCase& c = GetParam();
    if (c.leftHoldsTwo)
        state.PlayerRecords[1].count = 2;
    state.Hints.HintsReady = true;
    Play(1, 2, SameRank(8, 2), c.kind);

    for (std::size_t b = 0; b < 3; ++b) {
        EXPECT_EQ(main.Operation[b]->Visible(), c.shown[b]) << b;
        if (c.shown[b]) {
            EXPECT_EQ(main.Operation[b]->Left(), c.lefts[b]) << b;
        }
    }
    EXPECT_EQ(state.MustLead, c.mustLead);
    EXPECT_EQ(state.PlayAllowed, c.playAllowed);
    EXPECT_EQ(static_cast<int>(state.LastPlay.LastPlayType), c.lastPlayType);
    EXPECT_EQ(state.Hints.HintsReady, c.kind == TurnKind::TableCleared);
    EXPECT_TRUE(state.MyPlayTurn);
    EXPECT_TRUE(state.AwaitingMyAction);
    EXPECT_EQ(main.Time_Img.Left(), 875);
    EXPECT_EQ(main.Time_Img.Top(), 550);
    EXPECT_EQ(main.Number.Caption(), "20");
    EXPECT_TRUE(main.Number.Visible());
    EXPECT_TRUE(state.clock.On(CountdownKind::Play));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LocalTurnArmed,
    ::testing::Values(LocalTurnCase{TurnKind::Ordinary, false, {true, true, true}, {556, 478, 400}, false, true, 2},
        LocalTurnCase{TurnKind::Lead, false, {true, true, false}, {544, 448, 0}, true, true, 0},
        LocalTurnCase{TurnKind::FreePlay, false, {true, true, true}, {556, 478, 400}, false, true, 0},
        LocalTurnCase{TurnKind::Ordinary, true, {false, false, false}, {}, false, false, 2},
        LocalTurnCase{TurnKind::TableCleared, false, {false, false, false}, {}, false, true, 0}));

TEST_F(PlaysFixture, TheClockGoesToTheNextPlayer)
{
    const int width = main.Time_Img.Width();
    const struct {
        int next;
        int shownPosition;
        int left;
        int top;
    } spots[] = {{1, 0, static_cast<int>(std::lround(0.2 * width)), 210}, {2, 0, 600, 100}, {2, 2, 800, 100},
        {3, 0, static_cast<int>(std::lround(1024 - 1.2 * width)), 210}};
    for (const auto& s : spots) {
        state.ShownHandPosition = s.shownPosition;
        // The player before `next` passes.
        Deliver(PlayPacket((s.next + 1) % 4, s.next, TurnKind::Ordinary, 0, {}));
        EXPECT_EQ(main.Time_Img.Left(), s.left) << s.next;
        EXPECT_EQ(main.Time_Img.Top(), s.top) << s.next;
        EXPECT_EQ(main.Number.Left(), s.left + 48) << s.next;
        EXPECT_FALSE(state.AwaitingMyAction);
    }
}

TEST_F(PlaysFixture, TheFollowingTimeOutPassesOnce)
{
    Deliver(PlayPacket(1, 0, TurnKind::Ordinary, 2, SameRank(8, 2)), 0);
    RunFor(100);
    platform.peer.ClearWrites();
    RunFor(20750);
    EXPECT_TRUE(Sent().empty());
    RunFor(400);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].CommandByte(), static_cast<int>(wire::Command::PlayOrPass));
    EXPECT_TRUE(wire::PlayOrPassView(sent[0]).IsPass());
    EXPECT_EQ(wire::PlayOrPassView(sent[0]).Seat(), kLocalSeat);
    EXPECT_FALSE(main.Time_Img.Visible());
    EXPECT_FALSE(main.Operation[0]->Visible());
}

TEST_F(PlaysFixture, FansThinOutAndFinishersGetTheirMarksInOrder)
{
    // Position 1 (the landlord, 33 cards) plays down; counts 11, 16 and above 20 keep the fan.
    const struct {
        int play;
        int fan;
    } steps[] = {{12, 814}, {1, 813}, {4, 813}, {1, 812}, {4, 812}, {1, 811}};
    int rank = 3;
    for (const auto& s : steps) {
        Play(1, 1, SameRank(rank++, s.play));
        EXPECT_EQ(PictureId(*main.shanImage[0]), s.fan) << HandCount(1);
        EXPECT_FALSE(main.first[1]->Visible());
    }
    ASSERT_EQ(HandCount(1), 10);
    const struct {
        int player;
        int cards;
        int mark;
    } finishers[] = {{1, 10, table::kFinishedFirst}, {3, 25, table::kFinishedSecond}, {2, 25, table::kFinishedThird}};
    for (const auto& f : finishers) {
        // Two plays: no play takes more than the 33 slots' worth at once.
        Play(f.player, 1, SameRank(4, f.cards - 5));
        Play(f.player, 1, SameRank(5, 5));
        EXPECT_EQ(HandCount(f.player), 0);
        EXPECT_TRUE(main.first[static_cast<std::size_t>(f.player)]->Visible()) << f.player;
        EXPECT_EQ(PictureId(*main.first[static_cast<std::size_t>(f.player)]), f.mark) << f.player;
        EXPECT_FALSE(main.shanImage[static_cast<std::size_t>(f.player - 1)]->Visible()) << f.player;
    }
    EXPECT_EQ(state.FinishOrder, 3);
}

TEST_F(PlaysFixture, ThePreviousTrickShowsForThreeSeconds)
{
    const CardCode first = MakeCard(5, 4, 40);
    const CardCode second = MakeCard(9, 4, 41);
    Play(1, 1, {first});
    Play(1, 1, {second});
    ASSERT_TRUE(state.LastRoundReady);
    EXPECT_FALSE(Card(1, 0).Visible());
    EXPECT_TRUE(Card(1, 1).Visible());
    EXPECT_EQ(state.PreviousTrick.count[1], 1);
    EXPECT_EQ(state.PreviousTrick.index[1][0], 0);

    client.hand.plays.ShowPreviousTrick();
    EXPECT_FALSE(state.LastRoundReady);
    EXPECT_TRUE(Card(1, 0).Visible());
    EXPECT_FALSE(Card(1, 1).Visible());
    RunFor(2900);
    EXPECT_TRUE(Card(1, 0).Visible());
    RunFor(200);
    EXPECT_FALSE(Card(1, 0).Visible());
    EXPECT_TRUE(Card(1, 1).Visible());
    EXPECT_TRUE(state.LastRoundReady);
    EXPECT_FALSE(client.hand.plays.Timerformer().Enabled());

    // A new trick clears the table.
    Play(2, 1, SameRank(6, 1), TurnKind::Lead);
    EXPECT_FALSE(Card(1, 1).Visible());
    EXPECT_TRUE(Card(2, 0).Visible());
}

TEST_F(PlaysFixture, AShownHandPlaysFromItsOwnCards)
{
    std::vector<CardCode> hand = DealtCards();
    for (CardCode card : BottomCards())
        hand.push_back(card);
    Deliver(DealPacket(33, SeatOf(1), hand));
    const std::vector<CardCode> pair = {hand[0], hand[13]}; // the two 3s
    Play(1, 2, pair);

    auto& record = state.PlayerRecords[1];
    ASSERT_EQ(record.count, 31);
    for (CardCode card : pair)
        EXPECT_EQ(std::count(record.Hand().begin(), record.Hand().end(), card), 0);
    // The pictures come from the end of the shown hand: 32, then 31.
    EXPECT_EQ(state.PlayedCards.index[1][0], 32);
    EXPECT_EQ(state.PlayedCards.index[1][1], 31);
    EXPECT_TRUE(Card(1, 32).Visible());
    EXPECT_EQ(PictureId(Card(1, 32)), rules::CardFaceIndex(pair[0]));
    EXPECT_TRUE(main.shanImage[0]->GetPicture().IsNone());

    // A hidden hand beside a shown one plays from its last dealt card down.
    Play(2, 1, SameRank(7, 1));
    EXPECT_EQ(state.PlayedCards.index[2][0], 24);
    EXPECT_TRUE(Card(2, 24).Visible());
    EXPECT_EQ(HandCount(2), 24);
}

TEST_F(PlaysFixture, APlayPastTheLastCardSlotEndsTheTable)
{
    state.PlayedSoFar[3] = 32;
    Play(3, 2, SameRank(8, 2));
    EXPECT_EQ(ended, 1);
}

} // namespace
} // namespace qfpy::hand::testing
