#pragma once

// The voice assignment of a full table: each seated man and woman gets one of four voices of his
// sex, no two players of a sex the same while voices are free. The client plays no voice
// recordings; the fields only reach the settings window.

#include <cstdint>

#include "state/profile.h"

namespace qfpy::sound {

inline constexpr std::uint8_t kSexWoman = 0;
inline constexpr std::uint8_t kSexMan = 1;
inline constexpr const char* kAssignedVoiceSet = "27";

// Fills the voice set and voice of every profile whose sex byte is kSexMan or kSexWoman; the
// others keep theirs. `seed` seeds the draw (the caller passes the clock).
void AssignVoices(state::PlayerProfiles& profiles, std::uint64_t seed);

} // namespace qfpy::sound
