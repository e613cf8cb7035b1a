/*
 * Turns a score into a level in 1..40 and writes a level as a Chinese ordinal.
 */
#include "game/player.h"

#include <algorithm>
#include <array>

namespace qfpy::server {

int LevelOf(std::int64_t score)
{
    // A negative score counts as 0. Score 45 gives 1 + 45 / 20 = 3; very large scores stop at 40.
    const std::int64_t level = kLowestLevel + std::max<std::int64_t>(score, 0) / kScorePerLevel;
    return static_cast<int>(std::min<std::int64_t>(level, kHighestLevel));
}

std::string LevelName(int level)
{
    static constexpr std::array<const char*, 10> kDigits = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    constexpr int kTen = 10;
    level = std::clamp(level, kLowestLevel, kHighestLevel);
    const int tens = level / kTen;
    const int ones = level % kTen;
    std::string name = "第";
    // Ten through nineteen take no leading digit: 12 gives 第十二级, while 20 gives 第二十级 because the
    // ones digit 0 is empty.
    if (tens > 1)
        name += kDigits[static_cast<std::size_t>(tens)];
    if (tens > 0)
        name += "十";
    name += kDigits[static_cast<std::size_t>(ones)];
    return name + "级";
}

} // namespace qfpy::server
