/*
 * Maps a profile packet's fixed byte ranges to PlayerProfile fields in both directions. Three
 * tables pair member pointers with byte offsets: text fields with their widths, 64-bit numbers
 * held as doubles, and 32-bit counters. ReadProfile and WriteProfile walk the same tables, so one
 * table entry serves both directions. Sex is the single byte at 64.
 */
#include "session/profile.h"

#include <cmath>
#include <limits>

namespace qfpy::session {

namespace {

struct TextField {
    std::string PlayerProfile::*member;
    std::size_t at;
    std::size_t width;
};

struct NumberField {
    double PlayerProfile::*member;
    std::size_t at;
};

struct CounterField {
    std::int32_t PlayerProfile::*member;
    std::size_t at;
};

constexpr TextField kTexts[] = {
    {&PlayerProfile::nickname, 16, 32}, {&PlayerProfile::avatar, 48, 16},  {&PlayerProfile::location, 72, 8},
    {&PlayerProfile::level, 112, 16},   {&PlayerProfile::account, 168, 16}, {&PlayerProfile::title, 184, 24},
    {&PlayerProfile::voiceSet, 210, 8}, {&PlayerProfile::voice, 218, 8},
};

constexpr NumberField kNumbers[] = {
    {&PlayerProfile::score, 80},     {&PlayerProfile::credit, 88},    {&PlayerProfile::coins, 96},
    {&PlayerProfile::value104, 104}, {&PlayerProfile::value128, 128}, {&PlayerProfile::value136, 136},
    {&PlayerProfile::value144, 144}, {&PlayerProfile::seatId, 226},
};

constexpr CounterField kCounters[] = {
    {&PlayerProfile::logins, 152},
    {&PlayerProfile::disconnects, 156},
    {&PlayerProfile::wins, 160},
    {&PlayerProfile::losses, 164},
};

constexpr std::size_t kSex = 64;

}  // namespace

// Negative values and NaN give 0, and values at or above 2^64 give the maximum; others truncate
// toward zero, so 42.9 becomes 42.
std::uint64_t ClampToUInt64(double value)
{
    // 2^64 is exactly representable; every double below it converts without overflow.
    constexpr double kTwoTo64 = 18446744073709551616.0;
    if (!(value > 0))  // also NaN
        return 0;
    if (value >= kTwoTo64)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

PlayerProfile ReadProfile(const wire::Packet& packet)
{
    PlayerProfile profile;
    for (const auto& f : kTexts)
        profile.*f.member = packet.ReadText(f.at, f.width);
    for (const auto& f : kNumbers)
        profile.*f.member = packet.ReadUInt64AsDouble(f.at);
    for (const auto& f : kCounters)
        profile.*f.member = packet.ReadInt32(f.at);
    profile.sex = packet.Byte(kSex);
    // An empty avatar reads as "m1", and WriteProfile then writes "m1" back, so the empty text
    // does not survive a read and write.
    if (profile.avatar.empty())
        profile.avatar = "m1";
    return profile;
}

void WriteProfile(wire::Packet& packet, const PlayerProfile& profile)
{
    for (const auto& f : kTexts)
        packet.WriteText(f.at, f.width, profile.*f.member);
    for (const auto& f : kNumbers)
        packet.WriteUInt64(f.at, ClampToUInt64(profile.*f.member));
    // Negative counters keep their bits: -1 is written as 4294967295.
    for (const auto& f : kCounters)
        packet.WriteUInt32(f.at, static_cast<std::uint32_t>(profile.*f.member));
    packet.SetByte(kSex, profile.sex);
}

}  // namespace qfpy::session
