#pragma once

// The table client as one object: the table's shared state, its windows and its subsystems,
// wired together on a platform. main() builds one on the Qt platform; tests build one on the
// virtual platform.
//
// Client implements the seams the session calls and forwards each to the subsystem that owns
// it; it holds no game logic of its own. Until the hand flow and chat arrive, the game commands
// have nobody to go to and are dropped here.

#include <string>
#include <vector>

#include "forms/main_form.h"
#include "forms/vos_set.h"
#include "platform/platform.h"
#include "session/seams.h"
#include "session/session.h"
#include "sound/sound_subsystem.h"
#include "state/table_state.h"
#include "table/table_layout.h"
#include "table/table_pictures.h"

namespace qfpy::client {

// Any seam given here replaces the client's own wiring of it (tests watch the session through
// them).
struct SeamOverrides {
    session::GameCommands* game = nullptr;
    session::CountdownActions* countdowns = nullptr;
    session::SessionSounds* sounds = nullptr;
    session::TableDrawing* drawing = nullptr;
};

class Client : private session::GameCommands,
               private session::CountdownActions,
               private session::SessionSounds,
               private session::TableDrawing,
               private table::ResetNeighbours,
               private table::WindowNeighbours {
public:
    explicit Client(platform::Platform& platform) : Client(platform, SeamOverrides{}) {}
    Client(platform::Platform& platform, SeamOverrides overrides);
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts the table for the hall's launch line.
    void Start(const std::string& launchLine) { session.Startup(launchLine); }

    // Every window, for a view to mirror.
    std::vector<ui::Form*> Forms();

    state::TableState state;
    forms::MainForm main;
    forms::ScoreForm score;
    forms::HeroForm hero;
    forms::NoticeDialog notice;
    forms::ExitDialog exitDialog;
    forms::ReconnectWindow reconnectWindow;
    forms::VosSet vosSet;
    table::TablePictures pictures;
    table::TableLayout layout;
    // The hand flow's sound cues are `sound` as a sound::HandSounds.
    sound::SoundSubsystem sound;
    session::Session session;

private:
    session::SessionSeams Seams(const SeamOverrides& overrides);

    // GameCommands
    void OnHandStart(const wire::DealView&) override {}
    void OnBottomCards(const wire::DealView&) override {}
    void OnShownHand(const wire::DealView&) override {}
    void OnBidding(const wire::BiddingView&) override {}
    void OnShowHandChoice(const wire::ShowChoiceRequestView&) override {}
    void OnPlay(const wire::PlayView&) override {}
    void OnSettlement(const wire::SettlementView&) override {}
    void OnChat(const wire::ChatView&) override {}
    // CountdownActions
    void PressHideKey() override {}
    bool LocalPlayerMustLead() override { return false; }
    void SubmitLowestCard() override {}
    // SessionSounds
    void StartSound() override { sound.channel.Startup(); }
    void StopSound() override { sound.channel.StopSound(); }
    void PlayCountdownWarning() override { sound.channel.PlayCountdownWarning(); }
    void AssignVoices() override { sound.AssignVoices(); }
    // TableDrawing
    void LoadImageResources(bool smallScreen) override { pictures.Load(smallScreen); }
    void PaintWindowFrame() override {}
    void LayoutTablePanels() override { layout.LayoutTablePanels(); }
    void LayoutTableCards() override { layout.LayoutTableCards(); }
    void ResetTable() override { layout.ResetTable(); }
    void ResetHandData() override { state.ResetHandData(); }
    void HideSpeechBubbles() override {}
    void ShowBarButton(int button, session::BarPicture picture) override
    {
        pictures.ShowBarButton(button, static_cast<int>(picture));
    }
    void LoadReadyMark(int position, int mark) override { pictures.LoadReadyMark(position, mark); }
    void ShowAvatar(int position, int portrait) override { pictures.ShowAvatar(position, portrait); }
    // ResetNeighbours (speech bubbles, the phrase window and the hand flow are still to come)
    void CloseSpeechBubbles() override {}
    void HidePhraseWindow() override {}
    void ClearHandFlow() override {}
    void ClearReconnect() override { session.ReconnectAttempts = 0; }
    // WindowNeighbours (HideSpeechBubbles and StopSound serve the session's seams too)
    void MinimizeHallWindow() override { session.MinimizeHallWindow(); }
    void SettleSpeechBubbles() override {}
};

}  // namespace qfpy::client
