#pragma once

// The table client as one object: the table's shared state, its windows and its subsystems,
// wired together on a platform. main() builds one on the Qt platform; tests build one on the
// virtual platform.
//
// Client implements the seams the session calls and forwards each to the subsystem that owns
// it; it holds no game logic of its own.

#include <string>
#include <vector>

#include "chat/chat.h"
#include "forms/chat_forms.h"
#include "forms/main_form.h"
#include "forms/vos_set.h"
#include "forms/assist_controls.h"
#include "hand/auto_play.h"
#include "hand/card_counter.h"
#include "hand/countdown_expiry.h"
#include "hand/hand_flow.h"
#include "hand/local_turn.h"
#include "platform/platform.h"
#include "session/seams.h"
#include "session/session.h"
#include "sound/sound_subsystem.h"
#include "state/table_state.h"
#include "table/ani_gif.h"
#include "table/hand_controls.h"
#include "table/hover_feedback.h"
#include "table/information_panel.h"
#include "table/illegal_play_notice.h"
#include "table/side_windows.h"
#include "table/table_layout.h"
#include "table/table_pictures.h"
#include "table/window_chrome.h"

namespace qfpy::client {

// Any seam given here replaces the client's own wiring of it (tests watch the session through
// them).
struct SeamOverrides {
    session::GameCommands* game = nullptr;
    session::CountdownActions* countdowns = nullptr;
    session::TableResets* resets = nullptr;
    session::SessionSounds* sounds = nullptr;
    session::TableDrawing* drawing = nullptr;
};

class Client : private session::GameCommands,
               private session::CountdownActions,
               private session::TableResets,
               private session::SessionSounds,
               private session::TableDrawing,
               private table::ResetNeighbours,
               private table::WindowNeighbours,
               private table::FaceLoadFailure,
               private hand::HandLink,
               private hand::HandSounds,
               private hand::LocalTurn,
               private hand::TurnNeighbours,
               private table::ChromeNeighbours,
               private chat::ChatLink {
public:
    explicit Client(platform::Platform& platform)
        : Client(platform, SeamOverrides{})
    {
    }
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
    // The side windows' backgrounds and the dialogs' buttons.
    table::SideWindows sideWindows;
    table::TableLayout layout;
    sound::SoundSubsystem sound;
    session::Session session;
    table::HandControls handControls;
    table::ucAniGIF bombAnimation;
    hand::HandFlow hand;
    forms::ChuPaiForm chuPai;
    table::IllegalPlayNotice illegalPlay;
    hand::LocalPlay turn;
    hand::CountdownExpiry expiry;
    // The window's frame and caption buttons, the image buttons' hover pictures, the player
    // information panel.
    forms::InformationForm information;
    table::InformationPanel informationPanel;
    table::HoverFeedback hover;
    table::WindowChrome chrome;
    forms::Talk talk;
    forms::huifu phrases;
    chat::Chat chat;
    // Beside the local hand: auto-play (托管) and the card counter (记牌器).
    forms::AssistControls assist;
    hand::CardCounter counter;
    hand::AutoPlay autoPlay;

private:
    session::SessionSeams Seams(const SeamOverrides& overrides);
    void WireAssist();

    // GameCommands
    // The counter and auto-play look at the table after each command.
    void OnHandStart(const wire::DealView& deal) override;
    void OnBottomCards(const wire::DealView& deal) override;
    void OnShownHand(const wire::DealView& deal) override;
    void OnBidding(const wire::BiddingView& bidding) override;
    void OnShowHandChoice(const wire::ShowChoiceRequestView& request) override;
    void OnPlay(const wire::PlayView& play) override;
    void OnSettlement(const wire::SettlementView& sheet) override { hand.settlement.OnSettlement(sheet); }
    void OnChat(const wire::ChatView& line) override { chat.ShowChatMessage(line); }
    // CountdownActions
    void CountdownExpired(state::CountdownKind kind) override { expiry.Expire(kind); }
    // TableResets, also the hand's (HandLink): each subsystem its own part. The table's reset
    // asks its neighbours (below) for theirs.
    void ResetTable() override { layout.ResetTable(); }
    void ResetHandData() override;
    void TableLeft() override;
    void LinkRestoredInHand() override { counter.LinkRestoredInHand(); }
    // SessionSounds
    void StartSound() override { sound.channel.Startup(); }
    void StopSound() override { sound.channel.StopSound(); }
    void PlayCountdownWarning() override { sound.channel.PlayCountdownWarning(); }
    void AssignVoices() override { sound.AssignVoices(); }
    // TableDrawing
    void LoadImageResources(bool smallScreen) override { pictures.Load(smallScreen); }
    void PaintWindowFrame() override { chrome.PaintSkin(); }
    void LayoutTablePanels() override;
    void LayoutTableCards() override { layout.LayoutTableCards(); }
    void HideSpeechBubbles() override { chat.bubbles.HideAll(); }
    void ShowBarButton(int button, session::BarPicture picture) override
    {
        pictures.ShowBarButton(button, static_cast<int>(picture));
    }
    void LoadReadyMark(int position, int mark) override { pictures.LoadReadyMark(position, mark); }
    void ShowAvatar(int position, int portrait) override { pictures.ShowAvatar(position, portrait); }
    // ResetNeighbours
    void CloseSpeechBubbles() override { chat.bubbles.UnloadAll(); }
    void HidePhraseWindow() override { chat.HidePhraseWindow(); }
    void ClearHandFlow() override { hand.ClearHandFlow(); }
    void ClearReconnect() override { session.ReconnectAttempts = 0; }
    // WindowNeighbours (HideSpeechBubbles and StopSound serve the session's seams too)
    void MinimizeHallWindow() override { session.MinimizeHallWindow(); }
    void SettleSpeechBubbles() override { chat.bubbles.SettleAll(); }
    // FaceLoadFailure
    void ShowFaceError(const std::string& text) override { m_platform.MessageBox(text, ""); }
    void MinimizeTableRestoreHall() override;
    // HandLink (ResetTable and ResetHandData serve the session's seam too)
    void SendPacket(const wire::Packet& packet) override { session.SendPacket(packet); }
    void AnnounceHandStart() override;
    void StopKeepAlive() override { session.TimerKeepAlive().SetEnabled(false); }
    // HandSounds
    void PlayEffect(sound::Effect effect) override { sound.PlayEffect(effect); }
    // LocalTurn
    void TurnOpened() override { turn.TurnOpened(); }
    void PlayedForUs(const wire::PlayView& play) override;
    // TurnNeighbours (MinimizeHallWindow serves the table's neighbours too)
    void ToggleExitDialog() override { session.ToggleExitDialog(); }
    void ToggleSettingsWindow() override { sound.ToggleSettingsWindow(); }
    void HideSideWindows() override;
    void HideChatWindows() override { chat.HideChatWindows(); }
    void HidePanels() override;
    void ShowChatHistory(int left, int top) override { chat.ShowChatHistory(left, top); }
    // ChromeNeighbours (HideChatWindows and HidePhraseWindow serve the turn and the reset too)
    void WindowMinimized() override { layout.WindowMinimized(); }
    // ChatLink (SendPacket and PressHideKey serve the hand and the countdowns too)
    void StartChatBlink() override;
    void PressHideKey() override { turn.PressHideKey(); }

    platform::Platform& m_platform;
};

} // namespace qfpy::client
