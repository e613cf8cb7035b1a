#include "hand/countdown_expiry.h"

#include <array>
#include <cstddef>

namespace qfpy::hand {

namespace {

using state::CountdownKind;

constexpr std::size_t kTurnButtons = 3;

// The time-out answer of each countdown (command, byte, value), and whether only a local
// player who still had to act sends it. Indexed by CountdownKind.
struct TimeOutAnswer {
    CountdownKind kind;
    wire::Command answer;
    std::size_t at;
    std::uint8_t value;
    bool onlyWhenAwaited;
};

constexpr std::array<TimeOutAnswer, state::kCountdownKinds> kTimeOutAnswers{{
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
}};

constexpr bool InKindOrder()
{
    for (std::size_t i = 0; i < kTimeOutAnswers.size(); ++i)
        if (static_cast<std::size_t>(kTimeOutAnswers[i].kind) != i)
            return false;
    return true;
}
static_assert(InKindOrder(), "kTimeOutAnswers is indexed by CountdownKind");

void HideAndDisable(const std::vector<ui::ImageControl*>& buttons)
{
    for (ui::Control* button : buttons) {
        button->SetVisible(false);
        button->SetEnabled(false);
    }
}

} // namespace

void CountdownExpiry::Expire(CountdownKind kind)
{
    auto& state = m_c.state;
    auto& main = m_c.main;
    const TimeOutAnswer& timeOut = kTimeOutAnswers[static_cast<std::size_t>(kind)];
    bool answer = !timeOut.onlyWhenAwaited || state.AwaitingMyAction;
    switch (kind) {
    case CountdownKind::Bid:
        HideAndDisable(main.btnJiaofen);
        break;
    case CountdownKind::ShowChoice:
        HideAndDisable(main.tanOperation);
        break;
    case CountdownKind::Play:
        PlayTimedOut(answer);
        break;
    case CountdownKind::Ready:
        m_settlement.ReadyTimeOut();
        break;
    }
    if (answer) {
        wire::Packet packet(timeOut.answer);
        packet.SetByte(wire::offset::kSeat, state.LocalSeat());
        packet.SetByte(timeOut.at, timeOut.value);
        m_link.SendPacket(packet);
    }
    HideClock(m_c);
    switch (kind) {
    case CountdownKind::Bid:
        state.AwaitingMyAction = false;
        break;
    case CountdownKind::ShowChoice:
        state.AwaitingMyAction = false;
        state.PlayAllowed = false;
        break;
    case CountdownKind::Play:
        state.PlayAllowed = false;
        state.clock.Countdown = state.clock.PlayCountdownLength;
        break;
    case CountdownKind::Ready:
        break;
    }
    state.clock.SetOn(kind, false);
}

// The play buttons go. A local player who was awaited misses a turn, and too many in a row hide
// the table as the hide key does; a leader who still holds cards plays the lowest of them
// instead of the pass.
void CountdownExpiry::PlayTimedOut(bool& answer)
{
    auto& state = m_c.state;
    for (std::size_t i = 0; i < kTurnButtons; ++i)
        m_c.main.Operation[i]->SetVisible(false);
    if (!state.AwaitingMyAction)
        return;
    if (!state.HiddenByHideKey && ++state.MissedTurns >= state.TimeoutLimit && state.TimeoutLimit > 0) {
        m_turn.PressHideKey();
        state.HiddenByHideKey = true;
    }
    if (state.MustLead && state.PlayerRecords[0].count > 0) {
        m_turn.SubmitLowestCard();
        answer = false;
    }
}

} // namespace qfpy::hand
