// The generated sound files: every file the client opens is where a built client looks for it
// (../common/ from its own folder), is a WAV the player reads, suits its role, differs from the
// others, and comes out the same on every run of the generator.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/wav.h"
#include "sound/sound_files.h"
#include "support/virtual_platform.h"

namespace qfpy::sound {
namespace {

namespace fs = std::filesystem;

platform::Bytes ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return platform::Bytes(std::istreambuf_iterator<char>(file), {});
}

double Seconds(const platform::WavSound& wav)
{
    return static_cast<double>(wav.samples.size()) / wav.BytesPerFrame() / wav.sampleRate;
}

TEST(SoundFiles, EveryFileTheClientOpensIsBesideTheBuiltClientAndPlayable)
{
    constexpr double kLongestEffect = 2.0; // seconds
    constexpr double kLongestTick = 0.5; // it sounds once a second
    constexpr double kShortestMusic = 10.0;
    std::set<std::string> contents; // the samples of each file, as bytes
    for (const SoundFile& file : AllSoundFiles()) {
        const std::string path = SoundPath(QFPY_BIN_DIR, file.folder, file.name);
        SCOPED_TRACE(path);
        ASSERT_TRUE(fs::is_regular_file(path));
        const platform::Bytes bytes = ReadFile(path);
        std::string error;
        const auto wav = platform::ParseWav(bytes, error);
        ASSERT_TRUE(wav) << error;
        EXPECT_TRUE(contents.emplace(wav->samples.begin(), wav->samples.end()).second)
            << "the same sound as another file";
        // Audible: some sample reaches a quarter of full scale.
        const auto* samples = reinterpret_cast<const std::int16_t*>(wav->samples.data());
        const std::size_t count = wav->samples.size() / sizeof(std::int16_t);
        ASSERT_EQ(wav->bitsPerSample, 16);
        const auto loudest = std::max_element(samples, samples + count,
            [](std::int16_t a, std::int16_t b) { return std::abs(int{a}) < std::abs(int{b}); });
        EXPECT_GT(std::abs(int{*loudest}), 32767 / 4);
        if (file.name == kMusicFile)
            EXPECT_GT(Seconds(*wav), kShortestMusic);
        else if (file.name == kWarningFile)
            EXPECT_LT(Seconds(*wav), kLongestTick);
        else
            EXPECT_LT(Seconds(*wav), kLongestEffect);
    }
}

TEST(SoundFiles, TheGeneratorWritesTheSameBytesOnEveryRun)
{
    test::VirtualPlatform scratch; // for its temporary folder
    const fs::path out = fs::path(scratch.programFolder) / "common";
    const std::string command = std::string("\"") + QFPY_SOUNDS_TOOL + "\" \"" + out.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const SoundFile& file : AllSoundFiles()) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(ReadFile(out / file.folder / file.name), ReadFile(SoundPath(QFPY_BIN_DIR, file.folder, file.name)));
    }
}

} // namespace
} // namespace qfpy::sound
