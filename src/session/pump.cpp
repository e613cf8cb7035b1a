// The arrival handler and the 50 ms pump (TimerBong) with its tasks.

#include "session/hall_codes.h"
#include "session/session.h"

namespace qfpy::session {

namespace {
constexpr ui::Colour kCountdownRed = 255;
constexpr ui::Colour kCountdownGreen = 65280;
constexpr std::uint8_t kPass = 1;
constexpr std::uint8_t kContinue = 1;
constexpr std::uint8_t kNoBid = 0;
constexpr std::uint8_t kShowChoiceTimedOut = 2;
}  // namespace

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
    clock.BidCountdownOn = false;
    clock.ShowChoiceCountdownOn = false;
    clock.PlayCountdownOn = false;
    clock.ReadyCountdownOn = false;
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
        ++pump.showCounter;
        ++pump.watchdogCounter;
        ++pump.playCounter;
        ++pump.readyCounter;
        ++pump.bidCounter;

        SendTask();
        ReceiveTask();
        ConnectTask();
        BlinkTask();
        BidCountdownTask();
        ShowChoiceCountdownTask();
        PlayCountdownTask();
        ReadyCountdownTask();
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
        for (int* counter : {&pump.bidCounter, &pump.showCounter, &pump.playCounter, &pump.readyCounter})
            if (*counter >= timing::kCountdownTicks)
                *counter = 0;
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
    if (HandInProgress) {
        if (++pump.SilenceCount > timing::kSilenceLimit) {
            if (m_platform.Hall().Exists()) {
                m_forms.main.Sysmsg[0]->Clear();
                AddSystemLine(0, "已经与服务器断开连接，请重新入座！");
                BackToHall();
            } else {
                m_platform.EndProcess(0);
            }
            pump.SilenceCount = 0;
        }
    }
    if (ReceiveRing.HasPacket()) {
        const wire::Packet packet = ReceiveRing.TakePacket();
        DispatchPacket(packet);
        if (HandInProgress)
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
    AwaitingLogin = true;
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
    auto& button = *m_forms.main.AnNiu[forms::kBarChat];
    if (pump.BlinkCount > 0) {
        forms::LoadGifInto(m_platform.Resources(), button, images.BarButtonRes[pump.BlinkCount % 2 == 1 ? 2 : 3]);
        --pump.BlinkCount;
    }
    if (pump.BlinkCount < 1) {
        forms::LoadGifInto(m_platform.Resources(), button, images.BarButtonRes[2]);
        pump.BlinkOn = false;
        pump.blinkCounter = 0;
    }
}

bool Session::CountdownStep()
{
    if (clock.Countdown > 0) {
        --clock.Countdown;
        auto& number = m_forms.main.Number;
        number.SetCaption(std::to_string(clock.Countdown));
        number.SetForeColour(clock.Countdown < timing::kCountdownWarningSeconds ? kCountdownRed : kCountdownGreen);
        return false;
    }
    return true;
}

// The end of a choice nobody made in time: its buttons go, the time-out answer is sent when
// the choice was the local player's, and the turn clock is hidden.
void Session::ExpireChoice(const std::vector<ui::ImageControl*>& buttons, wire::Command command,
                           std::uint8_t subCode)
{
    auto& main = m_forms.main;
    for (ui::Control* button : buttons) {
        button->SetVisible(false);
        button->SetEnabled(false);
    }
    if (AwaitingMyAction) {
        wire::Packet answer(command);
        answer.SetByte(wire::offset::kSeat, PlayerRecords[0].seat);
        answer.SetByte(wire::offset::kSubCode, subCode);
        SendPacket(answer);
    }
    main.Time_Img.SetVisible(false);
    main.Number.SetVisible(false);
    AwaitingMyAction = false;
}

void Session::BidCountdownTask()
{
    if (pump.bidCounter < timing::kCountdownTicks || !clock.BidCountdownOn || !SessionActive)
        return;
    if (CountdownStep()) {
        ExpireChoice(m_forms.main.btnJiaofen, wire::Command::Bid, kNoBid);
        clock.BidCountdownOn = false;
    }
    pump.bidCounter = 0;
}

void Session::ShowChoiceCountdownTask()
{
    if (pump.showCounter < timing::kCountdownTicks || !clock.ShowChoiceCountdownOn || !SessionActive)
        return;
    if (CountdownStep()) {
        // Byte 8 = 2 and no choice in byte 15: the server reads it as "do not show".
        ExpireChoice(m_forms.main.tanOperation, wire::Command::ShowHand, kShowChoiceTimedOut);
        PlayAllowed = false;
        clock.ShowChoiceCountdownOn = false;
    }
    pump.showCounter = 0;
}

void Session::PlayCountdownTask()
{
    if (pump.playCounter < timing::kCountdownTicks || !clock.PlayCountdownOn || !SessionActive)
        return;
    if (!CountdownStep()) {
        if (clock.Countdown < timing::kCountdownWarningSeconds)
            m_hooks.PlayCountdownWarning();
    } else {
        auto& main = m_forms.main;
        for (int i = 0; i < 3; ++i)
            main.Operation[static_cast<std::size_t>(i)]->SetVisible(false);
        if (AwaitingMyAction) {
            // Too many time-outs in a row hide the table as the hide key does.
            if (!AutoMode && ++MissedTurns >= TimeoutLimit && TimeoutLimit > 0) {
                m_hooks.EnterAutoMode();
                AutoMode = true;
            }
            if (m_hooks.LocalPlayerMustLead()) {
                m_hooks.SubmitLowestCard();
            } else {
                wire::Packet pass(wire::Command::PlayOrPass);
                pass.SetByte(wire::offset::kSeat, PlayerRecords[0].seat);
                pass.SetByte(wire::offset::kChoice, kPass);
                SendPacket(pass);
            }
        }
        PlayAllowed = false;
        main.Time_Img.SetVisible(false);
        main.Number.SetVisible(false);
        clock.Countdown = clock.PlayCountdownLength;
        clock.PlayCountdownOn = false;
    }
    pump.playCounter = 0;
}

void Session::ReadyCountdownTask()
{
    if (pump.readyCounter < timing::kCountdownTicks || !clock.ReadyCountdownOn || !SessionActive)
        return;
    if (CountdownStep()) {
        auto& main = m_forms.main;
        main.Time_Img.SetVisible(false);
        main.Number.SetVisible(false);
        if (!TableCleared) {
            forms::LoadGifInto(m_platform.Resources(), *main.AnNiu[forms::kBarStart], images.BarButtonRes[6]);
            main.AnNiuPressed[forms::kBarStart] = true;
            ClearTableForNextHand();
        }
        wire::Packet next(wire::Command::ContinueOrLeave);
        next.SetByte(wire::offset::kSeat, PlayerRecords[0].seat);
        next.SetByte(wire::offset::kChoice, kContinue);
        SendPacket(next);
        clock.ReadyCountdownOn = false;
    }
    pump.readyCounter = 0;
}

void Session::WatchdogTask()
{
    if (pump.watchdogCounter < timing::kWatchdogTicks || !pump.WatchdogArmed)
        return;
    if (!m_platform.Link().IsConnected()) {
        if (!m_platform.Hall().Exists()) {
            m_platform.MessageBox("没有找到松风山居！", "");
            m_platform.EndProcess(0);
        } else if (!HandInProgress) {
            // Between hands the table goes back to the hall quietly.
            BackToHall();
        } else if (SessionActive) {
            SessionActive = false;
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
    m_hooks.ResetTable();
    m_hooks.ResetHandData();
    TableCleared = true;
}

}  // namespace qfpy::session
