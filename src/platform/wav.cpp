/*
 * Parses a RIFF/WAVE file held in memory into a WavSound of 8- or 16-bit integer PCM with one or
 * two channels. ParseWav walks the chunks after the 12-byte header and checks each size against
 * the real end of the buffer. It passes the first "fmt " body to ReadFormat, remembers the first
 * "data" body, and stops as soon as it has both. The sample bytes are copied after any partial
 * trailing frame is dropped. On any failure it returns nullopt and leaves a message in `error`.
 */
#include "platform/wav.h"

#include <algorithm>
#include <cstring>

namespace qfpy::platform {
namespace {

constexpr std::size_t kRiffHeaderSize = 12; // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeaderSize = 8; // id, size
constexpr std::size_t kFmtMinSize = 16;
constexpr std::size_t kFmtExtensibleSize = 40;
constexpr std::uint16_t kFormatPcm = 0x0001;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Rates of zero or above this limit are rejected by ReadFormat.
constexpr int kMaxSampleRate = 1'000'000;

// Offsets inside the "fmt " chunk body.
constexpr std::size_t kFmtFormatTag = 0;
constexpr std::size_t kFmtChannels = 2;
constexpr std::size_t kFmtSampleRate = 4;
constexpr std::size_t kFmtBlockAlign = 12;
constexpr std::size_t kFmtBitsPerSample = 14;
constexpr std::size_t kFmtSubFormat = 24; // extensible only: GUID, first two bytes the tag

// Little-endian reads; the caller must ensure the two or four bytes from `at` lie inside the span.
std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8)
        | (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// Compares four bytes only, with no terminator; the caller ensures that four bytes are present.
bool IdIs(std::span<const std::uint8_t> bytes, std::size_t at, const char (&id)[5])
{
    return std::memcmp(bytes.data() + at, id, 4) == 0;
}

// Sets the message and yields the empty result in one statement.
std::optional<WavSound> Fail(std::string& error, std::string why)
{
    error = std::move(why);
    return std::nullopt;
}

// Fills the format fields of `sound` from a "fmt " body; false with `error` set when unusable.
bool ReadFormat(std::span<const std::uint8_t> fmt, WavSound& sound, std::string& error)
{
    if (fmt.size() < kFmtMinSize) {
        error = "format chunk too short";
        return false;
    }
    std::uint16_t tag = U16(fmt, kFmtFormatTag);
    // An extensible header carries the real tag in its sub-format, so float or compressed data
    // inside it is rejected just as it is outside.
    if (tag == kFormatExtensible) {
        if (fmt.size() < kFmtExtensibleSize) {
            error = "extensible format chunk too short";
            return false;
        }
        tag = U16(fmt, kFmtSubFormat);
    }
    if (tag != kFormatPcm) {
        error = "not integer PCM (format " + std::to_string(tag) + ")";
        return false;
    }
    const std::uint16_t channels = U16(fmt, kFmtChannels);
    const std::uint32_t rate = U32(fmt, kFmtSampleRate);
    const std::uint16_t blockAlign = U16(fmt, kFmtBlockAlign);
    const std::uint16_t bits = U16(fmt, kFmtBitsPerSample);
    if (channels != 1 && channels != 2) {
        error = std::to_string(channels) + " channels (1 or 2 are played)";
        return false;
    }
    if (bits != 8 && bits != 16) {
        error = std::to_string(bits) + " bits per sample (8 or 16 are played)";
        return false;
    }
    if (rate == 0 || rate > static_cast<std::uint32_t>(kMaxSampleRate)) {
        error = "sample rate " + std::to_string(rate) + " out of range";
        return false;
    }
    // The block size must equal bytes per frame: stereo 16-bit needs 2 * 16 / 8 = 4.
    if (blockAlign != channels * bits / 8) {
        error = "block size " + std::to_string(blockAlign) + " does not match the format";
        return false;
    }
    sound.channels = channels;
    sound.sampleRate = static_cast<int>(rate);
    sound.bitsPerSample = bits;
    return true;
}

} // namespace

std::optional<WavSound> ParseWav(std::span<const std::uint8_t> file, std::string& error)
{
    if (file.size() < kRiffHeaderSize || !IdIs(file, 0, "RIFF") || !IdIs(file, 8, "WAVE"))
        return Fail(error, "not a RIFF/WAVE file");
    // The RIFF size is often wrong in files written by simple tools; the chunks themselves are
    // checked against the real end of the file instead.
    WavSound sound;
    bool haveFormat = false;
    std::optional<std::span<const std::uint8_t>> data;
    std::size_t at = kRiffHeaderSize;
    // The walk ends once both chunks are found, so later chunks, even malformed ones, are never
    // examined.
    while (at < file.size() && !(haveFormat && data)) {
        // `at` is below the size here, so this subtraction cannot wrap.
        if (file.size() - at < kChunkHeaderSize)
            return Fail(error, "chunk header cut short at byte " + std::to_string(at));
        const std::uint32_t size = U32(file, at + 4);
        const std::size_t body = at + kChunkHeaderSize;
        // Compared against the bytes that remain instead of computing body + size, which could
        // overflow for a huge declared size.
        if (size > file.size() - body)
            return Fail(error, "chunk at byte " + std::to_string(at) + " runs past the end of the file");
        const auto chunk = file.subspan(body, size);
        // Repeated "fmt " or "data" chunks are skipped; only the first of each counts.
        if (IdIs(file, at, "fmt ") && !haveFormat) {
            if (!ReadFormat(chunk, sound, error))
                return std::nullopt;
            haveFormat = true;
        } else if (IdIs(file, at, "data") && !data) {
            data = chunk;
        }
        // Chunks are padded to an even length; the pad byte may be missing at the very end.
        at = body + size + (size & 1u);
    }
    if (!haveFormat)
        return Fail(error, "no format chunk");
    if (!data)
        return Fail(error, "no data chunk");
    const std::size_t frame = static_cast<std::size_t>(sound.BytesPerFrame());
    // With 4-byte frames, 4103 data bytes keep 4100.
    const std::size_t whole = data->size() - data->size() % frame;
    sound.samples.assign(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(whole));
    return sound;
}

} // namespace qfpy::platform
