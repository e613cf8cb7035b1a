// Reading WAV files: the formats that are played, and every way a file can be cut or malformed.
#include "platform/wav.h"

#include <gtest/gtest.h>

namespace qfpy::platform {
namespace {

void PutU16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(Bytes& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutChunk(Bytes& out, const char* id, const Bytes& body, bool pad = true)
{
    out.insert(out.end(), id, id + 4);
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (pad && body.size() % 2 == 1)
        out.push_back(0);
}

Bytes Fmt(
    std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits, std::uint32_t blockAlign = 0)
{
    if (blockAlign == 0)
        blockAlign = channels * bits / 8;
    Bytes fmt;
    PutU16(fmt, tag);
    PutU16(fmt, channels);
    PutU32(fmt, rate);
    PutU32(fmt, rate * blockAlign);
    PutU16(fmt, blockAlign);
    PutU16(fmt, bits);
    return fmt;
}

Bytes Riff(const std::vector<std::pair<const char*, Bytes>>& chunks)
{
    Bytes body{'W', 'A', 'V', 'E'};
    for (const auto& [id, chunk] : chunks)
        PutChunk(body, id, chunk);
    Bytes file{'R', 'I', 'F', 'F'};
    PutU32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(ParseWav, ReadsThePlayedFormats)
{
    // An odd-sized chunk before "fmt " checks the pad byte is skipped.
    const Bytes stereo16
        = Riff({{"LIST", {1, 2, 3}}, {"fmt ", Fmt(1, 2, 44100, 16)}, {"data", {1, 2, 3, 4, 5, 6, 7, 8}}});
    const Bytes mono8 = Riff({{"fmt ", Fmt(1, 1, 8000, 8)}, {"data", {0x80, 0x81, 0x7F}}});
    // Extensible: the real format is in the sub-format GUID, whose first two bytes are the tag.
    Bytes extensible = Fmt(0xFFFE, 1, 22050, 16);
    PutU16(extensible, 22);
    PutU16(extensible, 16);
    PutU32(extensible, 4);
    extensible.push_back(1);
    extensible.push_back(0);
    extensible.resize(40, 0xAA);
    const Bytes ext = Riff({{"fmt ", extensible}, {"data", {9, 9}}});
    // The pad byte after odd data may be missing when the file ends there.
    const Bytes unpadded(mono8.begin(), mono8.end() - 1);
    // A stray half frame at the end of the data is dropped.
    const Bytes partial = Riff({{"fmt ", Fmt(1, 2, 11025, 16)}, {"data", {1, 2, 3, 4, 5, 6}}});

    const struct {
        const char* name;
        Bytes file;
        int channels, rate, bits;
        Bytes samples;
    } cases[] = {
        {"stereo 16-bit after an odd chunk", stereo16, 2, 44100, 16, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"mono 8-bit, odd data", mono8, 1, 8000, 8, {0x80, 0x81, 0x7F}},
        {"odd data, pad byte missing at the end", unpadded, 1, 8000, 8, {0x80, 0x81, 0x7F}},
        {"extensible PCM", ext, 1, 22050, 16, {9, 9}},
        {"half a frame left over", partial, 2, 11025, 16, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto sound = ParseWav(c.file, error);
        ASSERT_TRUE(sound) << error;
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->sampleRate, c.rate);
        EXPECT_EQ(sound->bitsPerSample, c.bits);
        EXPECT_EQ(sound->samples, c.samples);
    }
}

TEST(ParseWav, RefusesMalformedFiles)
{
    const Bytes good = Riff({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", {1, 2, 3, 4}}});
    Bytes lyingDataSize = good;
    lyingDataSize[lyingDataSize.size() - 8] = 0xFF; // "data" size 0xFF.. past the end
    lyingDataSize[lyingDataSize.size() - 5] = 0xFF;
    Bytes shortFmt = Fmt(1, 1, 8000, 16);
    shortFmt.resize(14);

    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"not WAVE", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}},
        {"header only", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"no data chunk", Riff({{"fmt ", Fmt(1, 1, 8000, 16)}})},
        {"no format chunk", Riff({{"data", {1, 2}}})},
        {"data size past the end", lyingDataSize},
        {"cut inside the data", Bytes(good.begin(), good.end() - 1)},
        {"cut inside a chunk header", Bytes(good.begin(), good.begin() + 12 + 5)},
        {"format chunk too short", Riff({{"fmt ", shortFmt}, {"data", {1, 2}}})},
        {"compressed", Riff({{"fmt ", Fmt(2, 1, 8000, 4, 256)}, {"data", {1, 2}}})},
        {"float", Riff({{"fmt ", Fmt(3, 1, 8000, 32)}, {"data", {1, 2, 3, 4}}})},
        {"24-bit", Riff({{"fmt ", Fmt(1, 1, 8000, 24)}, {"data", {1, 2, 3}}})},
        {"no channels", Riff({{"fmt ", Fmt(1, 0, 8000, 16, 2)}, {"data", {1, 2}}})},
        {"six channels", Riff({{"fmt ", Fmt(1, 6, 8000, 16)}, {"data", Bytes(12)}})},
        {"zero sample rate", Riff({{"fmt ", Fmt(1, 1, 0, 16)}, {"data", {1, 2}}})},
        {"block size disagrees", Riff({{"fmt ", Fmt(1, 2, 8000, 16, 2)}, {"data", {1, 2}}})},
        {"extensible cut short", Riff({{"fmt ", Fmt(0xFFFE, 1, 8000, 16)}, {"data", {1, 2}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(ParseWav(c.file, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ParseWav, EveryPrefixOfAGoodFileIsRefusedWithoutReadingPastIt)
{
    const Bytes good = Riff({{"fmt ", Fmt(1, 2, 8000, 16)}, {"fact", {1, 2, 3}}, {"data", Bytes(40, 7)}});
    std::string error;
    ASSERT_TRUE(ParseWav(good, error));
    for (std::size_t n = 0; n < good.size(); ++n) {
        // A copy of exactly n bytes, so AddressSanitizer sees any read beyond it.
        const Bytes prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(ParseWav(prefix, error)) << n << " bytes";
    }
}

} // namespace
} // namespace qfpy::platform
