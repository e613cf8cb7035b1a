#pragma once

// A player's seat and profile as command 20 carries it.

#include <array>
#include <cstdint>
#include <string>

#include "wire/packet.h"
#include "wire/views.h"

namespace qfpy::state {

struct PlayerProfile {
    std::string nickname; // 16-47
    std::string avatar; // 48-63; empty reads as "m1"
    std::uint8_t sex = 0; // 64: nonzero male
    std::string location; // 72-79
    double score = 0; // 80-87, 64-bit unsigned little-endian
    double credit = 0; // 88-95
    double coins = 0; // 96-103
    double value104 = 0; // 104-111, not shown
    std::string level; // 112-127
    double value128 = 0; // 128-151: three values, not shown
    double value136 = 0;
    double value144 = 0;
    std::int32_t logins = 0; // 152-155
    std::int32_t disconnects = 0; // 156-159
    std::int32_t wins = 0; // 160-163
    std::int32_t losses = 0; // 164-167
    std::string account; // 168-183
    std::string title; // 184-207
    std::string voiceSet; // 210-217
    std::string voice; // 218-225
    double seatId = 0; // 226-233; the low four bits of byte 226 are the seat bit

    friend bool operator==(const PlayerProfile&, const PlayerProfile&) = default;
};

// Indexed by relative position; 0 is the local player.
using PlayerProfiles = std::array<PlayerProfile, 4>;

// A double as the 64-bit unsigned field holds it: fractions cut off, NaN and values at or below
// 0 become 0, values at or above 2^64 the largest value.
std::uint64_t ClampToUInt64(double value);

PlayerProfile ReadProfile(const wire::SeatAndProfileView& view);
// The inverse, for servers and tests.
void WriteProfile(wire::Packet& packet, const PlayerProfile& profile);

} // namespace qfpy::state
