#pragma once

// The sound files the client plays. They belong to the hall's installation, which keeps them in
// "common/pk" (game effects) and "common/music" (music and the countdown tick) beside the
// folder of the client, so every path is the client's folder + "/../common/<folder>/<name>".
// The build's sound generator writes exactly these files into that layout.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qfpy::sound {

inline constexpr std::string_view kEffectsFolder = "pk";
inline constexpr std::string_view kMusicFolder = "music";

inline constexpr std::string_view kMusicFile = "majiang.wav"; // background music, looped
inline constexpr std::string_view kWarningFile = "tishi.wav"; // countdown warning tick

// Game effects, each gated by the effects option.
enum class Effect : std::uint8_t {
    DealStarts,
    CardRaised,
    CardLowered,
    Bomb, // a bomb of four to seven cards
    BigBomb, // an eight-card bomb or the four jokers
    Play, // any other play
    Pass, // the pass button and either show-hand choice button
    Hint,
    HandWon, // end of hand, the local player won
    HandLost, // end of hand otherwise
};

inline constexpr int kEffectCount = 10;

inline constexpr std::array<std::string_view, kEffectCount> kEffectFiles = {
    "sys010.wav",
    "sys020.wav",
    "sys030.wav",
    "sys040.wav",
    "sys060.wav",
    "sys070.wav",
    "sys080.wav",
    "sys110.wav",
    "sys121.wav",
    "sys150.wav",
};

constexpr std::string_view EffectFile(Effect effect)
{
    return kEffectFiles[static_cast<std::size_t>(effect)];
}

struct SoundFile {
    std::string_view folder;
    std::string_view name;
};

// Every file the client may open, for the generator and the tests.
constexpr std::array<SoundFile, kEffectCount + 2> AllSoundFiles()
{
    std::array<SoundFile, kEffectCount + 2> files{};
    files[0] = {kMusicFolder, kMusicFile};
    files[1] = {kMusicFolder, kWarningFile};
    for (std::size_t i = 0; i < kEffectFiles.size(); ++i)
        files[i + 2] = {kEffectsFolder, kEffectFiles[i]};
    return files;
}

// Where an installed hall keeps `name` of `folder`, seen from the client's folder.
inline std::string SoundPath(std::string_view programFolder, std::string_view folder, std::string_view name)
{
    std::string path(programFolder);
    path += "/../common/";
    path += folder;
    path += '/';
    path += name;
    return path;
}

} // namespace qfpy::sound
