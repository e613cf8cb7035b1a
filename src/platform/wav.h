#pragma once

// Reading WAV files: RIFF/WAVE with a "fmt " and a "data" chunk, integer PCM of 8 bits
// (unsigned) or 16 bits (signed, little-endian), mono or stereo, any sample rate.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/platform.h"

namespace qfpy::platform {

struct WavSound {
    int channels = 0; // 1 or 2
    int sampleRate = 0; // frames per second
    int bitsPerSample = 0; // 8 or 16
    Bytes samples; // whole frames only, interleaved as in the file

    int BytesPerFrame() const { return channels * bitsPerSample / 8; }
};

// The sound in `file`, or nothing with the reason in `error` when the file is not a WAV this
// reads or is cut short. Never reads outside `file`.
std::optional<WavSound> ParseWav(std::span<const std::uint8_t> file, std::string& error);

} // namespace qfpy::platform
