#include "client/client.h"

#include "session/hall_codes.h"

namespace qfpy::client {

namespace {

// Changes of picture the chat button makes when a line from another player arrives.
constexpr int kChatBlinks = 8;

} // namespace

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
    , m_platform(platform)
{
    main.form.onResize = [this] { layout.WindowResized(); };
    main.form.onMinimize = [this] { layout.WindowMinimized(); };
    main.AnNiu[forms::kBarStart]->onClick = [this](const ui::MouseEvent&) {
        // The start button's hover picture turns to continue from its first click on.
        main.StartButtonClicked = true;
        hand.settlement.ContinueClick();
    };
}

session::SessionSeams Client::Seams(const SeamOverrides& overrides)
{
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
    illegalPlay.UseSmallBanner(state.UiScale < 1.0);
    chat.LayOut();
}

void Client::StartChatBlink()
{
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
    for (int p = 0; p < forms::kPositions; ++p)
        forms.push_back(&chat.bubbles.Window(p).form);
    return forms;
}

} // namespace qfpy::client
