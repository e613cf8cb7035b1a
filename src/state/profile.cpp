/*
 * Reads a PlayerProfile from the seat-and-profile view and writes one back into a packet. Writing
 * walks three tables of member pointers with byte offsets: texts with a fixed width, doubles
 * stored as unsigned 64-bit values, and signed 32-bit counters. The sex byte is set on its own,
 * and doubles are clamped first so out-of-range values never overflow the conversion.
 */
#include "state/profile.h"

#include <cmath>
#include <limits>

namespace qfpy::state {

namespace {

// A member pointer lets one loop write every field of a kind.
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

// Offset and width in bytes: the nickname fills 16 to 47, and voice ends at 226, where seatId
// begins.
constexpr TextField kTexts[] = {
    {&PlayerProfile::nickname, 16, 32},
    {&PlayerProfile::avatar, 48, 16},
    {&PlayerProfile::location, 72, 8},
    {&PlayerProfile::level, 112, 16},
    {&PlayerProfile::account, 168, 16},
    {&PlayerProfile::title, 184, 24},
    {&PlayerProfile::voiceSet, 210, 8},
    {&PlayerProfile::voice, 218, 8},
};

constexpr NumberField kNumbers[] = {
    {&PlayerProfile::score, 80},
    {&PlayerProfile::credit, 88},
    {&PlayerProfile::coins, 96},
    {&PlayerProfile::value104, 104},
    {&PlayerProfile::value128, 128},
    {&PlayerProfile::value136, 136},
    {&PlayerProfile::value144, 144},
    {&PlayerProfile::seatId, 226},
};

constexpr CounterField kCounters[] = {
    {&PlayerProfile::logins, 152},
    {&PlayerProfile::disconnects, 156},
    {&PlayerProfile::wins, 160},
    {&PlayerProfile::losses, 164},
};

constexpr std::size_t kSex = 64;

} // namespace

// -3.5 and NaN give 0, 42.9 truncates to 42, and 1e20 gives the largest uint64.
std::uint64_t ClampToUInt64(double value)
{
    // 2^64 is exactly representable; every double below it converts without overflow.
    constexpr double kTwoTo64 = 18446744073709551616.0;
    if (!(value > 0)) // also NaN
        return 0;
    if (value >= kTwoTo64)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

PlayerProfile ReadProfile(const wire::SeatAndProfileView& view)
{
    PlayerProfile profile;
    profile.nickname = view.Nickname();
    profile.avatar = view.Avatar();
    // An empty avatar falls back to "m1".
    if (profile.avatar.empty())
        profile.avatar = "m1";
    profile.sex = view.Sex();
    profile.location = view.Location();
    profile.score = view.Score();
    profile.credit = view.Credit();
    profile.coins = view.Coins();
    profile.value104 = view.Value104();
    profile.level = view.Level();
    profile.value128 = view.Value128();
    profile.value136 = view.Value136();
    profile.value144 = view.Value144();
    profile.logins = view.Logins();
    profile.disconnects = view.Disconnects();
    profile.wins = view.Wins();
    profile.losses = view.Losses();
    profile.account = view.Account();
    profile.title = view.Title();
    profile.voiceSet = view.VoiceSet();
    profile.voice = view.Voice();
    profile.seatId = view.SeatId();
    return profile;
}

void WriteProfile(wire::Packet& packet, const PlayerProfile& profile)
{
    for (const auto& f : kTexts)
        packet.WriteText(f.at, f.width, profile.*f.member);
    for (const auto& f : kNumbers)
        packet.WriteUInt64(f.at, ClampToUInt64(profile.*f.member));
    // The conversion to unsigned wraps modulo 2^32, so a counter of -1 is written as 4294967295.
    for (const auto& f : kCounters)
        packet.WriteUInt32(f.at, static_cast<std::uint32_t>(profile.*f.member));
    packet.SetByte(kSex, profile.sex);
}

} // namespace qfpy::state
