/*
 * Builds the table client from its subsystems and serves as the seam each of them calls back
 * through, forwarding every call to the subsystem that owns it. Members are built in their
 * declaration order, so a member passed to another (pictures.Tables() into layout, layout.places
 * into handControls, hand.Table() into turn) must be declared earlier. The constructor then hooks
 * the main window and the assist buttons. Server commands go to the hand flow first, then to the
 * card counter where it keeps count, and end with autoPlay.Check() so auto-play judges the updated
 * table.
 */
#include "client/client.h"

#include "session/hall_codes.h"

namespace qfpy::client {

namespace {

// Changes of picture the chat button makes when a line from another player arrives.
constexpr int kChatBlinks = 8;

} // namespace

// Each reference passed here must name a member already built, so reordering the fields in the
// header would hand a subsystem an unconstructed neighbour. Seams(overrides) gives the session
// either the test's objects or this client itself.
Client::Client(platform::Platform& platform, SeamOverrides overrides)
    : pictures(platform.Resources(), main, score, hero)
    , sideWindows(platform.Resources(), score, hero, vosSet, exitDialog, notice)
    , layout(state, main, hero, platform.Resources(), pictures.Tables(), *this, *this)
    , sound(platform, state, main, vosSet, pictures.Tables())
    , session(platform, state, {main, score, hero, notice, exitDialog, reconnectWindow}, Seams(overrides))
    , handControls(state, main, layout.places, platform.Resources(), pictures.Tables(), *this)
    , bombAnimation(platform, main.bombPlayer)
    , hand({state, main, layout.places, handControls, pictures.Tables(), platform.Resources()}, platform, exitDialog,
          *this, *this, *this, bombAnimation, score, hero)
    , illegalPlay(platform, chuPai, main)
    , turn(hand.Table(), platform, *this, *this, bombAnimation, hand.plays, illegalPlay, *this)
    , expiry(hand.Table(), *this, turn, hand.settlement)
    , informationPanel(state, main, information)
    , hover(state, main, platform.Resources(), pictures.Tables(), informationPanel)
    , chrome(main, score, platform.Resources(), *this)
    , chat(platform, state, {main, talk, phrases}, *this)
    , assist(main)
    , counter(hand.Table(), platform, assist)
    , autoPlay(hand.Table(), platform, assist, hand.bidding, turn, counter)
    , m_platform(platform)
{
    main.form.onResize = [this] { layout.WindowResized(); };
    main.form.onMinimize = [this] { layout.WindowMinimized(); };
    main.AnNiu[forms::kBarStart]->onClick = [this](const ui::MouseEvent&) {
        // The start button's hover picture turns to continue from its first click on.
        main.StartButtonClicked = true;
        hand.settlement.ContinueClick();
    };
    // Runs after every subsystem is built, because WireAssist wraps whatever Pic1 mouse-move and
    // key-down handlers exist at that point. Assigning one of those handlers later would discard
    // the wrapper, and with it F2, F3 and the hover reset.
    WireAssist();
}

void Client::WireAssist()
{
    assist.TuoGuan.onClick = [this](const ui::MouseEvent&) { autoPlay.Toggle(); };
    assist.TuoGuanBadge.onClick = [this](const ui::MouseEvent&) { autoPlay.SetOn(false); };
    assist.JiPaiQi.onClick = [this](const ui::MouseEvent&) { counter.Toggle(); };
    assist.TuoGuan.onMouseMove = [this](const ui::MouseEvent&) { autoPlay.Hover(1); };
    assist.JiPaiQi.onMouseMove = [this](const ui::MouseEvent&) { autoPlay.Hover(2); };
    // Leaving the buttons is seen over the table, as for the other image buttons.
    main.Pic1.onMouseMove = [this, inner = std::move(main.Pic1.onMouseMove)](const ui::MouseEvent& e) {
        autoPlay.Hover(0);
        if (inner)
            inner(e);
    };
    // F2 switches auto-play, F3 the card counter; every other key goes where it went.
    for (auto* handler : {&main.form.onKeyDown, &main.Pic1.onKeyDown, &main.Pic2.onKeyDown}) {
        *handler = [this, inner = std::move(*handler)](const ui::KeyEvent& key) {
            // Each of the three handlers wraps its own former function, so F2 or F3 reaches the
            // same toggle whether the form, Pic1 or Pic2 has focus, and those two keys never reach
            // the old handler.
            if (key.key == ui::Key::F2)
                autoPlay.Toggle();
            else if (key.key == ui::Key::F3)
                counter.Toggle();
            else if (inner)
                inner(key);
        };
    }
}

void Client::OnHandStart(const wire::DealView& deal)
{
    // The deal animates with the table's events running: the counter waits for the whole hand.
    counter.BeginDeal();
    // The settlement is reset only when the deal view reports a new deal; otherwise its state
    // carries on into this hand.
    if (deal.IsNewDeal())
        hand.settlement.NewHand();
    hand.deal.OnHandStart(deal);
    counter.OnHandStart();
    autoPlay.Check();
}

void Client::OnBottomCards(const wire::DealView& deal)
{
    hand.deal.OnBottomCards(deal);
    counter.Refresh();
    autoPlay.Check();
}

void Client::OnShownHand(const wire::DealView& deal)
{
    hand.bidding.OnShownHand(deal);
    counter.Refresh();
    autoPlay.Check();
}

void Client::OnBidding(const wire::BiddingView& bidding)
{
    hand.bidding.OnBidding(bidding);
    autoPlay.Check();
}

void Client::OnShowHandChoice(const wire::ShowChoiceRequestView& request)
{
    hand.bidding.OnShowHandChoice(request);
    autoPlay.Check();
}

void Client::OnPlay(const wire::PlayView& play)
{
    hand.plays.OnPlay(play);
    counter.OnPlay(play);
    autoPlay.OnPlay(play);
    autoPlay.Check();
}

void Client::PlayedForUs(const wire::PlayView& play)
{
    // Auto-play is told only when turn.PlayedForUs changed record 0's count: 17 before and 15
    // after triggers ServerPlayedForUs, while an unchanged 17 does not.
    const std::int16_t before = state.PlayerRecords[0].count;
    turn.PlayedForUs(play);
    if (state.PlayerRecords[0].count != before)
        autoPlay.ServerPlayedForUs();
}

void Client::TableLeft()
{
    hand.TableLeft();
    autoPlay.TableLeft();
}

session::SessionSeams Client::Seams(const SeamOverrides& overrides)
{
    // A non-null override wins; a null one falls back to this client. The static_cast picks the
    // matching private base, since Client derives from all five seam interfaces.
    return {
        overrides.game ? *overrides.game : static_cast<session::GameCommands&>(*this),
        overrides.countdowns ? *overrides.countdowns : static_cast<session::CountdownActions&>(*this),
        overrides.resets ? *overrides.resets : static_cast<session::TableResets&>(*this),
        overrides.sounds ? *overrides.sounds : static_cast<session::SessionSounds&>(*this),
        overrides.drawing ? *overrides.drawing : static_cast<session::TableDrawing&>(*this),
    };
}

void Client::LayoutTablePanels()
{
    layout.LayoutTablePanels();
    // The score board, the records panel, the settings, the dialogs and the illegal-play notice
    // scale with the table.
    score.LayOut(state.UiScale);
    hero.LayOut(state.UiScale);
    sideWindows.LayOut(state.UiScale);
    chuPai.LayOut(state.UiScale);
    // Below full scale, e.g. 0.8, the illegal-play notice uses its small banner; at 1.0 and above
    // it uses the normal one.
    illegalPlay.UseSmallBanner(state.UiScale < 1.0);
    chat.LayOut();
    counter.LayOut();
    autoPlay.LayOut();
}

void Client::StartChatBlink()
{
    // Restarts the blink from zero even while one is running, so each new line gives the full
    // kChatBlinks picture changes.
    session.pump.BlinkCount = kChatBlinks;
    session.pump.BlinkOn = true;
    session.pump.blinkCounter = 0;
}

void Client::MinimizeTableRestoreHall()
{
    main.form.SetWindowState(ui::WindowState::Minimized);
    session.RestoreHallWindow();
}

void Client::ResetHandData()
{
    hand.ResetHandData();
    counter.HandReset();
    session.ProfileCounter = 0;
}

void Client::AnnounceHandStart()
{
    session.PostToHall(session::hall::kHandStarted);
}

void Client::HidePanels()
{
    score.form.Hide();
    hero.form.Hide();
}

void Client::HideSideWindows()
{
    HidePanels();
    informationPanel.Hide();
    vosSet.form.Hide();
    exitDialog.form.Hide();
    illegalPlay.Hide();
    chat.HideChatWindows();
}

std::vector<ui::Form*> Client::Forms()
{
    std::vector<ui::Form*> forms{&main.form, &score.form, &hero.form, &notice.form, &exitDialog.form,
        &reconnectWindow.form, &vosSet.form, &chuPai.form, &talk.form, &phrases.form, &information.form};
    // The fixed windows come first, then the speech bubble of each position from 0 to kPositions -
    // 1 in that order.
    for (int p = 0; p < forms::kPositions; ++p)
        forms.push_back(&chat.bubbles.Window(p).form);
    return forms;
}

} // namespace qfpy::client
