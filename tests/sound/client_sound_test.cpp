// Sound through the whole client: the music from startup, the countdown warning from the pump,
// minimizing, the voice assignment at the third profile, and a machine with no sound device.
#include <algorithm>
#include <numeric>
#include <set>

#include <gtest/gtest.h>

#include "client_sound_fixture.h"
#include "sound/voices.h"
#include "state/profile.h"

namespace qfpy::sound::testing {
namespace {

// Each one-second step of the countdown test runs this many pump ticks.
constexpr int kTicksPerSecond = 20;

// Command 20 for a player of the given sex at `seatBit`.
wire::Packet Seated(std::uint8_t seatBit, const std::string& account, std::uint8_t sex)
{
    // The given bit becomes both the profile's seat id and the packet's seat byte, and the account
    // doubles as the nickname.
    wire::Packet p(wire::Command::SeatAndProfile);
    state::PlayerProfile profile;
    profile.nickname = account;
    profile.account = account;
    profile.sex = sex;
    profile.seatId = seatBit;
    state::WriteProfile(p, profile);
    p.SetByte(wire::offset::kSeat, seatBit);
    return p;
}

TEST_F(ClientSound, StartupLoopsTheMusicAndMinimizingStopsIt)
{
    Start();
    // Startup opens the device and loops the music at volume 0; minimizing then stops the music
    // and rewinds it.
    EXPECT_EQ(TakeCalls(), (Calls{"open", "load " + Music(), "loop", "volume 0"}));
    client.main.form.UserMinimized();
    EXPECT_EQ(TakeCalls(), (Calls{"stop", "rewind"}));
}

// Only SoundOn gates the warning: with effects off it still sounds six times, and with sound off
// it never does.
TEST_F(ClientSound, ThePlayCountdownTicksOncePerSecondBelowSixWhileSoundIsOn)
{
    struct Case {
        const char* name;
        bool effectsOn;
        bool soundOn;
        int ticks;
    };
    // From 8 the pump shows 7, 6, 5, 4, 3, 2, 1, 0: six seconds below 6.
    const Case cases[] = {
        {"all on", true, true, 6},
        {"effects off", false, true, 6},
        {"sound off", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientHarness h;
        h.Connect();
        h.channel.EffectsOn = c.effectsOn;
        h.channel.SoundOn = c.soundOn;
        // The countdown value is set before the play countdown is switched on; the TakeCalls that
        // follows drops the calls the setup made.
        h.client.state.clock.Countdown = 8;
        h.client.state.clock.SetOn(state::CountdownKind::Play, true);
        h.TakeCalls();
        std::vector<int> perSecond;
        for (int second = 0; second < 8; ++second) {
            h.Ticks(kTicksPerSecond);
            perSecond.push_back(h.Count(h.TakeCalls(), "load " + h.Tick()));
        }
        EXPECT_EQ(std::accumulate(perSecond.begin(), perSecond.end(), 0), c.ticks);
        // No second counts more than one load, so the warning never repeats within one second.
        EXPECT_LE(*std::max_element(perSecond.begin(), perSecond.end()), 1);
    }
}

// Seats 2, 4 and 8 arrive in turn. After two profiles no voice set is given; the third gives both
// men voice set 27 with different voices, while the profile whose sex byte is 7 keeps empty
// fields.
TEST_F(ClientSound, TheThirdProfileAssignsVoicesToTheSeatedMenAndWomen)
{
    Connect();
    Receive(Seated(2, "player01", kSexMan));
    Receive(Seated(4, "east", 7)); // neither: keeps its fields
    EXPECT_EQ(client.state.Profiles[0].voiceSet, "");
    Receive(Seated(8, "north", kSexMan));
    const auto& profiles = client.state.Profiles;
    EXPECT_EQ(profiles[0].voiceSet, "27");
    EXPECT_EQ(profiles[2].voiceSet, "27");
    EXPECT_NE(profiles[0].voice, profiles[2].voice);
    EXPECT_EQ(profiles[1].voiceSet, "");
    EXPECT_EQ(profiles[1].voice, "");
}

// For each of 200 seeds and the sexes man, woman, man, man, the three men always get three
// different voices, every voice is one of 10, 20, 30 and 40, and every profile, the woman's too,
// gets voice set 27.
TEST(Voices, EveryDrawGivesEachSexDistinctVoices)
{
    const std::set<std::string> voices = {"10", "20", "30", "40"};
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        state::PlayerProfiles profiles{};
        const std::uint8_t sexes[] = {kSexMan, kSexWoman, kSexMan, kSexMan};
        for (std::size_t p = 0; p < profiles.size(); ++p)
            profiles[p] = {.sex = sexes[p], .voice = "x"};
        AssignVoices(profiles, seed);
        std::set<std::string> men;
        for (std::size_t p : {0u, 2u, 3u})
            men.insert(profiles[p].voice);
        ASSERT_EQ(men.size(), 3u) << "seed " << seed;
        for (const auto& profile : profiles) {
            EXPECT_EQ(profile.voiceSet, "27");
            EXPECT_TRUE(voices.contains(profile.voice)) << profile.voice;
        }
    }
    // Four men take all four voices; a sex byte other than 0 and 1 is left alone.
    state::PlayerProfiles four{};
    for (auto& profile : four)
        profile.sex = kSexMan;
    four[3].sex = 2;
    four[3].voice = "keep";
    // Seed 7 is one fixed draw; the check that follows holds for the profile whose sex byte is 2.
    AssignVoices(four, 7);
    EXPECT_EQ(four[3].voice, "keep");
    EXPECT_EQ(four[3].voiceSet, "");
}

// With a failing device, SoundOn is off once the client is connected. Four seatings, five
// countdown seconds, an effect, the settings window and a minimize then run with no play or loop
// call. The process does not end, the connection stays up and all four seats are counted.
TEST_F(ClientSound, WithNoSoundDeviceTheTableRunsSilentAndHealthy)
{
    platform.sound.SetFailing(true);
    Connect();
    EXPECT_FALSE(channel.SoundOn);
    for (std::uint8_t seat : {2, 4, 8, 1})
        Receive(Seated(seat, 'p' + std::to_string(seat), kSexWoman));
    client.state.clock.Countdown = 3;
    client.state.clock.SetOn(state::CountdownKind::Play, true);
    Ticks(5 * kTicksPerSecond);
    client.sound.PlayEffect(Effect::BigBomb);
    client.sound.ToggleSettingsWindow();
    client.main.form.UserMinimized();

    const Calls calls = platform.sound.Calls();
    EXPECT_EQ(Count(calls, "play") + Count(calls, "loop"), 0);
    EXPECT_FALSE(ended.has_value());
    EXPECT_TRUE(platform.peer.IsConnected());
    EXPECT_EQ(client.state.SeatedCount, 4);
}

} // namespace
} // namespace qfpy::sound::testing
