// The arrival handler and the 50 ms pump (TimerBong) with its tasks.

#include "session/hall_codes.h"
#include "session/session.h"

namespace qfpy::session {

using state::CountdownKind;

namespace {

// Bytes every packet of the server leaves 0: a frame where one of them is set, or whose command
// byte is 0, is not a packet but a window across two of them.
bool LooksFramed(const wire::Packet& packet)
{
    const auto bytes = packet.Bytes();
    for (std::size_t at : {0u, 1u, 2u, 4u, 5u, 7u})
        if (bytes[at] != 0)
            return false;
    for (std::size_t at = wire::offset::kToken + 2; at < wire::kPacketSize; ++at)
        if (bytes[at] != 0)
            return false;
    return packet.CommandByte() != 0;
}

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

void Session::ShowBox(const std::string& text)
{
    if (m_inPumpTick) {
        m_boxesAfterTick.push_back(text);
        m_boxTimer->SetEnabled(true);
    } else {
        m_platform.MessageBox(text, "");
    }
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
        if (!LooksFramed(packet)) {
            // Stray bytes on the link: every later packet would be read across two. Only a new
            // connection (which starts with an empty ring) can frame them again: drop this one,
            // and the watchdog reconnects during a hand or goes back to the hall between hands.
            ReceiveRing.Reset();
            m_platform.Link().Close();
            pump.receiveCounter = 0;
            return;
        }
        DispatchPacket(packet);
        if (m_state.HandInProgress)
            pump.SilenceCount = 0;
    }
    pump.receiveCounter = ReceiveRing.HasPacket() ? 1 : 0;
}

bool Session::DispatchWaitingPackets()
{
    const std::uint64_t link = m_linkAttempt;
    while (ReceiveRing.HasPacket()) {
        const wire::Packet packet = ReceiveRing.TakePacket();
        if (!LooksFramed(packet)) {
            ReceiveRing.Reset();
            break;
        }
        DispatchPacket(packet);
        // A packet that ended the table (or opened another connection) ends the round.
        if (link != m_linkAttempt)
            return false;
    }
    return true;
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
    // The hall hears "connected" only for a connection that is open; a refused or failed one
    // is left to the watchdog (the hall between hands, the next attempt while reconnecting).
    if (link.IsConnected()) {
        m_state.AwaitingLogin = true;
        PostToHall(hall::kConnected);
        WriteRaw(LoginPacket);
    }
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

// Steps each running countdown once a second, in the order of their kinds (bid, show-hand
// choice, play, ready); the digits turn red below 6. An expiry is its owner's.
void Session::CountdownTasks()
{
    for (std::size_t k = 0; k < state::kCountdownKinds; ++k) {
        const auto kind = static_cast<CountdownKind>(k);
        switch (m_state.clock.Step(kind, m_state.SessionActive)) {
        case state::CountdownStep::NotDue:
            break;
        case state::CountdownStep::Counted:
            ShowCountdown();
            if (kind == CountdownKind::Play && m_state.clock.Countdown < forms::kCountdownWarningSeconds)
                m_seams.sounds.PlayCountdownWarning();
            break;
        case state::CountdownStep::Expired:
            m_seams.countdowns.CountdownExpired(kind);
            break;
        }
    }
}

void Session::ShowCountdown()
{
    const int seconds = m_state.clock.Countdown;
    auto& number = m_forms.main.Number;
    number.SetCaption(std::to_string(seconds));
    number.SetForeColour(forms::CountdownColour(seconds));
}

void Session::WatchdogTask()
{
    if (pump.watchdogCounter < timing::kWatchdogTicks || !pump.WatchdogArmed)
        return;
    if (!m_platform.Link().IsConnected()) {
        // Whole packets that came with the loss are the table's (a deal, the last settlement
        // sheet): they count before deciding between the hall and a reconnect.
        if (!DispatchWaitingPackets()) {
            pump.watchdogCounter = 0;
            return;
        }
        if (!pump.WatchdogArmed) {
            pump.watchdogCounter = 0;
            return;
        }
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
    m_seams.resets.ResetTable();
    m_seams.resets.ResetHandData();
    m_state.TableCleared = true;
}

} // namespace qfpy::session
