/*
 * Every sound goes through one channel on the platform's sound device: a play stops and drops the
 * sound before it, loads the WAV, starts it and sets full volume. Each device status passes
 * through Check, which turns SoundOn off at the first failure and never turns it back on.
 * m_hasSound records whether the channel holds a sound, so stop and volume calls skip an empty
 * channel.
 */
#include "sound/mod_sound.h"

namespace qfpy::sound {

void ModSound::Startup()
{
    // With MusicOn false the music and warning paths stay empty.
    if (MusicOn)
        InitSoundPaths();
    if (SoundOn) {
        InitSound();
        StopSound();
        PlayMusic();
    }
}

void ModSound::InitSoundPaths()
{
    const std::string folder = m_platform.ProgramFolder();
    m_musicPath = SoundPath(folder, kMusicFolder, kMusicFile);
    m_warningPath = SoundPath(folder, kMusicFolder, kWarningFile);
}

void ModSound::InitSound()
{
    Check(m_platform.Sound().Open());
}

void ModSound::PlaySoundFile(const std::string& path, bool looped)
{
    platform::SoundDevice& device = m_platform.Sound();
    // The flag is cleared before loading, so a failed load leaves the channel marked empty.
    if (m_hasSound) {
        Check(device.Stop());
        m_hasSound = false;
    }
    // A missing or unreadable file is not a fault of the sound system: it just plays nothing.
    if (device.LoadWav(path) != platform::SoundStatus::Ok)
        return;
    // Set before Play, so a sound whose start failed still counts as loaded and StopSound will
    // stop it.
    m_hasSound = true;
    Check(device.Play(looped));
}

void ModSound::StopSound()
{
    if (!m_hasSound)
        return;
    platform::SoundDevice& device = m_platform.Sound();
    // The rewind is tried only after a successful stop.
    if (Check(device.Stop()))
        Check(device.Rewind());
}

void ModSound::SetSoundVolume(int level)
{
    // Level 3000 gives attenuation 0, full volume; level 0 gives -3000 hundredths, 30 dB quieter.
    if (level < 0 || level > kFullVolume || !m_hasSound)
        return;
    Check(m_platform.Sound().SetAttenuation(level - kFullVolume));
}

void ModSound::PlayEffect(Effect effect)
{
    // Only the effects option gates this; SoundOn is not checked here, unlike the countdown
    // warning.
    if (!EffectsOn)
        return;
    PlaySoundFile(EffectPath(effect), false);
    SetSoundVolume(kFullVolume);
}

void ModSound::PlayMusic()
{
    PlaySoundFile(m_musicPath, true);
    SetSoundVolume(kFullVolume);
}

void ModSound::PlayCountdownWarning()
{
    if (!SoundOn)
        return;
    PlaySoundFile(m_warningPath, false);
    SetSoundVolume(kFullVolume);
}

std::string ModSound::EffectPath(Effect effect) const
{
    return SoundPath(m_platform.ProgramFolder(), kEffectsFolder, EffectFile(effect));
}

bool ModSound::Check(platform::SoundStatus status)
{
    if (status == platform::SoundStatus::Ok)
        return true;
    SoundOn = false;
    return false;
}

} // namespace qfpy::sound
