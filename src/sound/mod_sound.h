#pragma once

// The one playback channel: effects, the looped background music and the countdown warning all
// go through a single sound at a time, and starting a sound stops the one before it for good.
// A failing device call never reaches the caller; it only turns the sound system off.

#include <string>

#include "platform/platform.h"
#include "sound/sound_files.h"

namespace qfpy::sound {

// Volume levels of SetSoundVolume: 0 is the quietest, kFullVolume full volume; the attenuation
// is level - kFullVolume hundredths of a decibel.
inline constexpr int kFullVolume = 3000;

class ModSound {
public:
    explicit ModSound(platform::Platform& platform)
        : m_platform(platform)
    {
    }
    ModSound(const ModSound&) = delete;
    ModSound& operator=(const ModSound&) = delete;

    // Startup: music paths when the music option is on, then with the sound system on the
    // device opened and the music started, looped, at full volume.
    void Startup();

    void InitSoundPaths();
    void InitSound();
    // Stops and drops the current sound, then loads and starts the file. A file that cannot be
    // loaded plays nothing and leaves the channel empty.
    void PlaySoundFile(const std::string& path, bool looped);
    // Stops the current sound and rewinds it; nothing when there is none.
    void StopSound();
    // Levels outside 0..kFullVolume, and a channel with no sound, are ignored.
    void SetSoundVolume(int level);

    // A game effect at full volume when the effects option is on.
    void PlayEffect(Effect effect);
    // The looped background music from its start, at full volume.
    void PlayMusic();
    // The countdown tick at full volume when the sound system is on, whatever the effects
    // option says.
    void PlayCountdownWarning();

    std::string EffectPath(Effect effect) const;
    const std::string& MusicPath() const { return m_musicPath; }
    const std::string& WarningPath() const { return m_warningPath; }

    // Every run starts with all three on; nothing of them is stored.
    bool MusicOn = true;
    bool EffectsOn = true;
    bool SoundOn = true; // the sound system is usable; any failing device call clears it

private:
    // Clears SoundOn when the call failed; true when it succeeded.
    bool Check(platform::SoundStatus status);

    platform::Platform& m_platform;
    std::string m_musicPath;
    std::string m_warningPath;
    bool m_hasSound = false; // a sound is loaded in the channel
};

} // namespace qfpy::sound
