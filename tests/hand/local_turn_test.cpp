// The local player's turn: cards raised and lowered by clicks, the play, hint, pass, last-round
// and reselect buttons, right-click play, the illegal-play notice, the keys, and the play
// time-outs (the lead plays the lowest card; two in a row hide the table).

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "hand_fixture.h"

namespace qfpy::hand::testing {
namespace {

using state::CountdownKind;
using wire::TurnKind;

// Ids of the dealt cards: hearts 3..K are 1..11, spades 3..Q are 12..21 (see DealtCards), then
// the aces and 2s of hearts and spades.
int HeartId(int rank)
{
    return rank - rules::kRankThree + 1;
}
int SpadeId(int rank)
{
    return rank - rules::kRankThree + 12;
}

// 25 cards: pairs of 3..Q, A and 2, and a single K.
std::vector<CardCode> FullHand()
{
    std::vector<CardCode> cards = DealtCards();
    int id = static_cast<int>(cards.size()) + 1;
    for (int rank : {rules::kRankAce, rules::kRankTwo})
        for (int suit : {4, 8})
            cards.push_back(MakeCard(rank, suit, id++));
    return cards;
}

// The full hand dealt, position 1 the landlord; nobody has the turn.
struct LocalTurnHarness : HandHarness {
    LocalTurnHarness()
    {
        Deliver(DealPacket(25, SeatOf(0), FullHand()), kDealMs);
        Deliver(BidEnd(1, 20));
        Deliver(DealPacket(8, SeatOf(1), BottomCards()));
        platform.peer.ClearWrites();
    }

    // Position 1, the player before us, plays `cards` (or leads a new trick for us with none)
    // and the turn is ours.
    void TurnAfter(int type, const std::vector<CardCode>& cards, TurnKind kind = TurnKind::Ordinary)
    {
        Deliver(PlayPacket(1, 0, kind, type, cards));
        platform.peer.ClearWrites();
        platform.sound.ClearCalls();
    }
    void Lead() { TurnAfter(0, {}, TurnKind::Lead); }

    // The hand slot showing the dealt card of this id.
    int SlotOf(int id) const
    {
        const auto hand = state.PlayerRecords[0].Hand();
        const auto it = std::find_if(hand.begin(), hand.end(), [id](CardCode c) { return rules::CardId(c) == id; });
        return it == hand.end() ? -1 : static_cast<int>(it - hand.begin());
    }
    ui::ImageControl& HandCard(int id) { return *client.handControls.SlotControl(0, SlotOf(id)); }

    // A press and release at a point of a control (cards overlap to the right, so near the left
    // edge of a card hits that card).
    void Click(const ui::Control& control, ui::MouseButton button = ui::MouseButton::Left)
    {
        const int x = control.FormLeft() + 2;
        const int y = control.FormTop() + 2;
        main.form.MouseDown(button, x, y);
        main.form.MouseUp(button, x, y);
    }
    void ClickCards(const std::vector<int>& ids)
    {
        for (int id : ids)
            Click(HandCard(id));
    }
    void Press(int button)
    {
        main.Operation[static_cast<std::size_t>(button)]->onClick({.button = ui::MouseButton::Left});
        RunFor(kDispatchMs);
    }
    void Key(ui::Key key) { main.form.KeyDown({.key = key}); }

    bool Raised(int id) { return HandCard(id).Top() < client.layout.places.RestingTop; }
    std::vector<int> RaisedIds()
    {
        std::vector<int> ids;
        const auto hand = state.PlayerRecords[0].Hand();
        for (std::size_t s = 0; s < hand.size(); ++s)
            if (client.handControls.SlotControl(0, static_cast<int>(s))->Top() < client.layout.places.RestingTop)
                ids.push_back(rules::CardId(hand[s]));
        return ids;
    }
    bool SoundLoaded(const std::string& file) const
    {
        const auto& calls = platform.sound.Calls();
        return std::any_of(calls.begin(), calls.end(),
            [&](const std::string& c) { return c.starts_with("load ") && c.ends_with(file); });
    }
    bool NoticeShown() const { return client.chuPai.form.Visible(); }
    bool TurnClosed() const
    {
        return !state.MyPlayTurn && !main.Time_Img.Visible() && !state.clock.On(CountdownKind::Play)
            && !main.Operation[0]->Visible() && !main.Operation[1]->Visible() && !main.Operation[2]->Visible();
    }
};

struct LocalTurnFixture : ::testing::Test, LocalTurnHarness { };

TEST_F(LocalTurnFixture, LeftClicksRaiseAndLowerOnlyTheOwnCards)
{
    const int rest = client.layout.places.RestingTop;
    ui::ImageControl& card = HandCard(HeartId(7));
    state.MissedTurns = 1;
    Click(card);
    EXPECT_EQ(card.Top(), rest - static_cast<int>(std::lround(card.Height() / 5.0)));
    EXPECT_TRUE(SoundLoaded("sys020.wav"));
    EXPECT_EQ(state.MissedTurns, 0);
    Click(card);
    EXPECT_EQ(card.Top(), rest);
    EXPECT_TRUE(SoundLoaded("sys030.wav"));

    // A control that shows no card of the hand does nothing.
    const int top = Card(0, 32).Top();
    main.cardImage[0][32]->onMouseDown({.button = ui::MouseButton::Left});
    EXPECT_EQ(Card(0, 32).Top(), top);
    EXPECT_TRUE(RaisedIds().empty());
    EXPECT_TRUE(Sent().empty());
}

// Selections submitted with the play button on position 3's pair of 8s, or on a lead.
struct SubmitCase {
    const char* name;
    bool lead;
    std::vector<int> ids;
    bool accepted;
    int type;
    std::vector<int> sentIds; // key order
};

class Submissions : public LocalTurnFixture, public ::testing::WithParamInterface<SubmitCase> { };

TEST_P(Submissions, SendOnlyLegalPlaysThatBeatTheTable)
{
    const SubmitCase& c = GetParam();
    if (c.lead)
        Lead();
    else
        TurnAfter(2, SameRank(8, 2));
    ClickCards(c.ids);
    Press(kPlayAction);

    const auto sent = Sent();
    if (!c.accepted) {
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(NoticeShown());
        EXPECT_EQ(RaisedIds().size(), c.ids.size());
        EXPECT_TRUE(state.PlayAllowed);
        EXPECT_TRUE(main.Operation[0]->Visible());
        RunFor(1600);
        EXPECT_FALSE(NoticeShown());
        return;
    }
    EXPECT_FALSE(NoticeShown());
    ASSERT_EQ(sent.size(), 1u);
    const wire::PlayOrPassView play(sent[0]);
    EXPECT_TRUE(play.IsPlay());
    EXPECT_EQ(play.Seat(), kLocalSeat);
    EXPECT_EQ(play.PlayTypeCode(), c.type);
    const auto ids = play.CardIds();
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), c.sentIds);

    EXPECT_TRUE(TurnClosed());
    EXPECT_FALSE(state.PlayAllowed);
    EXPECT_EQ(state.PlayerRecords[0].count, 25 - static_cast<int>(c.ids.size()));
    EXPECT_EQ(static_cast<int>(state.LastPlay.LastPlayType), c.type);
    ASSERT_EQ(state.PlayedCards.count[0], static_cast<int>(c.ids.size()));
    const auto& anchor = client.layout.places.positions[0];
    for (std::size_t i = 0; i < c.sentIds.size(); ++i) {
        const ui::ImageControl& card = Card(0, state.PlayedCards.index[0][i]);
        EXPECT_TRUE(card.Visible()) << i;
        EXPECT_EQ(card.Top(), anchor.anchorY) << i;
        EXPECT_EQ(card.Width(), 80) << i;
        EXPECT_NEAR(card.Left(), anchor.anchorX - (0.11 * c.ids.size() + 0.39) * 90 + 0.22 * 80 * i, 1.0) << i;
        EXPECT_EQ(SlotOf(c.sentIds[i]), -1) << i;
    }
    // The rest of the hand lies on the rest line, none raised.
    EXPECT_TRUE(RaisedIds().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Submissions,
    ::testing::Values(SubmitCase{"HigherPair", false, {HeartId(9), SpadeId(9)}, true, 2, {SpadeId(9), HeartId(9)}},
        SubmitCase{"LowerPair", false, {HeartId(5), SpadeId(5)}, false, 0, {}},
        SubmitCase{"EqualPair", false, {HeartId(8), SpadeId(8)}, false, 0, {}},
        SubmitCase{"NoCombination", false, {HeartId(9), SpadeId(10)}, false, 0, {}},
        SubmitCase{"SingleOnAPair", false, {HeartId(13)}, false, 0, {}},
        SubmitCase{"LeadPairRun", true, {HeartId(3), SpadeId(4), HeartId(5), SpadeId(3), HeartId(4), SpadeId(5)}, true,
            4, {SpadeId(5), HeartId(5), SpadeId(4), HeartId(4), SpadeId(3), HeartId(3)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalTurnFixture, TheTripleOfATripleWithAPairGoesFirst)
{
    // 5 5 4 4 4: the pair is above the triple in hand order, the triple leads the packet.
    std::vector<CardCode> cards
        = {MakeCard(5, 8, 1), MakeCard(5, 4, 2), MakeCard(4, 8, 3), MakeCard(4, 4, 4), MakeCard(4, 2, 5)};
    for (int i = 0; i < 20; ++i)
        cards.push_back(MakeCard(6 + i / 2, i % 2 ? 8 : 4, 6 + i));
    Deliver(DealPacket(25, SeatOf(0), cards), kDealMs);
    Lead();
    ClickCards({1, 2, 3, 4, 5});
    Press(kPlayAction);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto ids = wire::PlayOrPassView(sent[0]).CardIds();
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{3, 4, 5, 1, 2}));
    EXPECT_EQ(wire::PlayOrPassView(sent[0]).PlayTypeCode(), 6);
}

TEST_F(LocalTurnFixture, EmptySelectionsAndClosedTurnsSendNothing)
{
    Lead();
    Press(kPlayAction);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(NoticeShown());
    EXPECT_TRUE(state.MyPlayTurn);

    // The server took the turn away meanwhile: the turn closes, nothing goes out.
    Click(HandCard(HeartId(13)));
    state.PlayAllowed = false;
    client.turn.SubmitPlay();
    RunFor(kDispatchMs);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(TurnClosed());
    EXPECT_EQ(state.PlayerRecords[0].count, 25);
}

TEST_F(LocalTurnFixture, RightClicksPlayOnlyDuringTheTurn)
{
    const auto rightClickTable = [this] { main.Pic1.onMouseDown({.button = ui::MouseButton::Right}); };
    Click(HandCard(HeartId(13)));
    Click(HandCard(HeartId(13)), ui::MouseButton::Right);
    rightClickTable();
    RunFor(kDispatchMs);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(state.PlayerRecords[0].count, 25);

    // During the turn, on a card and on the table surface: the play button's play.
    Lead();
    state.MissedTurns = 1;
    Click(HandCard(HeartId(3)), ui::MouseButton::Right);
    RunFor(kDispatchMs);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(wire::PlayOrPassView(sent[0]).CardIds()[0], HeartId(13));
    EXPECT_EQ(state.MissedTurns, 0);
    EXPECT_TRUE(TurnClosed());

    Lead();
    state.MissedTurns = 1;
    client.score.form.Show();
    Click(HandCard(SpadeId(12)));
    rightClickTable();
    RunFor(kDispatchMs);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(wire::PlayOrPassView(sent[0]).CardIds()[0], SpadeId(12));
    EXPECT_EQ(state.MissedTurns, 0);
    EXPECT_FALSE(client.score.form.Visible());
}

TEST_F(LocalTurnFixture, HintsCycleThroughTheBeatingPlaysAndWrap)
{
    TurnAfter(2, SameRank(8, 2));
    ClickCards({HeartId(3)});
    const std::vector<std::vector<int>> expected = {{SpadeId(9), HeartId(9)}, {SpadeId(10), HeartId(10)},
        {SpadeId(11), HeartId(11)}, {SpadeId(12), HeartId(12)}, {23, 22}, {25, 24}, {SpadeId(9), HeartId(9)}};
    for (const auto& option : expected) {
        Press(kHintAction);
        std::vector<int> raised = RaisedIds();
        EXPECT_EQ(raised, option);
    }
    EXPECT_TRUE(SoundLoaded("sys110.wav"));
    EXPECT_TRUE(Sent().empty());

    // Reselect lowers them; sort does nothing.
    Press(kReselectAction);
    EXPECT_TRUE(RaisedIds().empty());
    Click(HandCard(HeartId(3)));
    Press(kSortAction);
    EXPECT_EQ(RaisedIds(), std::vector<int>{HeartId(3)});
}

TEST_F(LocalTurnFixture, LeadHintsStartWithTheSingles)
{
    Lead();
    Press(kHintAction);
    EXPECT_EQ(RaisedIds(), std::vector<int>{HeartId(13)});
    Press(kHintAction);
    EXPECT_EQ(RaisedIds(), (std::vector<int>{SpadeId(3), HeartId(3)}));
    Press(kPlayAction);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(wire::PlayOrPassView(Sent()[0]).PlayTypeCode(), 2);
}

TEST_F(LocalTurnFixture, PassingByButtonOrByAnEmptyHintSendsOnePass)
{
    const struct {
        int button;
        const char* sound;
    } ways[] = {{kPassAction, "sys080.wav"}, {kHintAction, "sys110.wav"}};
    for (const auto& way : ways) {
        // Nothing in the hand beats a pair of 2s, and it holds no bomb.
        TurnAfter(2, SameRank(rules::kRankTwo, 2));
        Click(HandCard(HeartId(4)));
        Press(way.button);
        RunFor(kDispatchMs);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u) << way.button;
        EXPECT_TRUE(wire::PlayOrPassView(sent[0]).IsPass());
        EXPECT_EQ(wire::PlayOrPassView(sent[0]).Seat(), kLocalSeat);
        EXPECT_TRUE(TurnClosed()) << way.button;
        EXPECT_FALSE(main.Operation[0]->Enabled());
        EXPECT_TRUE(SoundLoaded(way.sound));
        EXPECT_TRUE(RaisedIds().empty());
        // A second press sends nothing more.
        platform.peer.ClearWrites();
        state.PlayAllowed = false;
        client.turn.OperationClick(way.button);
        RunFor(kDispatchMs);
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(LocalTurnFixture, TheLastRoundButtonShowsThePreviousTrickForThreeSeconds)
{
    Deliver(PlayPacket(1, 0, TurnKind::Ordinary, 1, {MakeCard(5, 4, 40)}));
    Deliver(PlayPacket(1, 0, TurnKind::Ordinary, 1, {MakeCard(9, 4, 41)}));
    ASSERT_TRUE(state.LastRoundReady);
    Press(kLastRoundAction);
    EXPECT_TRUE(Card(1, 0).Visible());
    EXPECT_FALSE(Card(1, 1).Visible());
    EXPECT_TRUE(client.hand.plays.Timerformer().Enabled());
    RunFor(3000);
    EXPECT_FALSE(Card(1, 0).Visible());
    EXPECT_TRUE(Card(1, 1).Visible());
    EXPECT_TRUE(state.LastRoundReady);
}

TEST_F(LocalTurnFixture, ButtonsDoNothingBeforeTheLogin)
{
    Lead();
    state.SessionActive = false;
    Click(HandCard(HeartId(13)));
    for (int button : {kPlayAction, kPassAction, kHintAction})
        Press(button);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(state.MyPlayTurn);
}

// The link is down (lost, the reconnect not yet answered): a play or a pass says on the system
// line that it did not go out, and the turn stays as it was, so the player acts again.
TEST_F(LocalTurnFixture, AnActionWhileTheLinkIsDownSaysItDidNotGoOut)
{
    const std::string notSent = "与服务器的连接已断开，这一步没有发出，请在重新连接后再操作！";
    const struct {
        const char* name;
        std::function<void(LocalTurnHarness&)> act;
    } actions[] = {
        {"play button", [](LocalTurnHarness& h) { h.Press(kPlayAction); }},
        {"pass button", [](LocalTurnHarness& h) { h.Press(kPassAction); }},
        {"right click on the table",
            [](LocalTurnHarness& h) { h.main.Pic1.onMouseDown({.button = ui::MouseButton::Right}); }},
        {"right click on the bar",
            [](LocalTurnHarness& h) { h.main.Pic2.onMouseDown({.button = ui::MouseButton::Right}); }},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        LocalTurnHarness h;
        h.TurnAfter(static_cast<int>(rules::PlayType::Single), {MakeCard(rules::kRankThree, 1, 100)});
        h.state.SessionActive = false; // the watchdog noticed the loss
        h.Click(h.HandCard(HeartId(13)));
        h.main.Sysmsg[0]->Clear();
        action.act(h);
        h.RunFor(kDispatchMs);
        EXPECT_EQ(h.main.Sysmsg[0]->Items(), std::vector<std::string>{notSent});
        EXPECT_TRUE(h.Sent().empty());
        EXPECT_EQ(h.state.PlayerRecords[0].count, 25);
        EXPECT_TRUE(h.state.MyPlayTurn);
        EXPECT_TRUE(h.state.PlayAllowed);
        EXPECT_TRUE(h.Raised(HeartId(13)));
    }
}

// The server played for the local seat (its turn limit ran out while the link was down): the
// cards leave the hand as for any other seat. The echo of a play the hand submitted itself
// takes nothing more.
TEST_F(LocalTurnFixture, AServerPlayForTheLocalSeatTakesItsCardsFromTheHand)
{
    Lead();
    const CardCode lowest = state.PlayerRecords[0].Hand()[24];
    Deliver(PlayPacket(0, 1, TurnKind::Ordinary, static_cast<int>(rules::PlayType::Single), {lowest}));
    EXPECT_EQ(state.PlayerRecords[0].count, 24);
    EXPECT_EQ(SlotOf(rules::CardId(lowest)), -1);

    Lead();
    Click(HandCard(HeartId(13)));
    Press(kPlayAction);
    ASSERT_EQ(state.PlayerRecords[0].count, 23);
    const CardCode king = MakeCard(rules::kRankKing, 4, HeartId(13));
    Deliver(PlayPacket(0, 1, TurnKind::Ordinary, static_cast<int>(rules::PlayType::Single), {king}));
    EXPECT_EQ(state.PlayerRecords[0].count, 23);
}

TEST_F(LocalTurnFixture, KeysOpenTheExitDialogAndHideTheTable)
{
    Key(ui::Key::Escape);
    EXPECT_TRUE(client.exitDialog.form.Visible());
    Key(ui::Key::Escape);
    EXPECT_FALSE(client.exitDialog.form.Visible());

    client.score.form.Show();
    Key(ui::Key::F1);
    EXPECT_EQ(main.form.GetWindowState(), ui::WindowState::Minimized);
    EXPECT_FALSE(client.score.form.Visible());
    EXPECT_TRUE(state.QuickTimeout);
    EXPECT_TRUE(state.HiddenMode);
    EXPECT_TRUE(state.HiddenByHideKey);
    EXPECT_EQ(state.clock.PlayCountdownLength, 0);
    const auto& hall = platform.hall.Received();
    EXPECT_TRUE(std::any_of(hall.begin(), hall.end(), [](const platform::HallMessage& m) {
        return m.msg == platform::kSysCommand && m.param == platform::kSysCommandMinimize;
    }));

    // The hidden table's turns run out after one second.
    TurnAfter(2, SameRank(8, 2));
    EXPECT_EQ(main.Number.Caption(), "1");
}

// Stands in for the chat history, which the client does not have yet.
struct ChatHistoryProbe : TurnNeighbours {
    void ToggleExitDialog() override { }
    void ToggleSettingsWindow() override { }
    void HideSideWindows() override { }
    void MinimizeHallWindow() override { }
    void HideChatWindows() override { }
    void HidePanels() override { }
    void ShowChatHistory(int left, int top) override { shown.emplace_back(left, top); }
    std::vector<std::pair<int, int>> shown;
};

// The keys send nothing and sound nothing.
struct SilentLink : HandLink, HandSounds {
    void SendPacket(const wire::Packet&) override { }
    void AnnounceHandStart() override { }
    void StopKeepAlive() override { }
    void ResetTable() override { }
    void ResetHandData() override { }
    void PlayEffect(sound::Effect) override { }
};

TEST_F(LocalTurnFixture, AltAndCOneAfterTheOtherShowTheChatHistory)
{
    const struct {
        std::vector<ui::Key> keys;
        bool shown;
    } cases[] = {{{ui::Key::Alt, ui::Key::C}, true}, {{ui::Key::C, ui::Key::Alt}, true},
        {{ui::Key::Alt, ui::Key::F2, ui::Key::C}, false}, {{ui::Key::C, ui::Key::C}, false}};
    for (const auto& c : cases) {
        ChatHistoryProbe probe;
        SilentLink silent;
        // Takes over the table's keys for the test.
        LocalPlay turn(client.hand.Table(), platform, silent, silent, client.bombAnimation, client.hand.plays,
            client.illegalPlay, probe);
        for (ui::Key key : c.keys)
            Key(key);
        ASSERT_EQ(probe.shown.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(probe.shown[0].first, static_cast<int>(std::lround(0.30 * main.form.Width())));
            EXPECT_EQ(probe.shown[0].second, static_cast<int>(std::lround(0.66 * main.form.Height())));
        }
    }
}

TEST_F(LocalTurnFixture, TheBarOpensTheSettingsAndTheExitDialog)
{
    Click(*main.AnNiu[forms::kBarSettings]);
    EXPECT_TRUE(client.vosSet.form.Visible());
    Click(*main.AnNiu[forms::kBarSettings]);
    EXPECT_FALSE(client.vosSet.form.Visible());
    Click(*main.AnNiu[forms::kBarExit]);
    EXPECT_TRUE(client.exitDialog.form.Visible());
    Click(*main.AnNiu[forms::kBarHide]);
    EXPECT_EQ(main.form.GetWindowState(), ui::WindowState::Minimized);
    EXPECT_FALSE(client.exitDialog.form.Visible());
}

TEST_F(LocalTurnFixture, ALeadTimeOutPlaysTheLowestCard)
{
    Lead();
    Click(HandCard(HeartId(13)));
    RunFor(21500);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const wire::PlayOrPassView play(sent[0]);
    EXPECT_TRUE(play.IsPlay());
    EXPECT_EQ(play.PlayTypeCode(), 1);
    ASSERT_EQ(play.CardIds().size(), 1u);
    // Hand order puts the heart after the spade of a rank: the 3 of hearts is the last card.
    EXPECT_EQ(play.CardIds()[0], HeartId(3));
    EXPECT_EQ(SlotOf(HeartId(3)), -1);
    EXPECT_TRUE(RaisedIds().empty());
    EXPECT_EQ(state.MissedTurns, 1);
}

TEST_F(LocalTurnFixture, TwoMissedTurnsHideTheTableAndMouseUseStartsTheCountAgain)
{
    TurnAfter(2, SameRank(8, 2));
    RunFor(21500);
    EXPECT_EQ(state.MissedTurns, 1);
    // Using the mouse on the own cards starts the count again.
    Click(HandCard(HeartId(3)));
    EXPECT_EQ(state.MissedTurns, 0);
    Click(HandCard(HeartId(3)));

    for (int turn = 1; turn <= 2; ++turn) {
        TurnAfter(2, SameRank(8, 2));
        RunFor(21500);
        ASSERT_EQ(Sent().size(), 1u) << turn;
        EXPECT_TRUE(wire::PlayOrPassView(Sent()[0]).IsPass());
    }
    EXPECT_EQ(main.form.GetWindowState(), ui::WindowState::Minimized);
    EXPECT_TRUE(state.QuickTimeout);
    TurnAfter(2, SameRank(8, 2));
    EXPECT_EQ(main.Number.Caption(), "1");
}

// The hand's data goes, the players stay.
TEST_F(LocalTurnFixture, TheHandDataResetClearsTheFirstCardSlots)
{
    state.HandInProgress = true;
    state.PlayerRecords[1].name = "east";
    state.LastPlay.Record(rules::PlayType::Single, std::vector<CardCode>{MakeCard(5, 4)});
    state.Hints.HintCount = 3;
    state.FinishOrder = 2;
    client.hand.ResetHandData();
    EXPECT_FALSE(state.HandInProgress);
    EXPECT_EQ(state.PlayerRecords[1].name, "east");
    EXPECT_EQ(state.LastPlay.LastPlayType, rules::PlayType::Invalid);
    EXPECT_EQ(state.Hints.HintCount, 0);
    EXPECT_EQ(state.FinishOrder, 0);
    for (const auto& place : client.layout.places.positions)
        for (int s = 0; s < 6; ++s)
            EXPECT_EQ(place.CardSlot[static_cast<std::size_t>(s)], table::kClearedSlot);
    EXPECT_NE(client.layout.places.positions[0].CardSlot[6], table::kClearedSlot);
    for (const auto& record : state.PlayerRecords)
        EXPECT_EQ(record.count, 0);
}

} // namespace
} // namespace qfpy::hand::testing
