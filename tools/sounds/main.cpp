// qfpy-sounds writes the client's sound files, all of our own making, into the layout an
// installed hall keeps them in: <out>/pk/ for the game effects and <out>/music/ for the music
// and the countdown tick. Every sound is synthesised from fixed recipes, so the output is the
// same byte for byte on every run.
//
//   qfpy-sounds <common folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "sound/sound_files.h"

namespace {

using qfpy::sound::Effect;

constexpr int kSampleRate = 22050; // frames per second, mono
constexpr int kBitsPerSample = 16;
constexpr double kPeak = 32767.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Samples = std::vector<double>; // -1..1

int Frames(double seconds)
{
    return static_cast<int>(std::lround(seconds * kSampleRate));
}

// Equal temperament from A4 = 440 Hz; `semitones` from A4.
double Note(int semitones)
{
    constexpr double kA4 = 440.0;
    constexpr double kSemitonesPerOctave = 12.0;
    return kA4 * std::pow(2.0, semitones / kSemitonesPerOctave);
}

// Semitones from A4 of the notes the recipes use.
enum : int {
    kC4 = -9,
    kD4 = -7,
    kE4 = -5,
    kG4 = -2,
    kA4 = 0,
    kC5 = 3,
    kD5 = 5,
    kEb5 = 6,
    kE5 = 7,
    kG5 = 10,
    kA5 = 12,
    kC6 = 15,
    kE6 = 19,
    kG6 = 22,
};

// A fixed-seed linear congruential generator: noise that is the same on every machine.
class Noise {
public:
    double Next()
    {
        constexpr std::uint32_t kMultiplier = 1664525u;
        constexpr std::uint32_t kIncrement = 1013904223u;
        constexpr double kScale = 1.0 / 2147483648.0;
        m_state = m_state * kMultiplier + kIncrement;
        return static_cast<double>(static_cast<std::int32_t>(m_state)) * kScale;
    }

private:
    std::uint32_t m_state = 0x51F15EEDu;
};

// Adds a tone at `at` seconds: a sine with a few soft harmonics, a short attack and an
// exponential decay (`decay` seconds to fall to 1/e).
void AddTone(
    Samples& out, double at, double seconds, double frequency, double level, double decay, double brightness = 0.3)
{
    constexpr double kAttackSeconds = 0.004;
    const int start = Frames(at);
    const int length = Frames(seconds);
    if (static_cast<int>(out.size()) < start + length)
        out.resize(static_cast<std::size_t>(start + length), 0.0);
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double attack = std::min(1.0, t / kAttackSeconds);
        // A gentle release over the last 10 ms, so nothing ends in a click.
        const double release = std::min(1.0, (seconds - t) / 0.01);
        const double envelope = attack * release * std::exp(-t / decay);
        const double phase = kTwoPi * frequency * t;
        const double wave = std::sin(phase) + brightness * std::sin(2 * phase) + brightness * 0.4 * std::sin(3 * phase);
        out[static_cast<std::size_t>(start + i)] += level * envelope * wave / (1.0 + 1.4 * brightness);
    }
}

// Adds filtered noise (a one-pole low-pass; `smoothing` near 1 is darker).
void AddNoise(Samples& out, Noise& noise, double at, double seconds, double level, double decay, double smoothing)
{
    const int start = Frames(at);
    const int length = Frames(seconds);
    if (static_cast<int>(out.size()) < start + length)
        out.resize(static_cast<std::size_t>(start + length), 0.0);
    double filtered = 0.0;
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        filtered = smoothing * filtered + (1.0 - smoothing) * noise.Next();
        const double release = std::min(1.0, (seconds - t) / 0.01);
        out[static_cast<std::size_t>(start + i)]
            += level * release * std::exp(-t / decay) * filtered / (1.0 - smoothing + 0.05);
    }
}

// Adds a sine whose pitch glides from `from` to `to` Hz.
void AddSweep(Samples& out, double at, double seconds, double from, double to, double level, double decay)
{
    const int start = Frames(at);
    const int length = Frames(seconds);
    if (static_cast<int>(out.size()) < start + length)
        out.resize(static_cast<std::size_t>(start + length), 0.0);
    double phase = 0.0;
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double frequency = from + (to - from) * t / seconds;
        phase += kTwoPi * frequency / kSampleRate;
        const double release = std::min(1.0, (seconds - t) / 0.01);
        const double attack = std::min(1.0, t / 0.004);
        out[static_cast<std::size_t>(start + i)] += level * attack * release * std::exp(-t / decay) * std::sin(phase);
    }
}

// --- the recipes ---------------------------------------------------------------------------

Samples DealStarts() // a quick rising arpeggio with a riffle under it
{
    Samples s;
    Noise noise;
    const int notes[] = {kC5, kE5, kG5, kC6};
    for (int i = 0; i < 4; ++i)
        AddTone(s, 0.07 * i, 0.25, Note(notes[i]), 0.35, 0.09);
    for (int i = 0; i < 6; ++i)
        AddNoise(s, noise, 0.045 * i, 0.03, 0.12, 0.01, 0.5);
    return s;
}

Samples CardRaised() // a short bright blip
{
    Samples s;
    AddSweep(s, 0.0, 0.06, Note(kE6) * 0.8, Note(kE6), 0.45, 0.02);
    return s;
}

Samples CardLowered() // the same blip, lower and falling
{
    Samples s;
    AddSweep(s, 0.0, 0.06, Note(kG5), Note(kG5) * 0.8, 0.45, 0.02);
    return s;
}

Samples Bomb() // a dark boom
{
    Samples s;
    Noise noise;
    AddNoise(s, noise, 0.0, 0.7, 0.8, 0.18, 0.97);
    AddSweep(s, 0.0, 0.7, 110.0, 45.0, 0.7, 0.2);
    return s;
}

Samples BigBomb() // a longer boom with a rocket's whistle before it
{
    Samples s;
    Noise noise;
    AddSweep(s, 0.0, 0.35, 600.0, 1800.0, 0.25, 1.0);
    AddNoise(s, noise, 0.3, 1.0, 0.9, 0.3, 0.98);
    AddSweep(s, 0.3, 1.0, 90.0, 35.0, 0.8, 0.35);
    AddTone(s, 0.35, 0.8, Note(kC4), 0.2, 0.3);
    return s;
}

Samples Play() // a card laid on the table: a soft slap
{
    Samples s;
    Noise noise;
    AddNoise(s, noise, 0.0, 0.09, 0.6, 0.02, 0.6);
    AddSweep(s, 0.0, 0.09, 260.0, 180.0, 0.4, 0.03);
    return s;
}

Samples Pass() // two soft falling tones
{
    Samples s;
    AddTone(s, 0.0, 0.16, Note(kG4), 0.35, 0.08, 0.1);
    AddTone(s, 0.11, 0.2, Note(kD4), 0.35, 0.09, 0.1);
    return s;
}

Samples Hint() // a little bell
{
    Samples s;
    AddTone(s, 0.0, 0.4, Note(kA5), 0.35, 0.12, 0.6);
    AddTone(s, 0.0, 0.4, Note(kA5) * 2.76, 0.08, 0.05, 0.0);
    return s;
}

Samples HandWon() // a rising major fanfare
{
    Samples s;
    const int notes[] = {kC5, kE5, kG5};
    for (int i = 0; i < 3; ++i)
        AddTone(s, 0.12 * i, 0.2, Note(notes[i]), 0.35, 0.15, 0.4);
    AddTone(s, 0.36, 0.7, Note(kC6), 0.4, 0.3, 0.4);
    AddTone(s, 0.36, 0.7, Note(kE5), 0.2, 0.3, 0.4);
    return s;
}

Samples HandLost() // a falling minor line
{
    Samples s;
    const int notes[] = {kG5, kEb5, kC5};
    for (int i = 0; i < 3; ++i)
        AddTone(s, 0.16 * i, 0.25, Note(notes[i]), 0.35, 0.15, 0.15);
    AddTone(s, 0.48, 0.6, Note(kC4), 0.3, 0.25, 0.15);
    return s;
}

Samples Tick() // the countdown warning: one dry tick, well under a second
{
    Samples s;
    AddTone(s, 0.0, 0.07, 1000.0, 0.5, 0.015, 0.2);
    return s;
}

// The background music: a calm pentatonic tune over a slow bass, eight bars that loop without a
// seam (the last note has died away by the end of the last bar).
Samples Music()
{
    constexpr double kBeat = 0.375; // seconds (160 beats a minute as eighths)
    constexpr int kBeatsPerBar = 8;
    constexpr int kBars = 8;
    // One melody note per beat; -99 rests.
    constexpr int kRest = -99;
    const int melody[kBars][kBeatsPerBar] = {
        {kE5, kRest, kG5, kA5, kG5, kRest, kE5, kD5},
        {kC5, kRest, kD5, kE5, kD5, kRest, kRest, kRest},
        {kE5, kRest, kG5, kA5, kC6, kRest, kA5, kG5},
        {kA5, kRest, kG5, kE5, kG5, kRest, kRest, kRest},
        {kC6, kRest, kA5, kG5, kE5, kRest, kG5, kE5},
        {kD5, kRest, kE5, kD5, kC5, kRest, kA4, kRest},
        {kC5, kRest, kD5, kE5, kG5, kRest, kE5, kD5},
        {kC5, kRest, kRest, kRest, kRest, kRest, kRest, kRest},
    };
    const int bass[kBars] = {kC4 - 12, kA4 - 24, kC4 - 12, kE4 - 12, kA4 - 24, kD4 - 12, kG4 - 24, kC4 - 12};
    Samples s(static_cast<std::size_t>(Frames(kBeat * kBeatsPerBar * kBars)), 0.0);
    for (int bar = 0; bar < kBars; ++bar) {
        const double barStart = bar * kBeatsPerBar * kBeat;
        for (int beat = 0; beat < kBeatsPerBar; ++beat) {
            const int note = melody[bar][beat];
            if (note != kRest)
                AddTone(s, barStart + beat * kBeat, 2 * kBeat, Note(note), 0.22, 0.35, 0.25);
        }
        AddTone(s, barStart, 4 * kBeat, Note(bass[bar]), 0.2, 0.8, 0.5);
        AddTone(s, barStart + 4 * kBeat, 4 * kBeat, Note(bass[bar] + 7), 0.15, 0.8, 0.5);
    }
    s.resize(static_cast<std::size_t>(Frames(kBeat * kBeatsPerBar * kBars)));
    return s;
}

// --- output --------------------------------------------------------------------------------

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// A RIFF/WAVE file: "fmt " (16 bytes: PCM, mono, rate, byte rate, block align, bits) then
// "data" with the samples as signed 16-bit little-endian. Peaks are limited to full scale.
std::vector<std::uint8_t> Wav(const Samples& samples)
{
    constexpr std::uint32_t kPcm = 1;
    constexpr std::uint32_t kChannels = 1;
    constexpr std::uint32_t kBlockAlign = kChannels * kBitsPerSample / 8;
    constexpr std::uint32_t kFmtSize = 16;
    constexpr std::uint32_t kHeaderAfterRiffSize = 4 + 8 + kFmtSize + 8; // "WAVE", fmt chunk, data header
    double loudest = 0.0;
    for (double v : samples)
        loudest = std::max(loudest, std::abs(v));
    const double gain = loudest > 1.0 ? 1.0 / loudest : 1.0;
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * kBlockAlign);
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    PutU32(out, kHeaderAfterRiffSize + dataSize);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, kFmtSize);
    PutU16(out, kPcm);
    PutU16(out, kChannels);
    PutU32(out, kSampleRate);
    PutU32(out, kSampleRate * kBlockAlign);
    PutU16(out, kBlockAlign);
    PutU16(out, kBitsPerSample);
    PutTag(out, "data");
    PutU32(out, dataSize);
    for (double v : samples) {
        const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(v * gain, -1.0, 1.0) * kPeak));
        PutU16(out, static_cast<std::uint16_t>(sample));
    }
    return out;
}

Samples Recipe(Effect effect)
{
    switch (effect) {
    case Effect::DealStarts:
        return DealStarts();
    case Effect::CardRaised:
        return CardRaised();
    case Effect::CardLowered:
        return CardLowered();
    case Effect::Bomb:
        return Bomb();
    case Effect::BigBomb:
        return BigBomb();
    case Effect::Play:
        return Play();
    case Effect::Pass:
        return Pass();
    case Effect::Hint:
        return Hint();
    case Effect::HandWon:
        return HandWon();
    case Effect::HandLost:
        return HandLost();
    }
    return {};
}

bool Write(const std::filesystem::path& path, const Samples& samples)
{
    const std::vector<std::uint8_t> bytes = Wav(samples);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::cerr << "qfpy-sounds: cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: qfpy-sounds <common folder>\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path common = argv[1];
    std::error_code error;
    for (std::string_view folder : {qfpy::sound::kEffectsFolder, qfpy::sound::kMusicFolder}) {
        fs::create_directories(common / folder, error);
        if (error) {
            std::cerr << "qfpy-sounds: cannot make " << (common / folder) << ": " << error.message() << "\n";
            return 1;
        }
    }
    bool ok = Write(common / qfpy::sound::kMusicFolder / qfpy::sound::kMusicFile, Music());
    ok = Write(common / qfpy::sound::kMusicFolder / qfpy::sound::kWarningFile, Tick()) && ok;
    for (int i = 0; i < qfpy::sound::kEffectCount; ++i) {
        const auto effect = static_cast<Effect>(i);
        ok = Write(common / qfpy::sound::kEffectsFolder / qfpy::sound::EffectFile(effect), Recipe(effect)) && ok;
    }
    return ok ? 0 : 1;
}
