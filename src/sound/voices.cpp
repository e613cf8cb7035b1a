/*
 * A clock-seeded generator draws one of four voices for each profile whose sex byte is known. Men
 * and women keep separate taken lists, and a drawn voice already taken moves to the lowest free
 * one of that sex.
 */
#include "sound/voices.h"

#include <array>
#include <random>
#include <string>

namespace qfpy::sound {
namespace {

constexpr int kVoices = 4;
// Voice v is written as its number times ten: "10", "20", "30", "40".
constexpr int kVoiceTextStep = 10;

} // namespace

void AssignVoices(state::PlayerProfiles& profiles, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> draw(0, kVoices - 1);
    std::array<bool, kVoices> takenByMen{};
    std::array<bool, kVoices> takenByWomen{};
    for (state::PlayerProfile& profile : profiles) {
        if (profile.sex != kSexMan && profile.sex != kSexWoman)
            continue;
        std::array<bool, kVoices>& taken = profile.sex == kSexMan ? takenByMen : takenByWomen;
        int voice = draw(random);
        // With voices 0 and 2 taken and a draw of 2, voice becomes 1, written "20"; with all four
        // taken no free voice is found and the drawn one is reused.
        if (taken[static_cast<std::size_t>(voice)]) {
            for (int v = 0; v < kVoices; ++v) {
                if (!taken[static_cast<std::size_t>(v)]) {
                    voice = v;
                    break;
                }
            }
        }
        taken[static_cast<std::size_t>(voice)] = true;
        profile.voiceSet = kAssignedVoiceSet;
        // Voice 0 becomes "10" and voice 3 becomes "40".
        profile.voice = std::to_string((voice + 1) * kVoiceTextStep);
    }
}

} // namespace qfpy::sound
