/*
 * Plays the local seat's turns while switched on: bids, the show choice and card plays are chosen
 * by the strategy module and made through the same clicks a person uses. Check starts a one-shot
 * pause timer when something is due, and its tick calls Act, which re-reads what is due and acts
 * once. After a play or pass, OnPlay waits for the server's echo for the local seat. An echo of
 * the other kind, a play the server made for the seat, or a play the local checks refuse switches
 * autoplay off with a notice in the first system list.
 */
#include "hand/auto_play.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "rules/compare.h"
#include "rules/hand.h"
#include "strategy/strategy.h"

namespace qfpy::hand {

namespace {

using rules::CardCode;
using rules::PlayType;

constexpr int kLocal = 0;
constexpr int kNoBidChoice = 3;
// Bid choices are button values: 10, 20 and 30 points map to 0, 1 and 2, and 3 means no bid.
constexpr int kPointsPerChoice = 10;
constexpr int kShowButton = 0;
constexpr int kDoNotShowButton = 1;
constexpr const char* kRefusedNotice = "托管的出牌未被服务器接受，托管已取消。";
constexpr const char* kNoPlayNotice = "托管找不到可出的牌，托管已取消。";

// Positions run in seat order; the turn passes to position 3 (at the right) first, so the
// turn-order index of position p is (4 - p) mod 4.
int TurnIndex(int position)
{
    // Position 3 gives 1, position 2 gives 2, position 1 gives 3, and position 0 stays 0.
    return (state::kPositions - position) % state::kPositions;
}

} // namespace

AutoPlay::AutoPlay(HandTable& view, platform::Platform& platform, forms::AssistControls& controls, Bidding& bidding,
    LocalPlay& turn, const CardCounter& counter)
    : m_c(view)
    , m_controls(controls)
    , m_bidding(bidding)
    , m_turn(turn)
    , m_counter(counter)
    , m_pause(platform.CreateTimer())
{
    m_pause->SetInterval(kAutoPlayPauseMs);
    m_pause->SetEnabled(false);
    // The tick disables the timer before acting, so each started pause leads to at most one
    // action.
    m_pause->SetTickHandler([this] {
        m_pause->SetEnabled(false);
        Act();
    });
    // A person taking a card in hand takes the game back.
    for (ui::ImageControl* card : m_c.main.cardImage[kLocal]) {
        // Wraps whatever handler each card has at this point and still calls it afterwards; a
        // handler assigned to the card later replaces this wrapper. Only a left press on a visible
        // card while autoplay is on takes the game back.
        card->onMouseDown = [this, card, inner = std::move(card->onMouseDown)](const ui::MouseEvent& e) {
            if (m_on && e.button == ui::MouseButton::Left && card->Visible())
                SetOn(false);
            if (inner)
                inner(e);
        };
    }
}

void AutoPlay::SetOn(bool on)
{
    m_on = on;
    // Any pending echo wait is dropped on every switch, so an echo for an earlier submission
    // cannot count as a refusal.
    m_awaitEcho = false;
    m_controls.TuoGuanBadge.SetVisible(on);
    if (on)
        m_controls.TuoGuanBadge.BringToFront();
    if (on)
        Check();
    else
        m_pause->SetEnabled(false);
}

AutoPlay::Due AutoPlay::WhatIsDue() const
{
    const auto& state = m_c.state;
    if (!state.SessionActive)
        return Due::Nothing;
    // The check order sets priority: a play turn comes before the show choice and the bid buttons,
    // and a play is due only while the local seat still holds cards.
    if (state.MyPlayTurn && state.PlayAllowed && state.PlayerRecords[kLocal].count > 0)
        return Due::Play;
    if (state.ShowChoicePending && m_c.main.tanOperation[kShowButton]->Visible())
        return Due::ShowChoice;
    for (const ui::ImageControl* button : m_c.main.btnJiaofen) {
        if (button->Visible() && button->Enabled())
            return Due::Bid;
    }
    return Due::Nothing;
}

void AutoPlay::Check()
{
    // Returns while the pause runs, so repeated checks neither restart nor lengthen it.
    if (!m_on || m_pause->Enabled() || WhatIsDue() == Due::Nothing)
        return;
    m_pause->SetEnabled(true);
}

void AutoPlay::Act()
{
    if (!m_on)
        return;
    // What is due is read again at the tick, because the table may have changed during the pause.
    switch (WhatIsDue()) {
    case Due::Bid:
        Bid();
        break;
    case Due::ShowChoice:
        ShowChoice();
        break;
    case Due::Play:
        Play();
        break;
    case Due::Nothing:
        break;
    }
}

void AutoPlay::Bid()
{
    const auto& state = m_c.state;
    const auto hand = std::as_const(state.PlayerRecords[kLocal]).Hand();
    const int points = strategy::ChooseBid(strategy::Kind::New, hand, state.StandingBid);
    // A 20-point bid gives choice 1; zero or fewer points give the no-bid value 3.
    const int choice = points > 0 ? points / kPointsPerChoice - 1 : kNoBidChoice;
    int button = -1;
    int noBid = -1;
    for (std::size_t k = 0; k < m_c.main.btnJiaofen.size(); ++k) {
        const ui::ImageControl& b = *m_c.main.btnJiaofen[k];
        if (!b.Visible() || !b.Enabled())
            continue;
        // When several live buttons carry the choice, the last one wins. With no match the no-bid
        // button is pressed, and with neither shown nothing is clicked.
        if (state.BidButtonValue[k] == choice)
            button = static_cast<int>(k);
        if (state.BidButtonValue[k] == kNoBidChoice)
            noBid = static_cast<int>(k);
    }
    if (button < 0)
        button = noBid;
    if (button >= 0)
        m_bidding.BidButtonClick(button);
}

void AutoPlay::ShowChoice()
{
    const auto hand = std::as_const(m_c.state.PlayerRecords[kLocal]).Hand();
    m_bidding.ShowChoiceClick(strategy::ChooseShow(strategy::Kind::New, hand) ? kShowButton : kDoNotShowButton);
}

void AutoPlay::Play()
{
    const auto& state = m_c.state;
    const auto hand = std::as_const(state.PlayerRecords[kLocal]).Hand();
    strategy::Situation s;
    s.hand = hand;
    // Positions become turn-order indices for the strategy; with no landlord yet, index 0 is
    // passed.
    s.landlord = state.Landlord >= 0 ? TurnIndex(state.Landlord) : 0;
    for (int p = 0; p < state::kPositions; ++p)
        s.cardsLeft[static_cast<std::size_t>(TurnIndex(p))] = state.PlayerRecords[static_cast<std::size_t>(p)].count;
    // An Invalid last play type marks a lead.
    s.leading = state.LastPlay.LastPlayType == PlayType::Invalid;
    if (!s.leading) {
        s.lastType = state.LastPlay.LastPlayType;
        s.lastCards = state.LastPlay.Cards();
        s.lastPlayer = m_counter.LastPlayer() > 0 ? TurnIndex(m_counter.LastPlayer()) : -1;
    }
    s.played = m_counter.Played();
    const strategy::Decision d = strategy::ChoosePlay(strategy::Kind::New, s);

    if (d.pass) {
        // Passing on the lead is not an option, so autoplay gives up instead.
        if (s.leading) {
            m_c.main.Sysmsg[0]->AddItem(kNoPlayNotice);
            SetOn(false);
            return;
        }
        m_awaitEcho = true;
        m_sentPass = true;
        m_turn.OperationClick(kPassAction);
        return;
    }
    // The local checks first: a play they would refuse is never made.
    std::array<CardCode, rules::kMaxPlayCards> cards{};
    std::copy(d.Cards().begin(), d.Cards().end(), cards.begin());
    const auto chosen = std::span<CardCode>(cards).first(d.count);
    // The same sort and classification a person's play goes through; the joker-bomb flag comes
    // from the whole hand.
    rules::SortHand(chosen);
    const PlayType type = rules::ClassifyPlay(chosen, rules::HoldsJokerBomb(hand));
    if (type == PlayType::Invalid || !rules::MayPlay(chosen, type, state.LastPlay)) {
        m_c.main.Sysmsg[0]->AddItem(kNoPlayNotice);
        SetOn(false);
        return;
    }
    // The chosen cards raised, as a person's clicks would, then the play button.
    const int n = static_cast<int>(hand.size());
    for (int i = 0; i < n; ++i)
        m_c.controls.LowerSlot(i);
    std::array<bool, rules::kMaxHandCards> used{};
    // The used flags send duplicate codes to distinct slots, so two equal cards in the decision
    // raise two different slots holding that code.
    for (CardCode c : d.Cards()) {
        for (int i = 0; i < n; ++i) {
            if (!used[static_cast<std::size_t>(i)] && hand[static_cast<std::size_t>(i)] == c) {
                used[static_cast<std::size_t>(i)] = true;
                m_c.controls.RaiseSlot(i);
                break;
            }
        }
    }
    m_awaitEcho = true;
    m_sentPass = false;
    m_turn.OperationClick(kPlayAction);
    // Still our turn: the submission did not go (a refused selection, a link that is down).
    if (m_on && state.MyPlayTurn && state.PlayAllowed) {
        m_awaitEcho = false;
        m_c.main.Sysmsg[0]->AddItem(kNoPlayNotice);
        SetOn(false);
    }
}

void AutoPlay::OnPlay(const wire::PlayView& play)
{
    // Only the first echo for the local seat after a submission counts.
    if (!m_awaitEcho || m_c.PositionOf(play.Seat()) != kLocal)
        return;
    m_awaitEcho = false;
    // An echo of the other kind (a play where a pass was sent, or the reverse) means the server
    // did not take the submitted action.
    if (m_on && play.IsPass() != m_sentPass)
        Refused();
}

void AutoPlay::ServerPlayedForUs()
{
    if (m_on)
        Refused();
}

void AutoPlay::Refused()
{
    m_c.main.Sysmsg[0]->AddItem(kRefusedNotice);
    SetOn(false);
}

void AutoPlay::TableLeft()
{
    SetOn(false);
}

void AutoPlay::LayOut()
{
    // The hover state resets, and both assist buttons are shown again; the badge is shown only
    // while autoplay is on.
    m_hovered = 0;
    ShowPictures();
    m_controls.TuoGuan.SetVisible(true);
    m_controls.JiPaiQi.SetVisible(true);
    m_controls.TuoGuanBadge.SetVisible(m_on);
}

void AutoPlay::Hover(int button)
{
    // An unchanged hover skips reloading the pictures.
    if (button == m_hovered)
        return;
    m_hovered = button;
    ShowPictures();
}

void AutoPlay::ShowPictures()
{
    // The small screen's pictures are numbered kAssistSmallOffset further on. Hover 1 lights
    // TuoGuan, hover 2 lights JiPaiQi, and any other value lights neither.
    const int offset = m_c.SmallScreen() ? kAssistSmallOffset : 0;
    m_c.LoadGif(m_controls.TuoGuan, (m_hovered == 1 ? kTuoGuanHoverPicture : kTuoGuanPicture) + offset);
    m_c.LoadGif(m_controls.TuoGuanBadge, kTuoGuanBadgePicture + offset);
    m_c.LoadGif(m_controls.JiPaiQi, (m_hovered == 2 ? kJiPaiQiHoverPicture : kJiPaiQiPicture) + offset);
}

} // namespace qfpy::hand
