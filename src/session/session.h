#pragma once

// The session and link: startup from the hall's line, the connection (direct or through the
// proxy), the send and receive rings, the 50 ms pump that drives everything timed, the
// dispatcher of received packets with the session commands, the hall link, leaving, resetting
// and reconnecting.
//
// The game itself (deal, bidding, plays, settlement, chat display, sound) lives above and is
// reached through GameHooks; the game reads and writes the shared flags of this class.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "forms/image_tables.h"
#include "forms/main_form.h"
#include "platform/platform.h"
#include "rules/player_record.h"
#include "session/launch.h"
#include "session/packet_log.h"
#include "session/profile.h"
#include "session/proxy.h"
#include "session/rings.h"
#include "session/timing.h"
#include "wire/packet.h"

namespace qfpy::session {

// What the session asks of the game above it. Every call has a harmless default so the
// session runs (and is tested) on its own.
class GameHooks {
public:
    virtual ~GameHooks() = default;

    // Startup.
    virtual void StartSound() {}
    virtual void StopSound() {}
    virtual void PaintWindowFrame() {}
    virtual void LayoutTablePanels() {}
    virtual void LayoutTableCards() {}

    // Game commands from the server.
    virtual void OnHandStart(const wire::Packet&) {}    // command 1, any other sub-code
    virtual void OnBottomCards(const wire::Packet&) {}  // command 1, sub-code 8
    virtual void OnShownHand(const wire::Packet&) {}    // command 1, sub-code 33
    virtual void OnBidding(const wire::Packet&) {}      // command 2
    virtual void OnShowHandChoice(const wire::Packet&) {}  // command 5
    virtual void OnPlay(const wire::Packet&) {}         // command 6
    virtual void OnSettlement(const wire::Packet&) {}   // command 9
    virtual void OnChat(const wire::Packet&) {}         // command 19

    // The table and the hand.
    virtual void ResetTable() {}
    virtual void ResetHandData() {}
    virtual void AssignVoices() {}
    virtual void HideSpeechBubbles() {}

    // The play countdown: the warning each second below 6, the hide key's action after too
    // many time-outs, and the automatic play of the lowest card when the local player leads.
    virtual void PlayCountdownWarning() {}
    virtual void EnterAutoMode() {}
    virtual bool LocalPlayerMustLead() { return false; }
    virtual void SubmitLowestCard() {}
};

// The windows the session writes to.
struct SessionForms {
    forms::MainForm& main;
    forms::ScoreForm& score;
    forms::HeroForm& hero;
    forms::NoticeDialog& notice;
    forms::ExitDialog& exit;
    forms::ReconnectWindow& reconnect;
};

// The pump's flags and tick counters (all false or 0 at startup).
struct PumpState {
    bool SendPending = false;
    bool DataArrived = false;
    bool ConnectPending = false;
    bool BlinkOn = false;
    bool WatchdogArmed = false;
    int BlinkCount = 0;
    int sendCounter = 0;
    int receiveCounter = 0;
    int connectCounter = 0;
    int blinkCounter = 0;
    int bidCounter = 0;
    int showCounter = 0;
    int playCounter = 0;
    int readyCounter = 0;
    int watchdogCounter = 0;
    int SilenceCount = 0;
};

// The turn clock shared by the four countdowns.
struct TurnClock {
    int Countdown = 0;
    bool BidCountdownOn = false;
    bool ShowChoiceCountdownOn = false;
    bool PlayCountdownOn = false;
    bool ReadyCountdownOn = false;
    int PlayCountdownLength = timing::kPlayCountdownSeconds;
};

// The window geometry startup chose for the screen.
struct ScreenFit {
    double UiScale = 1.0;
    bool framePainted = false;
    int windowWidth = 0;
    int windowHeight = 0;
    int pic1Left = 0;
    int pic1Top = 0;
    int pic1Width = 0;
    int pic1Height = 0;
};

// Fits the table window to a screen of `screen` pixels.
ScreenFit FitToScreen(platform::ScreenSize screen);

class Session {
public:
    Session(platform::Platform& platform, SessionForms forms, GameHooks& hooks);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs startup for the launch line. Ends the process (Platform::EndProcess) where startup
    // fails; otherwise returns with the connection under way.
    void Startup(const std::string& commandLine);

    // `SendPacket`: stamps the token (and packs OutgoingChatText into a chat packet) and queues
    // the packet; the pump writes one packet per tick.
    void SendPacket(wire::Packet packet);
    // `DispatchPacket`: one received packet.
    void DispatchPacket(const wire::Packet& packet);

    // The hall link.
    void HallMessageHandler(std::uint32_t code);
    void RestoreHallWindow();
    void MinimizeHallWindow();
    void PostToHall(std::uint32_t code);

    void LeaveTable();
    void ResetSession();
    void CloseTableSession();
    void StartReconnect();
    void ReconnectAttempt();

    // The exit dialog: the exit button (and the window's close button) toggles it.
    void ToggleExitDialog();
    void ExitDialogLeave();
    void NoticeDialogOk();

    // The window's own close (unload): sound stopped, log closed, process ended.
    [[noreturn]] void Unload();

    // Bytes from the link (the arrival handler).
    void OnArrival(std::span<const std::uint8_t> bytes);
    // One tick of the pump (TimerBong).
    void PumpTick();

    // --- shared state, read and written by the game above -----------------------------------
    LaunchFields fields;
    bool SpectatorMode = false;
    bool DataMode = false;
    bool AwaitingLogin = false;
    bool SessionActive = false;
    bool HandInProgress = false;
    bool TableCleared = false;
    bool Reconnected = false;
    bool AwaitingMyAction = false;
    bool PlayAllowed = false;
    bool MyPlayTurn = false;
    bool QuickTimeout = false;
    bool HiddenMode = false;
    // Play time-outs counted so far, the limit after which the table hides itself as the hide
    // key does, and whether it has been hidden that way since the window was last resized.
    int MissedTurns = 0;
    int TimeoutLimit = timing::kTimeoutsBeforeAutoMode;
    bool AutoMode = false;
    int SeatedCount = 0;
    int ProfileCounter = 0;
    int ReconnectAttempts = 0;
    std::uint16_t SessionToken = 0;
    std::string OutgoingChatText;
    std::array<double, forms::kPositions> CumulativeScore{};

    rules::PlayerRecords PlayerRecords{};
    PlayerProfiles Profiles{};
    TurnClock clock;
    PumpState pump;
    ScreenFit screen;
    forms::ImageTables images;
    wire::Packet LoginPacket;

    PacketRing SendRing;
    PacketRing ReceiveRing;

    platform::Timer& TimerBong() { return *m_timerBong; }
    platform::Timer& TimerKeepAlive() { return *m_timerKeepAlive; }
    ProxyHandshake& Proxy() { return m_proxy; }

private:
    // Startup steps.
    void FitWindow();
    void ReadCommandLine(const std::string& commandLine);
    void Connect();
    // Opens the game link as the launch line says: directly (the pump's connect task then sends
    // the login; `startPump` turns the pump on) or through the proxy.
    void OpenLink(bool startPump);

    // Pump tasks.
    void SendTask();
    void ReceiveTask();
    void ConnectTask();
    void BlinkTask();
    bool CountdownStep();
    void BidCountdownTask();
    void ShowChoiceCountdownTask();
    void PlayCountdownTask();
    void ReadyCountdownTask();
    void WatchdogTask();
    void ClearPump();

    // Session commands.
    void OnLoginAnswer(const wire::Packet& packet);
    void OnSeatAndProfile(const wire::Packet& packet);
    void OnPlayerLeft(const wire::Packet& packet);
    void OnPlayersGone(const wire::Packet& packet);
    void OnTableNotice(const wire::Packet& packet);
    void OnReady(const wire::Packet& packet);
    void OnReconnectAnswer(const wire::Packet& packet);
    void Dispatch(const wire::Packet& packet);

    // Helpers.
    int PositionOf(std::uint8_t seatBit) const;
    void ClearPosition(int position);
    void ClearPlayerPanels(int position);
    // The player at `position` leaves the count of seated players.
    void Unseat(int position);
    bool AllReadyMarksShown() const;
    void ClearTableForNextHand();
    void AddSystemLine(int list, const std::string& line);
    std::string TimeText() const;
    void Leave(bool answerHall);
    void GiveUpReconnect();
    // Minimizes the table, restores the hall and resets everything for the hall's next request.
    void BackToHall();
    // Resets everything, then hands over to the hall, or ends the process when there is none.
    void ResetAndLeaveForTheHall();
    void ExpireChoice(const std::vector<ui::ImageControl*>& buttons, wire::Command command, std::uint8_t subCode);
    void CentreOver(ui::Form& form);
    void WriteRaw(const wire::Packet& packet);
    void StartProxy();

    platform::Platform& m_platform;
    SessionForms m_forms;
    GameHooks& m_hooks;
    std::unique_ptr<platform::Timer> m_timerBong;
    std::unique_ptr<platform::Timer> m_timerKeepAlive;
    std::unique_ptr<platform::Timer> m_reconnectStart;
    std::unique_ptr<platform::Timer> m_reconnectAttempt;
    ProxyHandshake m_proxy;
    std::optional<PacketLog> m_log;
    bool m_pumpStoppedDuringTick = false;
    bool m_inPumpTick = false;
    // Counts connections opened and sessions reset: a step that waited for a connection
    // checks it to learn whether its connection is still the current one.
    std::uint64_t m_linkAttempt = 0;
};

}  // namespace qfpy::session
