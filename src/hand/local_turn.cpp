/*
 * Turns the local player's mouse and keys into actions on the shared table state. The constructor
 * binds every handler; Plays calls TurnOpened when the turn reaches this seat and PlayedForUs when
 * the server played for it. A submission goes from the raised cards through ClassifyPlay into
 * m_current and is checked against LastPlay by MayPlay. It is then sent as one packet, and its
 * cards are laid in a fan on the table, noted in PlayedCards for later hiding, and removed from
 * the hand. MyPlayTurn, PlayAllowed, MissedTurns, the hints and the clock are shared with Plays,
 * which arms PlayAllowed again on the next turn.
 */
#include "hand/local_turn.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "rules/compare.h"
#include "rules/hand.h"
#include "rules/hint.h"
#include "table/hand_layout.h"

namespace qfpy::hand {

namespace {

using rules::PlayType;
using state::CountdownKind;

// Position 0 is the local seat in every per-position array used here.
constexpr int kLocal = 0;
// Only play, hint and pass (buttons 0..2) open and close with the turn.
constexpr int kTurnButtons = 3;
// Play buttons 0..2 show entry 3 x index of the play-button table when not hovered.
constexpr int kButtonEntryStep = 3;

// Played cards are drawn at the side players' card size, not at the size of the cards in the hand.
constexpr double kPlayedCardWidth = table::kSideCardWidth;
constexpr double kPlayedCardHeight = table::kSideCardHeight;
// Each played card stands this fraction of a card width right of the one before: with width 60 at
// scale 1, the fourth card sits 0.22 x 3 x 60 = 39.6 pixels right of the first.
constexpr double kFanStep = 0.22;

// Loading the animation replaces this by the file's own loop count.
constexpr int kAnimationLoops = 0;

// After the last card the table waits before anything else happens.
constexpr int kLastCardPauseMs = 1000;

// The chat history opens at these fractions of the table window's size from the screen corner.
constexpr double kChatHistoryLeft = 0.30;
constexpr double kChatHistoryTop = 0.66;

} // namespace

// Every handler captures this, so the object must outlive the controls it wires. A card control's
// handler reports that control's index in the local row.
LocalPlay::LocalPlay(HandTable& view, platform::Platform& platform, HandLink& link, HandSounds& sounds,
    table::ucAniGIF& bombAnimation, Plays& plays, table::IllegalPlayNotice& notice, TurnNeighbours& neighbours)
    : m_c(view)
    , m_platform(platform)
    , m_link(link)
    , m_sounds(sounds)
    , m_bombAnimation(bombAnimation)
    , m_plays(plays)
    , m_notice(notice)
    , m_neighbours(neighbours)
{
    auto& main = m_c.main;
    for (std::size_t i = 0; i < main.cardImage[kLocal].size(); ++i)
        main.cardImage[kLocal][i]->onMouseDown
            = [this, i](const ui::MouseEvent& e) { CardMouseDown(static_cast<int>(i), e.button); };
    // Right-click plays from either table surface as well as from a card; other clicks on the
    // surfaces only close windows.
    main.Pic1.onMouseDown = [this](const ui::MouseEvent& e) { Pic1MouseDown(e.button); };
    main.Pic2.onMouseDown = [this](const ui::MouseEvent& e) { Pic2MouseDown(e.button); };
    for (std::size_t i = 0; i < main.Operation.size(); ++i)
        main.Operation[i]->onClick = [this, i](const ui::MouseEvent&) { OperationClick(static_cast<int>(i)); };
    main.Pic1.onKeyDown = [this](const ui::KeyEvent& key) { Pic1KeyDown(key); };
    main.Pic2.onKeyDown = [this](const ui::KeyEvent& key) { Pic2KeyDown(key); };
    // The table surface rarely holds the focus (the chat line takes it): keys nobody else takes
    // are the table's.
    main.form.onKeyDown = [this](const ui::KeyEvent& key) { Pic1KeyDown(key); };
    // Only these three bar buttons are wired here, and BarClick ignores any other index.
    for (int b : {forms::kBarSettings, forms::kBarHide, forms::kBarExit})
        main.AnNiu[static_cast<std::size_t>(b)]->onClick = [this, b](const ui::MouseEvent&) { BarClick(b); };
}

void LocalPlay::TurnOpened()
{
    // A notice left from the last turn has no business over the new one.
    m_notice.Hide();
}

// The server's cards are raised and then go through the ordinary removal of raised cards. LowerAll
// first keeps cards the player had raised from leaving with them.
void LocalPlay::PlayedForUs(const wire::PlayView& play)
{
    // A play the hand submitted left it when it was submitted; cards still held were played by
    // the server for this seat, and leave it now so that hand and server agree again.
    const auto hand = std::as_const(m_c.state.PlayerRecords[kLocal]).Hand();
    LowerAll();
    bool any = false;
    // At most kMaxPlayCards cards are read. A card the hand no longer holds is skipped, and when
    // none is held the hand is left untouched.
    for (int j = 0; j < std::min<int>(play.CardCount(), rules::kMaxPlayCards); ++j) {
        const auto found = std::find(hand.begin(), hand.end(), play.Card(static_cast<std::size_t>(j)));
        if (found == hand.end())
            continue;
        m_c.controls.RaiseSlot(static_cast<int>(found - hand.begin()));
        any = true;
    }
    if (!any)
        return;
    m_c.controls.RemovePlayedCards();
    m_c.controls.LayOutLocalHand();
}

void LocalPlay::CardMouseDown(int index, ui::MouseButton button)
{
    auto& state = m_c.state;
    // A right click on the row plays, whichever card it hit; a left click only toggles a card that
    // is still in the hand.
    if (button == ui::MouseButton::Right) {
        RightClickPlay();
        return;
    }
    if (button != ui::MouseButton::Left
        || !table::IsCardInHand(state.PlayerRecords[kLocal], m_c.places.positions[kLocal], index))
        return;
    // Any card click counts as activity and clears the missed-turn count.
    state.MissedTurns = 0;
    // ToggleCard reports whether the card ended up raised, and that picks the sound.
    m_sounds.PlayEffect(m_c.controls.ToggleCard(index) ? sound::Effect::CardRaised : sound::Effect::CardLowered);
}

void LocalPlay::RightClickPlay()
{
    auto& state = m_c.state;
    // All three gates must hold: it is this seat's turn, the server allows an answer, and
    // ActionCanGoOut agrees.
    if (!state.MyPlayTurn || !state.PlayAllowed || !m_c.ActionCanGoOut())
        return;
    state.MissedTurns = 0;
    SubmitPlay();
}

void LocalPlay::Pic1MouseDown(ui::MouseButton button)
{
    auto& state = m_c.state;
    // Chat windows close on any click. When ActionCanGoOut refuses a right-click play, the early
    // return also leaves the score and records panels open.
    m_neighbours.HideChatWindows();
    if (button == ui::MouseButton::Right && state.MyPlayTurn && state.PlayAllowed) {
        if (!m_c.ActionCanGoOut())
            return;
        state.MissedTurns = 0;
        SubmitPlay();
    }
    m_neighbours.HidePanels();
}

void LocalPlay::Pic2MouseDown(ui::MouseButton button)
{
    auto& state = m_c.state;
    if (button != ui::MouseButton::Right || !state.MyPlayTurn || !state.PlayAllowed || !m_c.ActionCanGoOut())
        return;
    state.MissedTurns = 0;
    SubmitPlay();
}

void LocalPlay::OperationClick(int index)
{
    auto& state = m_c.state;
    // Outside a session, play and pass only call ActionCanGoOut, whose answer is not used, and
    // nothing is sent.
    if (!state.SessionActive) {
        // Playing or passing is a game action; the other buttons only do nothing.
        if ((index == kPlayAction || index == kPassAction) && state.PlayAllowed)
            m_c.ActionCanGoOut();
        return;
    }
    // Passing stops the play clock before the PlayAllowed check, so the clock goes away even when
    // the pass itself is not allowed.
    if (index == kPassAction) {
        state.clock.Countdown = state.clock.PlayCountdownLength;
        state.clock.SetOn(CountdownKind::Play, false);
        HideClock(m_c);
    }
    m_notice.Hide();
    // Play, hint and pass (indices 0..2) need PlayAllowed and count as activity; last round and
    // reselect work at any time.
    if (index >= kPlayAction && index <= kPassAction) {
        if (!state.PlayAllowed)
            return;
        state.MissedTurns = 0;
    }
    switch (index) {
    case kPlayAction:
        SubmitPlay();
        break;
    case kHintAction:
        Hint();
        break;
    case kPassAction:
        Pass();
        break;
    case kLastRoundAction:
        m_plays.ShowPreviousTrick();
        break;
    case kReselectAction:
        LowerAll();
        break;
    default:
        // Sort, and anything else: nothing to do.
        break;
    }
}

void LocalPlay::Hint()
{
    auto& state = m_c.state;
    auto& hints = state.Hints;
    m_sounds.PlayEffect(sound::Effect::Hint);
    LowerAll();
    const auto hand = std::as_const(state.PlayerRecords[kLocal]).Hand();
    // With no last play, lead hints are used; otherwise follow hints against the last play. Either
    // list is computed once, because HintsReady stays set until Plays resets the hints when the
    // next turn opens.
    if (state.LastPlay.LastPlayType == PlayType::Invalid) {
        if (!hints.HintsReady) {
            rules::ComputeLeadHints(hand, hints);
            hints.HintsReady = true;
            hints.HintCursor = 0;
        }
    } else {
        if (!hints.HintsReady) {
            rules::ComputeFollowHints(hand, state.LastPlay.LastPlayType, state.LastPlay.Cards(), hints);
            hints.HintsReady = true;
            hints.HintCursor = 0;
        }
        if (hints.HintCount == 0) {
            // Nothing beats the play on the table: the hint passes.
            state.clock.SetOn(CountdownKind::Play, false);
            HideClock(m_c);
            state.MyPlayTurn = false;
            CloseTurnButtons();
            SendPass();
            m_notice.Hide();
            return;
        }
    }
    // Each press raises the option at the cursor and moves the cursor on, wrapping. With three
    // options, presses raise 0, 1, 2, 0, ...; a cursor left out of range starts again at 0.
    const int count = static_cast<int>(hints.Options().size());
    if (count == 0)
        return;
    if (hints.HintCursor < 0 || hints.HintCursor >= count)
        hints.HintCursor = 0;
    RaiseOption(hints.HintCursor);
    hints.HintCursor = (hints.HintCursor + 1) % count;
}

void LocalPlay::Pass()
{
    auto& state = m_c.state;
    // The sound and the closing of the turn happen even without PlayAllowed; only the packet needs
    // it.
    m_sounds.PlayEffect(sound::Effect::Pass);
    if (state.PlayAllowed)
        SendPass();
    state.clock.SetOn(CountdownKind::Play, false);
    HideClock(m_c);
    state.MyPlayTurn = false;
    LowerAll();
    CloseTurnButtons();
}

void LocalPlay::SendPass()
{
    m_link.SendPacket(wire::PlayOrPassBuilder().Seat(m_c.state.LocalSeat()).Pass().Build());
}

void LocalPlay::CloseTurnButtons()
{
    for (int b = 0; b < kTurnButtons; ++b) {
        ui::ImageControl& button = *m_c.main.Operation[static_cast<std::size_t>(b)];
        button.SetVisible(false);
        // Each button gets back its resting picture at entry 3 x index: entries 0, 3 and 6 for
        // play, hint and pass.
        m_c.LoadGif(button, m_c.tables.PlayButtonRes[static_cast<std::size_t>(kButtonEntryStep * b)]);
        button.SetEnabled(false);
    }
}

void LocalPlay::LowerAll()
{
    // Every slot up to the hand size is lowered, whether raised or not.
    const int n = static_cast<int>(m_c.state.PlayerRecords[kLocal].Hand().size());
    for (int i = 0; i < n; ++i)
        m_c.controls.LowerSlot(i);
}

void LocalPlay::RaiseOption(int option)
{
    const auto hand = std::as_const(m_c.state.PlayerRecords[kLocal]).Hand();
    // Cards of the option that the hand no longer holds are skipped.
    for (rules::CardCode code : m_c.state.Hints.Options()[static_cast<std::size_t>(option)].Cards()) {
        const auto found = std::find(hand.begin(), hand.end(), code);
        if (found == hand.end())
            continue;
        m_c.controls.RaiseSlot(static_cast<int>(found - hand.begin()));
    }
}

void LocalPlay::SubmitPlay()
{
    auto& state = m_c.state;
    auto& main = m_c.main;
    // The selection holds the raised cards with their codes and controls. Nothing raised means
    // nothing happens, not even the notice.
    const table::Selection selection = m_c.controls.CollectSelection();
    const int n = selection.n;
    if (n == 0)
        return;

    std::array<rules::CardCode, rules::kMaxHandCards> cards = selection.codes;
    const auto chosen = std::span<rules::CardCode>(cards).first(static_cast<std::size_t>(n));
    // The classifier gets both the chosen cards and whether the whole hand holds the joker bomb;
    // the classified play lands in m_current.
    const bool jokerBomb = rules::HoldsJokerBomb(std::as_const(state.PlayerRecords[kLocal]).Hand());
    const PlayType type = rules::ClassifyPlay(chosen, jokerBomb, m_current);
    if (type == PlayType::Invalid || !rules::MayPlay(m_current, state.LastPlay)) {
        m_notice.Show();
        return;
    }

    // From here the turn is closed (clock stopped, buttons hidden and disabled), even though
    // PlayAllowed is checked only after the packet is built.
    state.clock.Countdown = state.clock.PlayCountdownLength;
    state.MyPlayTurn = false;
    state.clock.SetOn(CountdownKind::Play, false);
    HideClock(m_c);
    for (int b = 0; b < kTurnButtons; ++b) {
        main.Operation[static_cast<std::size_t>(b)]->SetVisible(false);
        main.Operation[static_cast<std::size_t>(b)]->SetEnabled(false);
    }

    // Each card of the play in key order, with the control that shows it in the hand.
    const auto played = m_current.Cards();
    std::array<std::int16_t, rules::kMaxHandCards> controls{};
    std::array<std::uint8_t, rules::kMaxHandCards> ids{};
    std::array<bool, rules::kMaxHandCards> taken{};
    // Each played card, in the classifier's order, is matched to the first unused selected slot
    // with the same code, so equal codes go to different controls. Selected [A, A, K] in slots 4,
    // 5, 6 and played [K, A, A] give controls 6, 4, 5.
    for (std::size_t i = 0; i < played.size(); ++i) {
        for (int s = 0; s < n; ++s) {
            const auto at = static_cast<std::size_t>(s);
            if (!taken[at] && selection.codes[at] == played[i]) {
                taken[at] = true;
                controls[i] = selection.cardSlots[at];
                break;
            }
        }
        ids[i] = static_cast<std::uint8_t>(rules::CardId(played[i]));
    }
    const wire::Packet packet = wire::PlayOrPassBuilder()
                                    .Seat(state.LocalSeat())
                                    .Play(static_cast<std::uint8_t>(type), std::span(ids).first(played.size()))
                                    .Build();
    if (!state.PlayAllowed)
        return;
    // PlayAllowed drops before sending, so a second click cannot send the play again; Plays sets
    // it anew when the turn comes back.
    state.PlayAllowed = false;
    m_link.SendPacket(packet);

    // LastPlay now holds this play, which MayPlay and the hints of later turns compare against.
    state.LastPlay.Record(type, played);

    const double sx = state.UiScale;
    const auto& place = m_c.places.positions[kLocal];
    // The fan starts half its width left of the anchor, and card i lies at start + 0.22 x i x card
    // width x scale.
    const double start = place.anchorX - table::FanHalfWidth(n) * sx;
    for (std::size_t i = 0; i < played.size(); ++i) {
        const int index = controls[i];
        // A slot outside the card controls is not drawn, though the count stored below still
        // includes it.
        if (index < 0 || index >= forms::kCardSlots)
            continue;
        m_c.controls.ShowCard(kLocal, index, false);
        m_c.controls.PutCard(kLocal, index, Pixels(start + kFanStep * static_cast<double>(i) * kPlayedCardWidth * sx),
            place.anchorY, m_c.Scaled(kPlayedCardWidth), Pixels(kPlayedCardHeight * sx),
            rules::CardFaceIndex(played[i]));
        m_c.controls.ShowCard(kLocal, index, true);
        // PlayedCards records each card's control so that Plays can hide or show this row later.
        state.PlayedCards.index[kLocal][i] = static_cast<std::int16_t>(index);
    }
    state.PlayedCards.count[kLocal] = static_cast<std::int16_t>(played.size());

    // Bombs of five to eight cards and the joker bomb start the animation; other plays do not.
    if (type == PlayType::JokerBomb || (type >= PlayType::Bomb5 && type <= PlayType::Bomb8)) {
        PlayBombAnimation(m_c, m_bombAnimation, type == PlayType::JokerBomb, kAnimationLoops);
    }

    m_c.controls.RemovePlayedCards();
    m_c.controls.LayOutLocalHand();
    // Once the hand is empty, the pause blocks the calling thread for a second.
    if (state.PlayerRecords[kLocal].count == 0)
        m_platform.SleepMs(kLastCardPauseMs);
    m_notice.Hide();
}

void LocalPlay::SubmitLowestCard()
{
    auto& state = m_c.state;
    const int n = static_cast<int>(state.PlayerRecords[kLocal].Hand().size());
    // An empty hand submits nothing.
    if (n == 0)
        return;
    LowerAll();
    // The hand is in hand order: its last card is the lowest.
    m_c.controls.RaiseSlot(n - 1);
    // SubmitPlay still classifies the single card and checks it against the last play.
    SubmitPlay();
}

void LocalPlay::PressHideKey()
{
    auto& state = m_c.state;
    m_neighbours.HideSideWindows();
    m_notice.Hide();
    m_c.main.form.SetWindowState(ui::WindowState::Minimized);
    m_neighbours.MinimizeHallWindow();
    // With QuickTimeout set, Plays gives later turns a one-second countdown; PlayCountdownLength
    // is zeroed too.
    state.QuickTimeout = true;
    state.HiddenMode = true;
    state.HiddenByHideKey = true;
    state.clock.PlayCountdownLength = 0;
}

void LocalPlay::Pic1KeyDown(const ui::KeyEvent& key)
{
    // The previous key is recorded before the switch, so every key, handled or not, takes part in
    // the pair test.
    const ui::Key previous = m_previousKey;
    m_previousKey = key.key;
    switch (key.key) {
    case ui::Key::Escape:
        m_neighbours.ToggleExitDialog();
        break;
    case ui::Key::F1:
        PressHideKey();
        break;
    case ui::Key::Alt:
    case ui::Key::C:
        // Alt then C, or C then Alt, opens the history. Clearing the previous key afterwards makes
        // a following Alt or C start a new pair instead of reopening the history at once.
        if ((key.key == ui::Key::C && previous == ui::Key::Alt)
            || (key.key == ui::Key::Alt && previous == ui::Key::C)) {
            const auto& form = m_c.main.form;
            // A 1000 x 700 table window, for example, opens it at about 300, 462.
            m_neighbours.ShowChatHistory(
                Pixels(kChatHistoryLeft * form.Width()), Pixels(kChatHistoryTop * form.Height()));
            m_previousKey = ui::Key::None;
        }
        break;
    default:
        break;
    }
}

void LocalPlay::Pic2KeyDown(const ui::KeyEvent& key)
{
    // The second surface handles only the hide key.
    if (key.key == ui::Key::F1)
        PressHideKey();
}

void LocalPlay::BarClick(int index)
{
    switch (index) {
    case forms::kBarSettings:
        m_neighbours.ToggleSettingsWindow();
        break;
    // The bar's hide button only minimizes the table and closes the side windows. Unlike F1, it
    // leaves the hall window and the time-outs alone.
    case forms::kBarHide:
        m_c.main.form.SetWindowState(ui::WindowState::Minimized);
        m_neighbours.HideSideWindows();
        break;
    case forms::kBarExit:
        m_neighbours.ToggleExitDialog();
        break;
    default:
        break;
    }
}

} // namespace qfpy::hand
