// Auto-play (托管) and the card counter (记牌器) on the virtual platform: auto-play's packets are
// a person's for the same choice, it switches off as a person takes over or the server does not
// take its play; the counter counts what the local player has not seen, per hand, and says so
// when a reconnect may have hidden plays.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "hand/auto_play.h"
#include "hand/card_counter.h"
#include "hand_fixture.h"
#include "rules/hand.h"
#include "strategy/strategy.h"

namespace qfpy::hand::testing {
namespace {

using rules::PlayType;
using wire::TurnKind;

constexpr int kPauseMs = kAutoPlayPauseMs;
constexpr int kShowButton = 0;

// 25 cards with some shape: pairs, triples, a bomb; ids 1..25.
std::vector<CardCode> ShapedHand()
{
    const int ranks[] = {3, 3, 4, 4, 5, 5, 5, 7, 8, 9, 9, 9, 10, 11, 11, 12, 13, 13, 14, 14, 6, 6, 6, 6, 15};
    std::vector<CardCode> cards;
    int id = 1;
    for (int r : ranks) {
        cards.push_back(MakeCard(r, 1 << (id % 4), id));
        ++id;
    }
    return cards;
}

struct AssistHarness : HandHarness {
    AssistHarness()
    {
        for (int id = kTuoGuanPicture; id <= kJiPaiQiHoverPicture + kAssistSmallOffset; ++id)
            platform.resources.Add("GIF", id, {'G', 'I', 'F'});
    }
    std::vector<Packet> TakeSent()
    {
        auto sent = Sent();
        platform.peer.ClearWrites();
        return sent;
    }
    void Click(const ui::Control& control, ui::MouseButton button = ui::MouseButton::Left)
    {
        const int x = control.FormLeft() + 2;
        const int y = control.FormTop() + 2;
        main.form.MouseDown(button, x, y);
        main.form.MouseUp(button, x, y);
        RunFor(kDispatchMs);
    }
    // The hand card control showing the card of this id.
    ui::ImageControl& HandCard(int id)
    {
        const auto hand = state.PlayerRecords[0].Hand();
        const auto it = std::find_if(hand.begin(), hand.end(), [id](CardCode c) { return rules::CardId(c) == id; });
        return *client.handControls.SlotControl(0, static_cast<int>(it - hand.begin()));
    }
    // Deal, bidding won by the local player at 30, the bottom cards, the show question.
    void ToShowChoice()
    {
        Deliver(BidEnd(0, 30));
        Deliver(DealPacket(8, SeatOf(0), BottomCards()));
        Deliver(wire::ShowChoiceRequestBuilder().Seat(SeatOf(0)).Build());
    }
    void Key(ui::Key key)
    {
        main.form.KeyDown({.key = key});
        RunFor(kDispatchMs);
    }
    forms::AssistControls& assist = client.assist;
};

// A card of the dealt hand or of the bottom by its id.
CardCode CardOfId(int id)
{
    for (const auto& cards : {ShapedHand(), BottomCards()})
        for (CardCode c : cards)
            if (rules::CardId(c) == id)
                return c;
    return CardCode{};
}

std::vector<std::uint8_t> Bytes(const std::vector<Packet>& packets)
{
    std::vector<std::uint8_t> bytes;
    for (const Packet& p : packets)
        bytes.insert(bytes.end(), p.Bytes().begin(), p.Bytes().end());
    return bytes;
}

// One hand played twice: by auto-play, and by a person who clicks what auto-play chose. Each
// step sends the same bytes.
TEST(AutoPlay, SendsWhatAPersonsClicksSendForTheSameChoice)
{
    AssistHarness robot;
    AssistHarness person;
    for (AssistHarness* h : {&robot, &person}) {
        h->Deliver(DealPacket(25, SeatOf(0), ShapedHand()), kDealMs);
        h->Deliver(FirstBidStep(0));
        h->TakeSent();
    }
    robot.Key(ui::Key::F2);
    ASSERT_TRUE(robot.client.autoPlay.On());
    EXPECT_TRUE(robot.assist.TuoGuanBadge.Visible());

    // The bid: nothing before the pause (the key press ran kDispatchMs of it), then one packet.
    robot.RunFor(kPauseMs - kDispatchMs - 100);
    EXPECT_TRUE(robot.Sent().empty());
    robot.RunFor(200);
    const auto bid = robot.TakeSent();
    ASSERT_EQ(bid.size(), 1u);
    const int points = wire::BidView(bid[0]).Bid();
    EXPECT_EQ(points, strategy::ChooseBid(strategy::Kind::New, person.state.PlayerRecords[0].Hand(), 0));
    for (std::size_t k = 0; k < person.main.btnJiaofen.size(); ++k) {
        const int choice = person.state.BidButtonValue[k];
        if (person.main.btnJiaofen[k]->Visible() && (choice == 3 ? 0 : 10 * (choice + 1)) == points) {
            person.Click(*person.main.btnJiaofen[k]);
            break;
        }
    }
    EXPECT_EQ(Bytes(bid), Bytes(person.TakeSent()));

    // The show choice.
    for (AssistHarness* h : {&robot, &person})
        h->ToShowChoice();
    robot.RunFor(kPauseMs + 100);
    const auto show = robot.TakeSent();
    ASSERT_EQ(show.size(), 1u);
    const bool shows = wire::ShowChoiceView(show[0]).WantsHandShown();
    person.Click(*person.main.tanOperation[shows ? kShowButton : 1]);
    EXPECT_EQ(Bytes(show), Bytes(person.TakeSent()));

    // Three plays: the lead, then two answers to the left player's plays.
    const std::vector<std::vector<CardCode>> answers{
        {}, {MakeCard(4, 8, 90)}, {MakeCard(8, 8, 91), MakeCard(8, 4, 92)}};
    for (std::size_t step = 0; step < answers.size(); ++step) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        const auto& cards = answers[step];
        for (AssistHarness* h : {&robot, &person}) {
            h->Deliver(cards.empty() ? PlayPacket(1, 0, TurnKind::Lead, 0, {})
                                     : PlayPacket(1, 0, TurnKind::Ordinary, cards.size() == 1 ? 1 : 2, cards));
            h->TakeSent();
        }
        robot.RunFor(kPauseMs + 100);
        const auto play = robot.TakeSent();
        ASSERT_EQ(play.size(), 1u);
        const wire::PlayOrPassView view(play[0]);
        if (view.IsPass()) {
            person.main.Operation[kPassAction]->onClick({.button = ui::MouseButton::Left});
        } else {
            for (std::uint8_t id : view.CardIds())
                person.Click(person.HandCard(id));
            person.main.Operation[kPlayAction]->onClick({.button = ui::MouseButton::Left});
        }
        person.RunFor(kDispatchMs);
        EXPECT_EQ(Bytes(play), Bytes(person.TakeSent()));
        // The server's echo of the play, then the turn moves on.
        for (AssistHarness* h : {&robot, &person}) {
            std::vector<CardCode> echoed;
            for (std::uint8_t id : view.CardIds())
                echoed.push_back(CardOfId(id));
            rules::SortHand(echoed);
            if (!echoed.empty())
                rules::ClassifyPlay(echoed, false);
            h->Deliver(PlayPacket(0, 3, TurnKind::Ordinary, view.PlayTypeCode(), echoed));
        }
        EXPECT_TRUE(robot.client.autoPlay.On());
    }
}

TEST(AutoPlay, APersonTakesTheGameBackByBadgeButtonKeyOrCard)
{
    AssistHarness h;
    h.Deliver(DealPacket(25, SeatOf(0), ShapedHand()), kDealMs);
    const struct {
        const char* name;
        std::function<void()> off;
    } ways[] = {
        {"the badge", [&] { h.Click(h.assist.TuoGuanBadge); }},
        {"the button", [&] { h.Click(h.assist.TuoGuan); }},
        {"F2", [&] { h.Key(ui::Key::F2); }},
        {"an own card", [&] { h.Click(h.HandCard(5)); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        h.Click(h.assist.TuoGuan);
        ASSERT_TRUE(h.client.autoPlay.On());
        way.off();
        EXPECT_FALSE(h.client.autoPlay.On());
        EXPECT_FALSE(h.assist.TuoGuanBadge.Visible());
    }
    // Off, the bid turn waits for the person: nothing goes out by itself within the pause.
    h.Deliver(FirstBidStep(0));
    h.TakeSent();
    h.RunFor(3 * kPauseMs);
    EXPECT_TRUE(h.Sent().empty());
}

TEST(AutoPlay, APlayTheServerDidNotTakeSwitchesItOffWithANotice)
{
    AssistHarness h;
    h.Deliver(DealPacket(25, SeatOf(0), ShapedHand()), kDealMs);
    h.Deliver(BidEnd(1, 20));
    h.Deliver(DealPacket(8, SeatOf(1), BottomCards()));
    h.Key(ui::Key::F2);
    h.Deliver(PlayPacket(1, 0, TurnKind::Lead, 0, {}));
    h.RunFor(kPauseMs + 100);
    ASSERT_EQ(h.TakeSent().size(), 1u);
    // The server answered for the seat with a pass instead (it never took the play).
    h.Deliver(PlayPacket(0, 3, TurnKind::Ordinary, 0, {}));
    EXPECT_FALSE(h.client.autoPlay.On());
    const auto& lines = h.main.Sysmsg[0]->Items();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "托管的出牌未被服务器接受，托管已取消。"), lines.end());
}

int Shown(AssistHarness& h, int rank)
{
    return std::stoi(h.assist.JiPaiCount[static_cast<std::size_t>(rank - rules::kLowestRank)]->Caption());
}

TEST(CardCounter, CountsWhatTheLocalPlayerHasNotSeenPerHand)
{
    AssistHarness h;
    EXPECT_FALSE(h.assist.JiPaiPanel.Visible());
    h.Key(ui::Key::F3);
    EXPECT_TRUE(h.assist.JiPaiPanel.Visible());
    h.Deliver(DealPacket(25, SeatOf(0), ShapedHand()), kDealMs);
    // Own hand: two 3s, four 6s, one 2, no joker.
    EXPECT_EQ(Shown(h, 3), 6);
    EXPECT_EQ(Shown(h, 6), 4);
    EXPECT_EQ(Shown(h, 15), 7);
    EXPECT_EQ(Shown(h, rules::kRankBigJoker), 2);
    h.Deliver(BidEnd(1, 20));
    h.Deliver(DealPacket(8, SeatOf(1), BottomCards()));
    // The left player leads a pair of 2s, the top player beats it with two big jokers.
    h.Deliver(PlayPacket(1, 0, TurnKind::Ordinary, 2, {MakeCard(15, 2, 60), MakeCard(15, 1, 61)}));
    h.Deliver(PlayPacket(0, 3, TurnKind::Ordinary, 0, {}));
    h.Deliver(PlayPacket(3, 2, TurnKind::Ordinary, 0, {}));
    h.Deliver(PlayPacket(
        2, 1, TurnKind::Ordinary, 2, {MakeCard(rules::kRankBigJoker, 0, 70), MakeCard(rules::kRankBigJoker, 0, 71)}));
    EXPECT_EQ(Shown(h, 15), 5);
    EXPECT_EQ(Shown(h, rules::kRankBigJoker), 0);
    EXPECT_EQ(h.client.counter.LastPlayer(), 2);
    // An own play: out of the hand and on the table, the count stays.
    h.Deliver(PlayPacket(1, 0, TurnKind::Lead, 0, {}));
    h.Click(h.HandCard(1));
    h.Click(h.HandCard(2));
    h.main.Operation[kPlayAction]->onClick({.button = ui::MouseButton::Left});
    h.Deliver(PlayPacket(0, 3, TurnKind::Ordinary, 2, {MakeCard(3, 2, 1), MakeCard(3, 4, 2)}));
    EXPECT_EQ(Shown(h, 3), 6);

    // A reconnect in the middle of the hand: the counts give way to the note.
    wire::Packet accepted(wire::Command::ReconnectAnswer);
    accepted.SetByte(wire::offset::kChoice, 1);
    h.Deliver(accepted);
    EXPECT_TRUE(h.client.counter.MayMiss());
    EXPECT_TRUE(h.assist.JiPaiNote.Visible());
    EXPECT_FALSE(h.assist.JiPaiCount[0]->Visible());

    // The next hand counts afresh.
    h.Deliver(DealPacket(25, SeatOf(0), ShapedHand()), kDealMs);
    EXPECT_FALSE(h.assist.JiPaiNote.Visible());
    EXPECT_TRUE(h.assist.JiPaiCount[0]->Visible());
    EXPECT_EQ(Shown(h, 15), 7);
    EXPECT_EQ(Shown(h, rules::kRankBigJoker), 2);
}

TEST(CardCounter, ThePanelIsRememberedUnderItsOwnKey)
{
    AssistHarness h;
    h.Click(h.assist.JiPaiQi);
    EXPECT_TRUE(h.assist.JiPaiPanel.Visible());
    std::ifstream file(h.platform.ProgramFolder() + "/" + kSettingsFile);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("CardCounter=1"), std::string::npos) << text.str();
    // A client started later in this folder shows the panel from the start.
    EXPECT_TRUE(CardCounter(h.client.hand.Table(), h.platform, h.assist).Shown());
    h.Key(ui::Key::F3);
    EXPECT_FALSE(h.assist.JiPaiPanel.Visible());
    EXPECT_FALSE(CardCounter(h.client.hand.Table(), h.platform, h.assist).Shown());
}

} // namespace
} // namespace qfpy::hand::testing
