#pragma once

#include <cstdint>

// Numeric codes exchanged with the hall; both sides use the same numbers.
namespace qfpy::session::hall {

// Table to hall.
inline constexpr std::uint32_t kConnecting = 22; // connecting, or the login was refused
inline constexpr std::uint32_t kConnected = 771; // login sent, accepted, or proxy done
inline constexpr std::uint32_t kHandStarted = 1127;
inline constexpr std::uint32_t kHandInProgress = 1125;
inline constexpr std::uint32_t kLoginPending = 1126;
inline constexpr std::uint32_t kIdle = 1024;

// Hall to table.
inline constexpr std::uint32_t kAskBusy = 1125; // is a hand in progress?
inline constexpr std::uint32_t kLeaveUnlessBusy = 771;
inline constexpr std::uint32_t kLeaveNow = 1024;
inline constexpr std::uint32_t kConnectAgain = 22;

// The hall's window title unless the hall names another.
inline constexpr const char* kDefaultHallTitle = "松风山居";

} // namespace qfpy::session::hall
