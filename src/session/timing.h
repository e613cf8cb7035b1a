#pragma once

// Every duration of the session in one place.

#include "state/turn_clock.h"

// The countdowns' step (20 ticks) lives with the turn clock, and the play time-outs before the
// table hides itself with TableState.
namespace qfpy::session::timing {

// The pump (TimerBong) and the rates of its tasks, in pump ticks.
inline constexpr int kPumpIntervalMs = 50;
inline constexpr int kSendTicks = 1;
inline constexpr int kReceiveTicks = 2;
inline constexpr int kConnectTicks = 4;
inline constexpr int kBlinkTicks = 8;
inline constexpr int kWatchdogTicks = 2;
// Receive-task runs without a packet during a hand before the link counts as lost.
inline constexpr int kSilenceLimit = 4999;

inline constexpr int kKeepAliveIntervalMs = 5000;

// How long a connect may take before it counts as failed (the link reports it).
inline constexpr int kConnectLimitMs = 15000;
// Poll step of the waits that handle events until a link changes state.
inline constexpr int kConnectPollMs = 10;

// The reconnect driver: a first timer of 1 ms starts an attempt timer of 3 s; more than 20
// attempts and it gives up.
inline constexpr int kReconnectStartMs = 1;
inline constexpr int kReconnectIntervalMs = 3000;
inline constexpr int kReconnectMaxAttempts = 20;

// After the leave packet, so it leaves before the socket closes.
inline constexpr int kLeaveWaitMs = 400;
inline constexpr int kLeaveWaitReconnectedMs = 800;
// The frozen waits of the server-side endings.
inline constexpr int kClosingFreezeMs = 2000;

// Countdown lengths in seconds.
inline constexpr int kPlayCountdownSeconds = state::TurnClock::kDefaultPlaySeconds;
inline constexpr int kHiddenModePlaySeconds = 2;

} // namespace qfpy::session::timing
