#pragma once

// A player as the server keeps him while he sits at a table: the stored record and what the
// table shows of him.

#include <cstdint>
#include <string>

#include "wire/packet.h"

namespace qfpy::server {

struct PlayerInfo {
    std::string account; // single-byte text, at most 16 characters
    std::string nickname; // UTF-8, shown by the clients
    std::string avatar = "m1";
    std::uint8_t sex = 1;
    std::string location;
    std::string title;
    std::int64_t coins = 0;
    std::int64_t score = 0; // experience: grows with every settled hand
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    std::int32_t logins = 0;
    std::int32_t disconnects = 0;

    friend bool operator==(const PlayerInfo&, const PlayerInfo&) = default;
};

inline constexpr int kLowestLevel = 1;
inline constexpr int kHighestLevel = 40;
inline constexpr std::int64_t kScorePerLevel = 20;

// 1 + score / 20, within 1..40.
int LevelOf(std::int64_t score);
// "第一级" .. "第四十级".
std::string LevelName(int level);

} // namespace qfpy::server
