#pragma once

// The session and link: startup from the hall's line, the connection (direct or through the
// proxy), the send and receive rings, the 50 ms pump that drives everything timed, the
// dispatcher of received packets with the session commands, the hall link, leaving, resetting
// and reconnecting.
//
// The game itself (deal, bidding, plays, settlement, chat display, sound) lives above and is
// reached through the seams; the table's shared variables live in state::TableState, which the
// session reads and writes like every other subsystem.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/main_form.h"
#include "platform/platform.h"
#include "session/launch.h"
#include "session/packet_log.h"
#include "session/proxy.h"
#include "session/rings.h"
#include "session/seams.h"
#include "session/timing.h"
#include "state/table_state.h"
#include "wire/packet.h"

namespace qfpy::session {

// The seams to the game above the session.
struct SessionSeams {
    GameCommands& game;
    CountdownActions& countdowns;
    TableResets& resets;
    SessionSounds& sounds;
    TableDrawing& drawing;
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
    int watchdogCounter = 0;
    int SilenceCount = 0;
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
    Session(platform::Platform& platform, state::TableState& state, SessionForms forms, SessionSeams seams);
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
    // From the loss during a hand until the server answers the reconnect.
    bool Reconnecting() const;

    // The exit dialog: the exit button (and the window's close button) toggles it.
    void ToggleExitDialog();
    void ExitDialogLeave();
    void NoticeDialogOk();
    // Resets everything, then hands over to the hall, or ends the process when there is none.
    void ResetAndReturnToHall();

    // The window's own close (unload): sound stopped, log closed, process ended.
    [[noreturn]] void Unload();

    // Bytes from the link (the arrival handler).
    void OnArrival(std::span<const std::uint8_t> bytes);
    // One tick of the pump (TimerBong).
    void PumpTick();

    // --- what the link itself keeps ---------------------------------------------------------
    LaunchFields fields;
    bool DataMode = false;
    int ReconnectAttempts = 0;
    // Command 20s since the hand data was last reset; the third assigns the voices.
    int ProfileCounter = 0;
    std::uint16_t SessionToken = 0;
    PumpState pump;
    ScreenFit screen;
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
    void CountdownTasks();
    void ShowCountdown();
    void WatchdogTask();
    void ClearPump();
    // Dispatches every whole packet waiting in the receive ring; false when one of them closed
    // the table or replaced the connection.
    bool DispatchWaitingPackets();

    // Session commands.
    void OnLoginAnswer(const wire::LoginAnswerView& answer);
    void OnSeatAndProfile(const wire::SeatAndProfileView& seat);
    void OnPlayerLeft(const wire::PlayerLeftView& left);
    void OnPlayersGone(const wire::PlayersGoneView& gone);
    void OnTableNotice(const wire::TableNoticeView& notice);
    void OnReady(const wire::ReadyView& ready);
    void OnReconnectAnswer(const wire::ReconnectAnswerView& answer);
    void Dispatch(const wire::Packet& packet);

    // Helpers.
    int PositionOf(std::uint8_t seatBit) const;
    void ClearPosition(int position);
    void ClearPlayerPanels(int position);
    // The player at `position` leaves the count of seated players.
    void Unseat(int position);
    bool AllReadyMarksShown() const;
    void ClearTableForNextHand();
    // Empties every seat the table shows (names, portraits, ready marks, the hand's records),
    // as at a fresh start.
    void ForgetSeats();
    // A box that does not end the table. Asked for inside a tick, it opens from its own timer
    // once the tick is over: a timer never fires again while its own handler runs, so a box
    // opened inside the tick would hold the pump (and every login it sends) until closed.
    void ShowBox(const std::string& text);
    void AddSystemLine(int list, const std::string& line);
    std::string TimeText() const;
    // Sends the leave packet when the link is up (the watchdog stands down first).
    void LeaveIfConnected();
    // The hall's leave requests: leave, reset, and say "idle" when asked.
    void LeaveForTheHall(bool answerHall);
    void GiveUpReconnect();
    void StopReconnect();
    void ReconnectTick();
    void CentreOver(ui::Form& form);
    void WriteRaw(const wire::Packet& packet);
    void StartProxy();

    platform::Platform& m_platform;
    state::TableState& m_state;
    SessionForms m_forms;
    SessionSeams m_seams;
    std::unique_ptr<platform::Timer> m_timerBong;
    std::unique_ptr<platform::Timer> m_timerKeepAlive;
    std::unique_ptr<platform::Timer> m_reconnectStart;
    std::unique_ptr<platform::Timer> m_reconnectAttempt;
    // Opens the boxes asked for inside a tick, once the tick is over.
    std::unique_ptr<platform::Timer> m_boxTimer;
    ProxyHandshake m_proxy;
    std::optional<PacketLog> m_log;
    bool m_pumpStoppedDuringTick = false;
    bool m_inPumpTick = false;
    // Boxes asked for during a tick, waiting for m_boxTimer.
    std::vector<std::string> m_boxesAfterTick;
    // Counts connections opened and sessions reset: a step that waited for a connection
    // checks it to learn whether its connection is still the current one.
    std::uint64_t m_linkAttempt = 0;
};

} // namespace qfpy::session
