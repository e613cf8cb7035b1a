// The arrival handler and the 50 ms pump (TimerBong) with its tasks.

#include "session/hall_codes.h"
#include "session/session.h"

namespace qfpy::session {

namespace {

constexpr ui::Colour kCountdownRed = 255;
constexpr ui::Colour kCountdownGreen = 65280;
constexpr std::size_t kPlayButtons = 3;

using state::CountdownKind;

// The four countdowns in the order the pump runs them, with the answer each sends at expiry
// (command, byte, value) and whether only a player who still has to act sends it.
struct CountdownExpiry {
    CountdownKind kind;
    wire::Command answer;
    std::size_t at;
    std::uint8_t value;
    bool onlyWhenAwaited;
};

constexpr CountdownExpiry kCountdowns[] = {
    // No bid: byte 8 = 0.
    {CountdownKind::Bid, wire::Command::Bid, wire::offset::kSubCode, 0, true},
    // Byte 8 = 2 and no choice in byte 15: the server reads it as "do not show".
    {CountdownKind::ShowChoice, wire::Command::ShowHand, wire::offset::kSubCode, wire::kShowChoiceTimeOutCode, true},
    // A pass (byte 15 = 1) when the local player follows; a lead plays the lowest card instead.
    {CountdownKind::Play, wire::Command::PlayOrPass, wire::offset::kChoice,
        static_cast<std::uint8_t>(wire::PlayAction::Pass), true},
    // Continue to the next hand (byte 15 = 1), whoever was awaited.
    {CountdownKind::Ready, wire::Command::ContinueOrLeave, wire::offset::kChoice,
        static_cast<std::uint8_t>(wire::ContinueChoice::Continue), false},
};

} // namespace

void Session::OnArrival(std::span<const std::uint8_t> bytes)
{
    if (!DataMode) {
        m_proxy.OnBytes(bytes);
        return;
    }
    for (std::uint8_t byte : bytes) {
        if (!ReceiveRing.PutByte(byte)) {
            // The server sent more than the pump has taken: nothing can be trusted any more.
            RestoreHallWindow();
            m_platform.EndProcess(1);
        }
    }
    pump.DataArrived = true;
    pump.receiveCounter = 0;
}

void Session::ClearPump()
{
    pump = PumpState{};
    m_state.clock.StopAll();
}

void Session::PumpTick()
{
    // A tick waiting for a connection handles events; one of them may turn the pump on again
    // (the hall's connect-again). The new tick waits until this one is over.
    if (m_inPumpTick)
        return;
    m_inPumpTick = true;
    TimerBong().SetEnabled(false);
    m_pumpStoppedDuringTick = false;
    try {
        ++pump.sendCounter;
        ++pump.receiveCounter;
        ++pump.connectCounter;
        ++pump.blinkCounter;
        ++pump.watchdogCounter;
        m_state.clock.Tick();

        SendTask();
        ReceiveTask();
        ConnectTask();
        BlinkTask();
        CountdownTasks();
        WatchdogTask();

        // A task whose counter reached its threshold without running starts over.
        if (pump.sendCounter >= timing::kSendTicks && !pump.SendPending)
            pump.sendCounter = 0;
        if (pump.receiveCounter >= timing::kReceiveTicks && !pump.DataArrived)
            pump.receiveCounter = 0;
        if (pump.connectCounter >= timing::kConnectTicks && !pump.ConnectPending)
            pump.connectCounter = 0;
        if (pump.blinkCounter >= timing::kBlinkTicks && !pump.BlinkOn)
            pump.blinkCounter = 0;
        if (pump.watchdogCounter >= timing::kWatchdogTicks)
            pump.watchdogCounter = 0;
    } catch (const platform::ProcessEnded&) {
        m_inPumpTick = false;
        throw;
    } catch (...) {
        // An error inside a tick ends the program.
        m_inPumpTick = false;
        m_platform.EndProcess(1);
    }
    m_inPumpTick = false;
    // Leaving or resetting during the tick stopped the pump; it stays stopped.
    if (!m_pumpStoppedDuringTick)
        TimerBong().SetEnabled(true);
}

void Session::SendTask()
{
    if (pump.sendCounter < timing::kSendTicks || !pump.SendPending)
        return;
    if (!SendRing.HasPacket()) {
        pump.SendPending = false;
    } else {
        const wire::Packet packet = SendRing.TakePacket();
        // A packet taken while the link is down is lost, not kept for later.
        if (m_platform.Link().IsConnected())
            m_platform.Link().Write(packet.Bytes());
    }
    pump.sendCounter = 0;
}

void Session::ReceiveTask()
{
    if (pump.receiveCounter < timing::kReceiveTicks || !pump.DataArrived)
        return;
    if (m_state.HandInProgress) {
        if (++pump.SilenceCount > timing::kSilenceLimit) {
            if (m_platform.Hall().Exists()) {
                m_forms.main.Sysmsg[0]->Clear();
                AddSystemLine(0, "已经与服务器断开连接，请重新入座！");
                ResetAndReturnToHall();
            } else {
                m_platform.EndProcess(0);
            }
            pump.SilenceCount = 0;
        }
    }
    if (ReceiveRing.HasPacket()) {
        const wire::Packet packet = ReceiveRing.TakePacket();
        DispatchPacket(packet);
        if (m_state.HandInProgress)
            pump.SilenceCount = 0;
    }
    pump.receiveCounter = ReceiveRing.HasPacket() ? 1 : 0;
}

void Session::ConnectTask()
{
    if (pump.connectCounter < timing::kConnectTicks || !pump.ConnectPending)
        return;
    PostToHall(hall::kConnecting);
    auto& link = m_platform.Link();
    // Until the attempt is decided: connected, failed (the link gives up after its connect
    // limit), or closed because the table was left or reset meanwhile.
    const std::uint64_t attempt = m_linkAttempt;
    platform::WaitUntil(
        m_platform, [&link] { return link.State() != platform::LinkState::Connecting; },
        timing::kConnectLimitMs + timing::kPumpIntervalMs, timing::kConnectPollMs);
    // Left, reset, or another connection opened during the wait: this attempt is over, and
    // whatever replaced it owns the flags now.
    if (attempt != m_linkAttempt) {
        pump.connectCounter = 0;
        return;
    }
    m_state.AwaitingLogin = true;
    PostToHall(hall::kConnected);
    WriteRaw(LoginPacket);
    pump.WatchdogArmed = true;
    pump.watchdogCounter = 0;
    pump.ConnectPending = false;
    pump.connectCounter = 0;
}

void Session::BlinkTask()
{
    if (pump.blinkCounter < timing::kBlinkTicks || !pump.BlinkOn)
        return;
    if (pump.BlinkCount > 0) {
        m_seams.drawing.ShowBarButton(
            forms::kBarChat, pump.BlinkCount % 2 == 1 ? BarPicture::ChatNormal : BarPicture::ChatLit);
        --pump.BlinkCount;
    }
    if (pump.BlinkCount < 1) {
        m_seams.drawing.ShowBarButton(forms::kBarChat, BarPicture::ChatNormal);
        pump.BlinkOn = false;
        pump.blinkCounter = 0;
    }
}

// Steps each running countdown once a second; the digits turn red below 6.
void Session::CountdownTasks()
{
    for (const CountdownExpiry& countdown : kCountdowns) {
        switch (m_state.clock.Step(countdown.kind, m_state.SessionActive)) {
        case state::CountdownStep::NotDue:
            break;
        case state::CountdownStep::Counted:
            ShowCountdown();
            if (countdown.kind == CountdownKind::Play && m_state.clock.Countdown < timing::kCountdownWarningSeconds)
                m_seams.sounds.PlayCountdownWarning();
            break;
        case state::CountdownStep::Expired:
            ExpireCountdown(countdown.kind);
            break;
        }
    }
}

void Session::ShowCountdown()
{
    const int seconds = m_state.clock.Countdown;
    auto& number = m_forms.main.Number;
    number.SetCaption(std::to_string(seconds));
    number.SetForeColour(seconds < timing::kCountdownWarningSeconds ? kCountdownRed : kCountdownGreen);
}

void Session::SendChoice(wire::Command command, std::size_t at, std::uint8_t value)
{
    wire::Packet answer(command);
    answer.SetByte(wire::offset::kSeat, m_state.LocalSeat());
    answer.SetByte(at, value);
    SendPacket(answer);
}

// The end of a countdown nobody answered in time: what it showed goes, and the time-out answer
// is sent when the local player still had to act (always for the ready countdown).
void Session::ExpireCountdown(CountdownKind kind)
{
    auto& main = m_forms.main;
    const CountdownExpiry& countdown = kCountdowns[static_cast<std::size_t>(kind)];
    auto hideButtons = [](const std::vector<ui::ImageControl*>& buttons) {
        for (ui::Control* button : buttons) {
            button->SetVisible(false);
            button->SetEnabled(false);
        }
    };
    bool answer = !countdown.onlyWhenAwaited || m_state.AwaitingMyAction;
    switch (kind) {
    case CountdownKind::Bid:
        hideButtons(main.btnJiaofen);
        break;
    case CountdownKind::ShowChoice:
        hideButtons(main.tanOperation);
        break;
    case CountdownKind::Play:
        for (std::size_t i = 0; i < kPlayButtons; ++i)
            main.Operation[i]->SetVisible(false);
        if (m_state.AwaitingMyAction) {
            // Too many time-outs in a row hide the table as the hide key does.
            if (!m_state.HiddenByHideKey && ++m_state.MissedTurns >= m_state.TimeoutLimit && m_state.TimeoutLimit > 0) {
                m_seams.countdowns.PressHideKey();
                m_state.HiddenByHideKey = true;
            }
            if (m_seams.countdowns.LocalPlayerMustLead()) {
                m_seams.countdowns.SubmitLowestCard();
                answer = false;
            }
        }
        break;
    case CountdownKind::Ready:
        main.Time_Img.SetVisible(false);
        main.Number.SetVisible(false);
        if (!m_state.TableCleared) {
            m_seams.drawing.ShowBarButton(forms::kBarStart, BarPicture::ContinueUsed);
            main.AnNiuPressed[forms::kBarStart] = true;
            ClearTableForNextHand();
        }
        break;
    }
    if (answer)
        SendChoice(countdown.answer, countdown.at, countdown.value);
    if (kind != CountdownKind::Ready) {
        main.Time_Img.SetVisible(false);
        main.Number.SetVisible(false);
    }
    switch (kind) {
    case CountdownKind::Bid:
        m_state.AwaitingMyAction = false;
        break;
    case CountdownKind::ShowChoice:
        m_state.AwaitingMyAction = false;
        m_state.PlayAllowed = false;
        break;
    case CountdownKind::Play:
        m_state.PlayAllowed = false;
        m_state.clock.Countdown = m_state.clock.PlayCountdownLength;
        break;
    default:
        break;
    }
    m_state.clock.SetOn(kind, false);
}

void Session::WatchdogTask()
{
    if (pump.watchdogCounter < timing::kWatchdogTicks || !pump.WatchdogArmed)
        return;
    if (!m_platform.Link().IsConnected()) {
        if (!m_platform.Hall().Exists()) {
            m_platform.MessageBox("没有找到松风山居！", "");
            m_platform.EndProcess(0);
        } else if (!m_state.HandInProgress) {
            // Between hands the table goes back to the hall quietly.
            ResetAndReturnToHall();
        } else if (m_state.SessionActive) {
            m_state.SessionActive = false;
            pump.WatchdogArmed = false;
            pump.watchdogCounter = 0;
            TimerKeepAlive().SetEnabled(true);
            StartReconnect();
        }
    }
    pump.watchdogCounter = 0;
}

void Session::ClearTableForNextHand()
{
    m_seams.drawing.ResetTable();
    m_seams.drawing.ResetHandData();
    m_state.TableCleared = true;
}

} // namespace qfpy::session
