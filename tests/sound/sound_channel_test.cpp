// The one playback channel on the recording device: what each routine asks of the device, the
// event table of the game effects, the gates of the three options, and failures.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/mod_sound.h"
#include "support/virtual_platform.h"

namespace qfpy::sound {
namespace {

using Calls = std::vector<std::string>;

struct Channel : ::testing::Test {
    Channel() { platform.programFolder = "/hall/client"; }

    // Started as at startup, with the device's record cleared.
    void Started()
    {
        sound.Startup();
        platform.sound.ClearCalls();
    }
    Calls TakeCalls()
    {
        Calls calls = platform.sound.Calls();
        platform.sound.ClearCalls();
        return calls;
    }

    test::VirtualPlatform platform;
    ModSound sound{platform};
};

const std::string kMusic = "/hall/client/../common/music/majiang.wav";
const std::string kTick = "/hall/client/../common/music/tishi.wav";

std::string Pk(const std::string& name)
{
    return "/hall/client/../common/pk/" + name;
}

// A sound started from nothing, played once, at full volume.
Calls Fresh(const std::string& path)
{
    return {"load " + path, "play", "volume 0"};
}

// The same, replacing a current sound.
Calls Replacing(const std::string& path)
{
    return {"stop", "load " + path, "play", "volume 0"};
}

TEST_F(Channel, StartupOpensTheDeviceAndLoopsTheMusicAtFullVolume)
{
    sound.Startup();
    EXPECT_EQ(TakeCalls(), (Calls{"open", "load " + kMusic, "loop", "volume 0"}));
    EXPECT_TRUE(sound.MusicOn && sound.EffectsOn && sound.SoundOn);
}

TEST_F(Channel, EveryEffectPlaysItsFileOnceReplacingWhateverSounds)
{
    struct Case {
        Effect effect;
        const char* file;
    };
    const Case cases[] = {
        {Effect::DealStarts, "sys010.wav"},
        {Effect::CardRaised, "sys020.wav"},
        {Effect::CardLowered, "sys030.wav"},
        {Effect::Bomb, "sys040.wav"},
        {Effect::BigBomb, "sys060.wav"},
        {Effect::Play, "sys070.wav"},
        {Effect::Pass, "sys080.wav"},
        {Effect::Hint, "sys110.wav"},
        {Effect::HandWon, "sys121.wav"},
        {Effect::HandLost, "sys150.wav"},
    };
    Started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The music (first) or the previous effect is stopped; nothing comes back afterwards.
        sound.PlayEffect(c.effect);
        EXPECT_EQ(TakeCalls(), Replacing(Pk(c.file)));
        platform.Advance(5000);
        EXPECT_TRUE(TakeCalls().empty());
    }
}

TEST_F(Channel, StopRewindsAndRestartingTheMusicBeginsItAgain)
{
    sound.StopSound(); // nothing loaded yet
    EXPECT_TRUE(TakeCalls().empty());

    Started();
    sound.StopSound();
    EXPECT_EQ(TakeCalls(), (Calls{"stop", "rewind"}));
    sound.PlayEffect(Effect::CardRaised);
    sound.PlayMusic();
    EXPECT_EQ(TakeCalls(),
        (Calls{"stop", "load " + Pk("sys020.wav"), "play", "volume 0", "stop", "load " + kMusic, "loop", "volume 0"}));
}

TEST_F(Channel, TheOptionsGateEffectsAndTheWarningSeparately)
{
    struct Case {
        const char* name;
        bool effectsOn;
        bool soundOn;
        bool effectPlays;
        bool warningPlays;
    };
    const Case cases[] = {
        {"all on", true, true, true, true},
        {"effects off: the warning still sounds", false, true, false, true},
        {"sound off: effects still go to the device", true, false, true, false},
        {"both off", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModSound fresh{platform};
        fresh.InitSoundPaths();
        fresh.EffectsOn = c.effectsOn;
        fresh.SoundOn = c.soundOn;
        platform.sound.ClearCalls();
        fresh.PlayEffect(Effect::Hint);
        EXPECT_EQ(TakeCalls(), c.effectPlays ? Fresh(Pk("sys110.wav")) : Calls{});
        fresh.StopSound();
        TakeCalls();
        fresh.PlayCountdownWarning();
        const bool hadSound = c.effectPlays;
        EXPECT_EQ(TakeCalls(), c.warningPlays ? (hadSound ? Replacing(kTick) : Fresh(kTick)) : Calls{});
    }
}

TEST_F(Channel, VolumeLevelsOutsideTheRangeOrWithoutASoundAreIgnored)
{
    sound.SetSoundVolume(1500);
    EXPECT_TRUE(TakeCalls().empty()); // no sound yet
    Started();
    struct Case {
        int level;
        std::optional<int> attenuation;
    };
    const Case cases[] = {{0, -3000}, {1, -2999}, {1500, -1500}, {3000, 0}, {3001, {}}, {-1, {}}, {-3000, {}}};
    for (const Case& c : cases) {
        sound.SetSoundVolume(c.level);
        EXPECT_EQ(TakeCalls(), c.attenuation ? Calls{"volume " + std::to_string(*c.attenuation)} : Calls{})
            << "level " << c.level;
    }
    EXPECT_TRUE(sound.SoundOn);
}

TEST_F(Channel, AMissingFilePlaysNothingAndTheStoppedSoundStaysStopped)
{
    Started();
    platform.sound.SetUnloadable(Pk("sys070.wav"));
    sound.PlayEffect(Effect::Play);
    EXPECT_EQ(TakeCalls(), (Calls{"stop", "load " + Pk("sys070.wav")}));
    EXPECT_TRUE(sound.SoundOn); // a missing file is no fault of the device
    // The channel is empty now: stopping and the volume have nothing to act on.
    sound.StopSound();
    sound.SetSoundVolume(3000);
    EXPECT_TRUE(TakeCalls().empty());
    sound.PlayEffect(Effect::Pass);
    EXPECT_EQ(TakeCalls(), Fresh(Pk("sys080.wav")));
}

TEST_F(Channel, AFailingDeviceTurnsTheSoundSystemOffAndStaysQuiet)
{
    platform.sound.SetFailing(true);
    sound.Startup();
    EXPECT_FALSE(sound.SoundOn);
    // The load fails too, so nothing is ever played.
    EXPECT_EQ(TakeCalls(), (Calls{"open", "load " + kMusic}));
    sound.PlayEffect(Effect::Bomb);
    sound.PlayCountdownWarning();
    sound.StopSound();
    sound.SetSoundVolume(3000);
    EXPECT_EQ(TakeCalls(), (Calls{"load " + Pk("sys040.wav")}));
}

TEST_F(Channel, AFailureWhileStoppingTurnsTheSoundSystemOff)
{
    Started();
    platform.sound.SetFailing(true);
    sound.StopSound();
    EXPECT_FALSE(sound.SoundOn);
    EXPECT_EQ(TakeCalls(), (Calls{"stop"}));
}

} // namespace
} // namespace qfpy::sound
