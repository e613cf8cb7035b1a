/*
 * Runs the client's table session: it fits the window to the screen, parses the launch line, and
 * opens the server link either directly or through a SOCKS5 handshake. Outgoing packets are queued
 * into SendRing for the pump timer; the session also answers the hall's control codes and leaves,
 * resets or reconnects the table. Startup must run first: FitWindow sets screen, which the image
 * loading and ReadCommandLine read, and ReadCommandLine fills fields, which Connect, OpenLink and
 * the hall handler use. Five platform timers carry the timed work: the pump, the keep-alive, the
 * delayed start of reconnecting, the reconnect attempts, and a one-shot that shows queued message
 * boxes. Leaving runs LeaveTable while the link is up and then ResetSession; ResetAndReturnToHall
 * also runs the hand and table resets above the session.
 */
#include "session/session.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "session/hall_codes.h"
#include "wire/gbk.h"
#include "wire/utf8.h"

namespace qfpy::session {

namespace {

// The design table is 1024 x 768 pixels; larger screens get a framed window of 1040 x 796.
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;
constexpr int kFramedWidth = 1040; // 15600 twips
constexpr int kFramedHeight = 796; // 11940 twips
constexpr int kFrameLeft = 8; // 120 twips
constexpr int kFrameTop = 20; // 300 twips
constexpr int kFrameWidthLoss = 16; // 240 twips
constexpr int kFrameHeightLoss = 28; // 420 twips
// Equals kSmallBarWidth over kDesignWidth: 800 / 1024 = 0.78125.
constexpr double kSmallScale = 0.78125;
constexpr int kSmallBarWidth = 800;
constexpr int kBottomBarHeight = 117;
constexpr int kTopBarHeight = 96;
constexpr int kSmallListFont = 8;
constexpr int kSmallLocationFont = 10;
// A location longer than this many UTF-8 characters gets a font two points smaller in
// ReadCommandLine.
constexpr std::size_t kLongLocation = 10;

constexpr const char* kWarningTitle = "警告";
constexpr const char* kAlreadyRunning = "青枫牌苑已经运行！";
constexpr const char* kStartFromHall = "本游戏需从游戏大厅中启动！";
constexpr const char* kConnecting = "正在连接服务器...";

} // namespace

// Each axis is handled on its own. A 1280 x 1024 screen gets a 1040 x 796 window with Pic1 at (8,
// 20), sized 1040 - 16 = 1024 by 796 - 28 = 768. A 1024 x 600 screen gets a 1024 x 600 unframed
// window.
ScreenFit FitToScreen(platform::ScreenSize screen)
{
    ScreenFit fit;
    // A screen no taller than the design fills its whole height with Pic1, and no frame is painted
    // for this axis.
    if (screen.height <= kDesignHeight) {
        fit.windowHeight = screen.height;
        fit.pic1Top = 0;
        fit.pic1Height = screen.height;
    } else {
        fit.windowHeight = kFramedHeight;
        fit.framePainted = true;
        fit.pic1Top = kFrameTop;
        fit.pic1Height = kFramedHeight - kFrameHeightLoss;
    }
    if (screen.width <= kDesignWidth) {
        fit.windowWidth = screen.width;
        fit.pic1Left = 0;
        fit.pic1Width = screen.width;
    } else {
        fit.windowWidth = kFramedWidth;
        fit.framePainted = true;
        fit.pic1Left = kFrameLeft;
        fit.pic1Width = kFramedWidth - kFrameWidthLoss;
    }
    // Either axis below the design is enough to shrink everything. A 1024 x 600 screen gets
    // 0.78125, while exactly 1024 x 768 keeps 1.0.
    fit.UiScale = (screen.height < kDesignHeight || screen.width < kDesignWidth) ? kSmallScale : 1.0;
    return fit;
}

Session::Session(platform::Platform& platform, state::TableState& state, SessionForms forms, SessionSeams seams)
    : m_platform(platform)
    , m_state(state)
    , m_forms(forms)
    , m_seams(seams)
    , m_timerBong(platform.CreateTimer())
    , m_timerKeepAlive(platform.CreateTimer())
    , m_reconnectStart(platform.CreateTimer())
    , m_reconnectAttempt(platform.CreateTimer())
    , m_boxTimer(platform.CreateTimer())
    , m_proxy(platform,
          ProxyHandshake::Hooks{
              .onProxyConnected =
                  [this] {
                      // The proxy is connected but the server has not answered the login yet. The
                      // watchdog is armed from a zero count so that a silent server is noticed.
                      m_state.AwaitingLogin = true;
                      pump.WatchdogArmed = true;
                      pump.watchdogCounter = 0;
                  },
              .onSucceeded =
                  [this](std::span<const std::uint8_t> gameBytes) {
                      DataMode = true;
                      PostToHall(hall::kConnected);
                      m_forms.main.Sysmsg[0]->Clear();
                      AddSystemLine(0, "连接代理服务器成功！");
                      // The login goes straight to the link rather than through SendRing, with no
                      // token stamped on it.
                      WriteRaw(LoginPacket);
                      TimerBong().SetEnabled(true);
                      // Game bytes that arrived together with the handshake's last reply are
                      // passed on, so the first server packet is not lost.
                      if (!gameBytes.empty())
                          OnArrival(gameBytes);
                  },
              .onRefused = [this](const std::string& message) { m_platform.MessageBox(message, ""); },
              .onOverflow =
                  [this] {
                      // A proxy overflow ends the client with code 1, after handing the window
                      // back to the hall.
                      RestoreHallWindow();
                      m_platform.EndProcess(1);
                  },
          })
{
    m_timerBong->SetInterval(timing::kPumpIntervalMs);
    m_timerBong->SetTickHandler([this] { PumpTick(); });
    m_timerKeepAlive->SetInterval(timing::kKeepAliveIntervalMs);
    // The keep-alive carries the local seat and goes through SendPacket, so it waits in SendRing
    // like any other packet.
    m_timerKeepAlive->SetTickHandler([this] {
        wire::Packet keepAlive(wire::Command::KeepAlive);
        keepAlive.SetByte(wire::offset::kSeat, m_state.LocalSeat());
        SendPacket(keepAlive);
    });
    m_reconnectStart->SetInterval(timing::kReconnectStartMs);
    // A one-shot delay: its first tick disables itself and hands over to the repeating attempt
    // timer.
    m_reconnectStart->SetTickHandler([this] {
        m_reconnectStart->SetEnabled(false);
        m_reconnectAttempt->SetEnabled(true);
    });
    m_reconnectAttempt->SetInterval(timing::kReconnectIntervalMs);
    m_reconnectAttempt->SetTickHandler([this] { ReconnectTick(); });
    m_boxTimer->SetInterval(1);
    // The swap takes a snapshot. Boxes queued while these are being shown land in the emptied
    // member for a later tick, not in the vector being looped over.
    m_boxTimer->SetTickHandler([this] {
        m_boxTimer->SetEnabled(false);
        std::vector<std::string> boxes;
        boxes.swap(m_boxesAfterTick);
        for (const std::string& text : boxes)
            m_platform.MessageBox(text, "");
    });

    m_platform.Link().SetHandlers({
        .onData = [this](std::span<const std::uint8_t> bytes) { OnArrival(bytes); },
        // The loss is noticed by the link watchdog; here our side is only closed.
        .onClosedByPeer = [this] { m_platform.Link().Close(); },
    });
    m_platform.Hall().SetHallTitle(hall::kDefaultHallTitle);

    auto& main = m_forms.main;
    main.WebBrowser1.SetLoader(&m_platform.Web());
    main.form.onActivate = [&main] { main.form.SetFocus(&main.Chat); };
    main.form.onClose = [this] { ToggleExitDialog(); };
    m_forms.exit.cmdLeave.onClick = [this](const ui::MouseEvent&) { ExitDialogLeave(); };
    m_forms.exit.cmdCancel.onClick = [this](const ui::MouseEvent&) { m_forms.exit.form.Hide(); };
    m_forms.notice.cmdOK.onClick = [this](const ui::MouseEvent&) { NoticeDialogOk(); };
    m_forms.notice.cmdCancel.onClick = [this](const ui::MouseEvent&) { m_forms.notice.form.Hide(); };
}

Session::~Session()
{
    // The platform outlives the session: nothing of it may call back into a session that is gone.
    m_platform.Link().SetHandlers({});
    m_platform.Hall().SetIncomingHandler({});
    m_forms.main.WebBrowser1.SetLoader(nullptr);
}

void Session::Startup(const std::string& commandLine)
{
    try {
        // A second instance warns, returns the hall window and ends with code 0.
        if (!m_platform.AcquireInstanceLock()) {
            m_platform.MessageBox(kAlreadyRunning, kWarningTitle);
            RestoreHallWindow();
            m_platform.EndProcess(0);
        }
#ifdef QFPY_PACKET_LOG
        m_log.emplace(m_platform.DataFolder() + "/log.txt");
#endif
        m_state.clock.PlayCountdownLength = timing::kPlayCountdownSeconds;
        m_state.QuickTimeout = false;
        m_state.HiddenMode = false;

        // Must come before the image loading and ReadCommandLine, which both read screen.UiScale.
        FitWindow();

        ClearPump();
        m_state.AwaitingLogin = false;
        m_seams.sounds.StartSound();
        m_seams.drawing.LoadImageResources(screen.UiScale < 1.0);
        m_seams.drawing.LayoutTablePanels();

        // Fills fields, which Connect needs to build the login and pick the proxy type.
        ReadCommandLine(commandLine);
        Connect();

        auto& main = m_forms.main;
        main.form.Show();
        if (fields.CustomHallFlag == 1) {
            main.form.SetCaption(fields.WindowCaption);
            m_state.clock.PlayCountdownLength = timing::kPlayCountdownSeconds;
        }
        m_seams.drawing.LayoutTableCards();
        m_state.PlayerRecords[0].seat = 0;
        m_state.Reconnected = false;

        // Installed last, because the handler reads fields and drives the link, and both exist
        // only from here on.
        m_platform.Hall().SetIncomingHandler(
            [this](platform::HallMessage message) { HallMessageHandler(message.msg); });
    } catch (const platform::ProcessEnded&) {
        // ProcessEnded passes through so that the catch-all below does not absorb it.
        throw;
    } catch (...) {
        // One handler for the whole startup: back to the hall, no message.
        RestoreHallWindow();
        m_platform.EndProcess(1);
    }
}

void Session::FitWindow()
{
    screen = FitToScreen(m_platform.Screen());
    m_state.UiScale = screen.UiScale;
    auto& main = m_forms.main;
    main.form.Move(0, 0, screen.windowWidth, screen.windowHeight);
    main.Pic1.Move(screen.pic1Left, screen.pic1Top, screen.pic1Width, screen.pic1Height);
    if (screen.framePainted)
        m_seams.drawing.PaintWindowFrame();
    // At full scale this image keeps its own height. The small layout below replaces it with the
    // scaled height.
    int bottomHeight = main.imgDilan.Height();
    if (screen.UiScale < 1.0) {
        main.Pic1.SetPicture({});
        main.Pic1.Cls();
        main.Pic1.PaintPicture(main.Pic2.GetPicture(), 0, 0);
        main.Pic1.SendToBack();
        for (ui::ListBox* list : main.Sysmsg)
            list->SetFontSize(kSmallListFont);
        // 117 × 0.78125 = 91.4, truncated to 91. The other image gets 96 × 0.78125 = 75.
        bottomHeight = static_cast<int>(kBottomBarHeight * screen.UiScale);
        main.imgDilan.SetWidth(kSmallBarWidth);
        main.imgDilan.SetHeight(bottomHeight);
        main.imgDinglan.SetWidth(kSmallBarWidth);
        main.imgDinglan.SetHeight(static_cast<int>(kTopBarHeight * screen.UiScale));
        main.imgDilan.SetStretch(true);
        main.imgDinglan.SetStretch(true);
    }
    // Keeps this image flush with Pic1's bottom edge whatever its height.
    main.imgDilan.Move(0, main.Pic1.Height() - bottomHeight);
    main.imgDinglan.Move(0, 0);
}

void Session::ReadCommandLine(const std::string& commandLine)
{
    LaunchResult launch = ParseLaunchLine(commandLine);
    // An empty launch line means the client was not started from the hall: it shows a warning and
    // exits with code 0.
    if (launch.outcome == LaunchOutcome::Empty) {
        m_platform.MessageBox(kStartFromHall, kWarningTitle);
        m_platform.EndProcess(0);
    }
    // Any other failure throws. Startup's catch-all then returns to the hall and ends with code 1.
    if (launch.outcome != LaunchOutcome::Parsed)
        throw Error("launch line: " + launch.reason);
    fields = std::move(launch.fields);
    m_state.SpectatorMode = launch.SpectatorMode;
    m_platform.Hall().SetHallTitle(fields.HallWindowTitle);

    m_state.PlayerRecords[0].name = fields.AccountName;
    auto& location = m_forms.main.Location;
    if (screen.UiScale < 1.0)
        location.SetFontSize(kSmallLocationFont);
    // The shrink applies on top of the current size. On a small screen, an 11-character location
    // goes from 10 to 8.
    if (wire::Utf8Length(fields.LocationText) > kLongLocation)
        location.SetFontSize(location.FontSize() - 2);
    location.SetCaption(fields.LocationText);
    // Only a spectator takes the seat id given on the launch line.
    if (m_state.SpectatorMode)
        m_state.Profiles[0].seatId = launch.spectatorSeatId;
}

void Session::Connect()
{
    m_forms.main.Sysmsg[0]->Clear();
    AddSystemLine(0, kConnecting);
    // The pump stops until OpenLink or the proxy success hook turns it on again.
    TimerBong().SetEnabled(false);
    DataMode = true;
    // The login is rebuilt from fields on each Connect. ReconnectAttempt later changes its command
    // and token in place.
    LoginPacket = BuildLoginPacket(fields);
    OpenLink(true);
}

void Session::OpenLink(bool startPump)
{
    ++m_linkAttempt;
    // A new connection starts a new byte stream: a packet the old one cut in half must not
    // frame the new one.
    ReceiveRing.Reset();
    // A direct link starts the pump's connect count from zero. Any other proxy type touches
    // neither the link nor the pump.
    if (fields.ProxyType == kProxyTypeDirect) {
        m_platform.Link().Connect(fields.ServerHost, fields.ServerPort);
        if (startPump)
            TimerBong().SetEnabled(true);
        pump.ConnectPending = true;
        pump.connectCounter = 0;
    } else if (fields.ProxyType == kProxyTypeSocks5) {
        // The handshake's hooks drive this path. The pump is enabled only in onSucceeded.
        pump.ConnectPending = false;
        StartProxy();
    }
    // Any other proxy type: the table stays in its connecting state.
}

void Session::StartProxy()
{
    // DataMode stays false until the handshake's onSucceeded sets it.
    DataMode = false;
    m_proxy.Start(ProxySettings{fields.ProxyHost, fields.ProxyPort, fields.ProxyUser, fields.ProxyPassword,
        fields.ServerHost, fields.ServerPort});
}

// Writes straight to the link, skipping SendRing and the token. LeaveTable depends on this because
// it has already stopped the pump.
void Session::WriteRaw(const wire::Packet& packet)
{
    m_platform.Link().Write(packet.Bytes());
    if (m_log)
        m_log->Sent(packet);
}

void Session::AddSystemLine(int list, const std::string& line)
{
    m_forms.main.Sysmsg[static_cast<std::size_t>(list)]->AddItem(line);
}

std::string Session::TimeText() const
{
    const platform::TimeOfDay now = m_platform.LocalTime();
    // No zero padding: 9 hours, 5 minutes and 7 seconds give "9:5:7".
    return std::to_string(now.hours) + ":" + std::to_string(now.minutes) + ":" + std::to_string(now.seconds);
}

void Session::CentreOver(ui::Form& form)
{
    forms::CentreOver(form, m_forms.main.form);
}

void Session::Unload()
{
    // The sound stops and the log closes before the process ends, since nothing after EndProcess
    // runs.
    m_seams.sounds.StopSound();
    m_log.reset();
    m_platform.EndProcess(0);
    std::abort(); // EndProcess never returns
}

// --- send path ------------------------------------------------------------------------------

void Session::SendPacket(wire::Packet packet)
{
    try {
        // Chat takes its text from the state rather than from the caller. With nothing typed, no
        // packet is queued.
        if (packet.CommandByte() == static_cast<std::uint8_t>(wire::Command::Chat)) {
            if (m_state.OutgoingChatText.empty())
                return;
            constexpr std::size_t kMaxChatCharacters = 100;
            const std::string_view text = wire::Utf8Prefix(m_state.OutgoingChatText, kMaxChatCharacters);
            const std::vector<std::uint8_t> gbk = wire::Utf8ToGbk(text);
            auto& bytes = packet.MutableBytes();
            std::size_t at = wire::offset::kPayload;
            // The text is cut at 100 characters, then the copy stops at the packet end. The zero
            // fill after it clears whatever the payload held before.
            for (std::size_t i = 0; i < gbk.size() && at < wire::kPacketSize; ++i)
                bytes[at++] = gbk[i];
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), 0);
            m_state.OutgoingChatText.clear();
        }
        // Every queued packet carries the current SessionToken, stamped after the chat payload and
        // before it enters the ring.
        packet.SetToken(SessionToken);
        // A full ring drops the new packet rather than overwrite the waiting ones.
        if (!SendRing.HasRoomForPacket())
            return;
        // The room check above guarantees that none of these 272 writes overflows the ring, so
        // PutByte's result is not needed.
        for (std::uint8_t byte : packet.Bytes())
            SendRing.PutByte(byte);
        // Tells the pump there is something to send, with its send count restarted.
        pump.SendPending = true;
        pump.sendCounter = 0;
        if (m_log)
            m_log->Sent(packet);
    } catch (const platform::ProcessEnded&) {
        throw;
    } catch (...) {
        // The sender is never told.
    }
}

// --- hall link ------------------------------------------------------------------------------

void Session::RestoreHallWindow()
{
    // If the hall cannot be reached, there is nothing to return to, so the process ends with code
    // 0.
    if (!m_platform.Hall().SendRestore())
        m_platform.EndProcess(0);
}

void Session::MinimizeHallWindow()
{
    if (!m_platform.Hall().SendMinimize())
        m_platform.EndProcess(0);
}

void Session::PostToHall(std::uint32_t code)
{
    m_platform.Hall().PostCode(code);
}

void Session::HallMessageHandler(std::uint32_t code)
{
    switch (code) {
    case hall::kAskBusy:
        // A reply to the hall's busy question, based only on whether a hand is in progress.
        PostToHall(m_state.HandInProgress ? hall::kHandInProgress : hall::kIdle);
        break;
    case hall::kLeaveUnlessBusy:
        // A pending login outranks a hand in progress; only a table with neither is left, and that
        // leave answers the hall with kIdle.
        if (m_state.AwaitingLogin)
            PostToHall(hall::kLoginPending);
        else if (m_state.HandInProgress)
            PostToHall(hall::kHandInProgress);
        else
            LeaveForTheHall(true);
        break;
    case hall::kLeaveNow:
        // The answer of this path goes to no window: the hall hears nothing.
        LeaveForTheHall(false);
        break;
    case hall::kConnectAgain: {
        DataMode = true;
        // A direct link that is not closed is closed first, so the reopen starts a fresh byte
        // stream. The start button is left unpressed, showing Continue.
        if (fields.ProxyType == kProxyTypeDirect && m_platform.Link().State() != platform::LinkState::Closed)
            m_platform.Link().Close();
        OpenLink(true);
        auto& main = m_forms.main;
        main.AnNiuPressed[forms::kBarStart] = false;
        m_seams.drawing.ShowBarButton(forms::kBarStart, BarPicture::Continue);
        main.Time_Img.SetVisible(false);
        main.Number.SetVisible(false);
        break;
    }
    default:
        break;
    }
}

void Session::LeaveIfConnected()
{
    if (m_platform.Link().IsConnected()) {
        // Disarming the watchdog keeps the deliberate close that follows from being treated as a
        // lost link.
        pump.WatchdogArmed = false;
        pump.watchdogCounter = 0;
        LeaveTable();
    }
}

void Session::LeaveForTheHall(bool answerHall)
{
    LeaveIfConnected();
    ResetSession();
    if (answerHall)
        PostToHall(hall::kIdle);
}

void Session::LeaveTable()
{
    // Choice 0 in a ContinueOrLeave packet is the leave answer.
    wire::Packet leave(wire::Command::ContinueOrLeave);
    leave.SetByte(wire::offset::kSeat, m_state.LocalSeat());
    leave.SetByte(wire::offset::kChoice, 0);
    // Bumping TableGeneration marks everything under way for the old table as belonging to a
    // previous one.
    ++m_state.TableGeneration;
    pump.SendPending = false;
    pump.DataArrived = false;
    pump.ConnectPending = false;
    pump.BlinkOn = false;
    pump.WatchdogArmed = false;
    pump.watchdogCounter = 0;
    m_state.clock.SetOn(state::CountdownKind::Play, false);
    m_state.clock.SetOn(state::CountdownKind::ShowChoice, false);
    m_state.clock.SetOn(state::CountdownKind::Ready, false);
    for (ui::Control* button : m_forms.main.tanOperation)
        button->SetVisible(false);
    TimerBong().SetEnabled(false);
    // Recorded alongside the disable, as ResetSession also does whenever it stops the pump timer.
    m_pumpStoppedDuringTick = true;
    TimerKeepAlive().SetEnabled(false);
    WriteRaw(leave);
    // Give the packet time to leave before the socket closes.
    m_platform.WaitMs(m_state.Reconnected ? timing::kLeaveWaitReconnectedMs : timing::kLeaveWaitMs);
}

void Session::ResetSession()
{
    auto& main = m_forms.main;
    ++m_state.TableGeneration;
    m_state.HandInProgress = false;
    main.AnNiuPressed[forms::kBarStart] = true;
    main.StartButtonClicked = false;
    ClearPump();
    TimerBong().SetEnabled(false);
    m_pumpStoppedDuringTick = true;
    TimerKeepAlive().SetEnabled(false);
    main.Sysmsg[0]->Clear();
    main.Sysmsg[1]->Clear();

    // The order matters: timers stop, any proxy handshake is cancelled and the link is closed
    // before the wait. That wait polls until the link reports disconnected or kConnectLimitMs
    // passes.
    ++m_linkAttempt;
    StopReconnect();
    m_proxy.Cancel();
    m_platform.Link().Close();
    m_state.AwaitingLogin = false;
    platform::WaitUntil(
        m_platform, [this] { return !m_platform.Link().IsConnected(); }, timing::kConnectLimitMs,
        timing::kConnectPollMs);

    ForgetSeats();
    // Both rings are emptied only after the close and the wait.
    SendRing.Reset();
    ReceiveRing.Reset();
    m_state.MissedTurns = 0;
    m_state.HiddenByHideKey = false;
    m_forms.notice.form.Hide();
    m_forms.exit.form.Hide();
    m_seams.drawing.ShowBarButton(forms::kBarStart, BarPicture::Continue);
}

void Session::ForgetSeats()
{
    // Each position is cleared on the main table and in the hero and score forms. The resets above
    // the session then clear what they own.
    for (int p = 0; p < forms::kPositions; ++p) {
        ClearPosition(p);
        m_state.PlayerRecords[static_cast<std::size_t>(p)].seat = 0;
        m_state.PlayerRecords[static_cast<std::size_t>(p)].seated = false;
        m_forms.hero.Tou[p]->SetPicture({});
        m_forms.hero.ID[p]->SetCaption("");
        m_forms.score.Tou[p]->SetPicture({});
        m_forms.score.ID[p]->SetCaption("");
    }
    // The hand's sheets, records and buttons, the chat's bubbles: theirs to clear.
    m_seams.resets.TableLeft();
    m_seams.drawing.HideSpeechBubbles();
    for (ui::Control* c : m_forms.main.OK)
        c->SetVisible(false);
    m_state.SeatedCount = 0;
}

// Empties what the table shows of the player at `position` and forgets the player.
void Session::ClearPosition(int position)
{
    auto& main = m_forms.main;
    main.Tou[position]->SetPicture({});
    main.Nid[position]->SetCaption("");
    main.Cash[position]->SetCaption("");
    main.Level[position]->SetCaption("");
    m_state.ForgetPlayer(position);
}

void Session::ToggleExitDialog()
{
    auto& dialog = m_forms.exit;
    if (dialog.form.Visible()) {
        dialog.form.Hide();
        return;
    }
    CentreOver(dialog.form);
    // The extra label appears only to a seated player during a hand.
    dialog.Label2.SetVisible(m_state.HandInProgress && !m_state.SpectatorMode);
    dialog.form.Show();
}

void Session::ExitDialogLeave()
{
    // Cleared first, so that nothing after this treats the table as mid-hand. LeaveIfConnected
    // still sends the leave packet before ResetSession closes the link.
    m_state.HandInProgress = false;
    LeaveIfConnected();
    ResetAndReturnToHall();
    m_forms.exit.form.Hide();
}

void Session::NoticeDialogOk()
{
    m_forms.notice.form.Hide();
    ResetAndReturnToHall();
}

void Session::ResetAndReturnToHall()
{
    // The hand data is reset before the table. With no hall window left, the client simply ends
    // with code 0.
    m_state.TableCleared = false;
    ResetSession();
    m_seams.resets.ResetHandData();
    m_seams.resets.ResetTable();
    if (m_platform.Hall().Exists()) {
        m_forms.main.form.SetWindowState(ui::WindowState::Minimized);
        RestoreHallWindow();
    } else {
        m_platform.EndProcess(0);
    }
}

// --- reconnecting ---------------------------------------------------------------------------

void Session::StartReconnect()
{
    // Each reconnect run starts its count from zero, with the attempt timer held off until the
    // start delay has passed.
    ReconnectAttempts = 0;
    m_reconnectAttempt->SetEnabled(false);
    m_reconnectStart->SetEnabled(true);
}

void Session::StopReconnect()
{
    m_reconnectStart->SetEnabled(false);
    m_reconnectAttempt->SetEnabled(false);
}

bool Session::Reconnecting() const
{
    // True from StartReconnect through the delay and every attempt, until StopReconnect.
    return m_reconnectStart->Enabled() || m_reconnectAttempt->Enabled();
}

// One tick of the reconnect driver, every 3 s from the loss until the server answers (command
// 29 stops it). The give-up counts ticks, so it comes about 66 s after the loss whatever the
// attempts' connections did: refused, accepted and never answered, or closed after a while.
void Session::ReconnectTick()
{
    // The count grows only while a hand is in progress, so the give-up comes once more than
    // kReconnectMaxAttempts ticks have gone by in that state.
    if (ReconnectAttempts > timing::kReconnectMaxAttempts) {
        GiveUpReconnect();
    } else if (!m_state.HandInProgress) {
        // The hand ended while the link was down (its last sheet came with the loss): back to
        // the hall quietly, as after a loss between hands.
        ResetAndReturnToHall();
    } else {
        ++ReconnectAttempts;
        // A connection that is open and has sent its login waits for the answer; any other
        // (failed, refused, closed by the server) is tried again.
        if (!m_platform.Link().IsConnected())
            ReconnectAttempt();
    }
}

void Session::ReconnectAttempt()
{
    auto& main = m_forms.main;
    main.Sysmsg[0]->Clear();
    main.Sysmsg[1]->Clear();
    AddSystemLine(0, "正在重新连接服务器...");
    // The stored login becomes a Reconnect command carrying the current token, so later attempts
    // resend it unchanged.
    LoginPacket.SetCommand(wire::Command::Reconnect);
    LoginPacket.SetToken(SessionToken);
    DataMode = true;
    m_platform.Link().Close();
    // Passing false opens the link without enabling the pump timer here.
    OpenLink(false);
}

void Session::GiveUpReconnect()
{
    // The timers stop before the reset so that no attempt fires during it. The notice is kept on
    // top, and its OK runs ResetAndReturnToHall once more.
    StopReconnect();
    ResetAndReturnToHall();
    auto& notice = m_forms.notice;
    notice.Label1.SetCaption("网络已断开,请退出大厅重新登陆游戏");
    CentreOver(notice.form);
    notice.form.SetTopmost(true);
    notice.form.Show();
}

} // namespace qfpy::session
