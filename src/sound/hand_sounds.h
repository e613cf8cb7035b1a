#pragma once

// The sound cues of the hand flow: what the deal, the local turn, the plays shown and the
// settlement ask of the sound subsystem. Each effect plays only while the effects option is on.

#include <optional>

#include "sound/sound_files.h"

namespace qfpy::sound {

class HandSounds {
public:
    virtual ~HandSounds() = default;
    // One game effect at full volume, replacing whatever sounds (the music included).
    virtual void PlayEffect(Effect effect) = 0;
    // The settings button of the bar: shows the settings window at the lower right of the
    // table, or hides it when it is shown.
    virtual void ToggleSettingsWindow() = 0;
};

// Play types as the server numbers them: 1..8 plain combinations, 9..12 bombs of four to seven
// cards, 13 the eight-card bomb, 14 the four jokers.
inline constexpr int kFirstPlainPlay = 1;
inline constexpr int kFirstBomb = 9;
inline constexpr int kFirstBigBomb = 13;
inline constexpr int kLastPlayType = 14;

// The effect of a play announced by the server; none for a pass (0) or an unknown type.
constexpr std::optional<Effect> EffectOfPlay(int playType)
{
    if (playType < kFirstPlainPlay || playType > kLastPlayType)
        return std::nullopt;
    if (playType >= kFirstBigBomb)
        return Effect::BigBomb;
    if (playType >= kFirstBomb)
        return Effect::Bomb;
    return Effect::Play;
}

// The end-of-hand effect: the won sound when the local player's result says he won.
constexpr Effect EndOfHandEffect(bool localPlayerWon)
{
    return localPlayerWon ? Effect::HandWon : Effect::HandLost;
}

} // namespace qfpy::sound
