// Reading GIFs: what the file says about each frame, composition checked against ImageMagick's
// composed frames, and damaged files that must fail without reading out of bounds.
#include "table/gif_decoder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "table/gif_builder.h"

namespace qfpy::table {
namespace {

using test::BuildGif;
using test::SolidFrame;
using test::TestFrame;
using test::TestGif;

constexpr std::uint8_t kRed = 1, kGreen = 2, kBlue = 3, kWhite = 4, kYellow = 5;

TEST(DecodeGif, ReadsDelaysDisposalsTransparencyLoopsAndCoversEveryFrame)
{
    TestGif picture;
    picture.screenWidth = 2; // the header's size is ignored: frames decide
    picture.screenHeight = 2;
    picture.loops = 7;
    picture.frames = {SolidFrame(0, 0, 10, 8, kRed, 0, 1), SolidFrame(12, 3, 5, 9, kBlue, 3, 2),
        SolidFrame(1, 1, 2, 2, kGreen, 250, 3)};
    picture.frames[0].transparent = false;
    const auto gif = DecodeGif(BuildGif(picture));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->width, 17);
    EXPECT_EQ(gif->height, 12);
    EXPECT_EQ(gif->loops, 7);
    ASSERT_EQ(gif->frames.size(), 3u);
    EXPECT_EQ(gif->frames[0].delayMs, 0);
    EXPECT_EQ(gif->frames[1].delayMs, 30);
    EXPECT_EQ(gif->frames[2].delayMs, 2500);
    EXPECT_EQ(gif->frames[0].disposal, Disposal::Keep);
    EXPECT_EQ(gif->frames[1].disposal, Disposal::ClearToTransparent);
    EXPECT_EQ(gif->frames[2].disposal, Disposal::RestorePrevious);
    EXPECT_FALSE(gif->frames[0].hasTransparency);
    EXPECT_TRUE(gif->frames[1].hasTransparency);
    EXPECT_EQ(gif->frames[1].left, 12);
    EXPECT_EQ(gif->frames[1].argb[0], test::kTestPalette[kBlue]);
}

TEST(DecodeGif, SignatureInAnyCaseButOnlyTheTwoVersions)
{
    TestGif picture;
    picture.frames = {SolidFrame(0, 0, 3, 3, kRed)};
    auto bytes = BuildGif(picture);
    const struct {
        const char* signature;
        bool loads;
    } cases[] = {{"GIF89a", true}, {"gif89a", true}, {"GiF87A", true}, {"GIF88a", false}, {"PNG89a", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature);
        std::copy(c.signature, c.signature + 6, bytes.begin());
        EXPECT_EQ(DecodeGif(bytes).has_value(), c.loads);
    }
}

TEST(DecodeGif, FirstFrameRestoringToPreviousKeepsItself)
{
    TestGif picture;
    picture.frames = {SolidFrame(0, 0, 4, 4, kRed, 10, 3), SolidFrame(1, 1, 1, 1, kBlue)};
    const auto gif = DecodeGif(BuildGif(picture));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->frames[0].disposal, Disposal::Unspecified);
    const auto frames = ComposeAll(*gif);
    EXPECT_EQ(frames[1]->argb[0], test::kTestPalette[kRed]); // frame 1 is still there under frame 2
}

// Composed frames of ImageMagick, as raw RGBA, one buffer per frame.
std::vector<std::vector<std::uint8_t>> CoalescedByImageMagick(const std::vector<std::uint8_t>& gif)
{
    test::TempFolder folder;
    test::WriteFile(folder.File("in.gif"), gif);
    const std::string command = "convert '" + folder.File("in.gif")
        + "' -coalesce +adjoin 'rgba:" + folder.File("f_%d.raw") + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0;; ++i) {
        auto bytes = test::ReadFile(folder.File("f_" + std::to_string(i) + ".raw"));
        if (bytes.empty())
            break;
        frames.push_back(std::move(bytes));
    }
    return frames;
}

TEST(GifComposer, MatchesImageMagickForEveryDisposalOffsetAndTransparency)
{
    // A 24 x 16 picture: a kept background, a frame cleared afterwards, a frame restored
    // afterwards (twice in a row), a frame with holes, an interlaced frame, and frames that
    // land on cleared and restored areas.
    TestGif picture;
    picture.screenWidth = 24;
    picture.screenHeight = 16;
    TestFrame holes = SolidFrame(2, 2, 8, 6, kYellow, 10, 1);
    for (std::size_t i = 0; i < holes.pixels.size(); i += 3)
        holes.pixels[i] = 0; // transparent
    TestFrame interlaced = SolidFrame(14, 0, 9, 15, kWhite, 10, 1);
    for (int y = 0; y < 15; ++y)
        interlaced.pixels[static_cast<std::size_t>(y) * 9 + (y % 9)] = kRed;
    interlaced.interlaced = true;
    picture.frames = {
        SolidFrame(0, 0, 24, 16, kGreen, 10, 1),
        SolidFrame(4, 4, 6, 6, kRed, 10, 2),
        SolidFrame(8, 2, 5, 5, kBlue, 10, 3),
        SolidFrame(10, 6, 4, 4, kWhite, 10, 3),
        holes,
        interlaced,
        SolidFrame(3, 3, 3, 3, kBlue, 10, 2),
        SolidFrame(0, 10, 24, 6, kRed, 10, 0),
    };
    picture.frames[0].transparent = false;
    const auto bytes = BuildGif(picture);
    const auto reference = CoalescedByImageMagick(bytes);
    ASSERT_EQ(reference.size(), picture.frames.size()) << "ImageMagick's convert is needed";

    const auto gif = DecodeGif(bytes);
    ASSERT_TRUE(gif);
    const auto ours = ComposeAll(*gif);
    ASSERT_EQ(ours.size(), reference.size());
    for (std::size_t f = 0; f < ours.size(); ++f) {
        ASSERT_EQ(reference[f].size(), ours[f]->argb.size() * 4);
        for (std::size_t i = 0; i < ours[f]->argb.size(); ++i) {
            const std::uint8_t* want = &reference[f][i * 4];
            const std::uint32_t got = ours[f]->argb[i];
            const bool wantTransparent = want[3] == 0;
            ASSERT_EQ((got >> 24) == 0, wantTransparent) << "frame " << f << " pixel " << i;
            if (!wantTransparent) {
                ASSERT_EQ(got & 0xFFFFFF, (std::uint32_t{want[0]} << 16) | (std::uint32_t{want[1]} << 8) | want[2])
                    << "frame " << f << " pixel " << i;
            }
        }
    }
}

TEST(DecodeGif, DamagedFilesGiveNothing)
{
    TestGif picture;
    picture.loops = 0;
    picture.frames = {SolidFrame(0, 0, 30, 20, kRed, 10, 1), SolidFrame(5, 5, 10, 10, kBlue, 10, 2),
        SolidFrame(0, 0, 30, 20, kGreen, 10, 3)};
    picture.frames[2].interlaced = true;
    const auto whole = BuildGif(picture);
    ASSERT_TRUE(DecodeGif(whole));
    // Every cut, down to a missing trailer byte, fails.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(DecodeGif(std::span(whole.data(), length)));
    }
    // Flipped bytes anywhere: any answer, but never a fault (the sanitizers watch).
    std::uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        auto damaged = whole;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1664525u + 1013904223u;
            damaged[6 + (seed >> 8) % (damaged.size() - 6)] ^= static_cast<std::uint8_t>(1u << ((seed >> 4) % 8));
        }
        if (const auto gif = DecodeGif(damaged)) {
            const auto frames = ComposeAll(*gif);
            EXPECT_EQ(frames.size(), gif->frames.size());
        }
    }
}

TEST(DecodeGif, RefusesPicturesTooLargeToHold)
{
    TestGif picture;
    picture.frames = {SolidFrame(0, 0, 2, 2, kRed)};
    auto bytes = BuildGif(picture);
    // Image descriptor of the frame: 0x2C, left, top, width, height (little-endian 16-bit).
    const auto descriptor = std::find(bytes.begin() + 13, bytes.end(), std::uint8_t{0x2C}) - bytes.begin();
    bytes[descriptor + 1] = 0xFF; // left 65535: the picture would be 65537 wide
    bytes[descriptor + 2] = 0xFF;
    bytes[descriptor + 7] = 0xFF; // height 65535
    bytes[descriptor + 8] = 0xFF;
    EXPECT_FALSE(DecodeGif(bytes));
}

TEST(Bitmaps, MirrorAndScale)
{
    ui::Bitmap b(3, 2, 0);
    b.argb = {1, 2, 3, 4, 5, 6};
    MirrorBitmap(b, true, false);
    EXPECT_EQ(b.argb, (std::vector<std::uint32_t>{3, 2, 1, 6, 5, 4}));
    MirrorBitmap(b, false, true);
    EXPECT_EQ(b.argb, (std::vector<std::uint32_t>{6, 5, 4, 3, 2, 1}));

    ui::Bitmap solid(4, 4, 0xFF102030);
    const auto twice = ScaleBitmap(solid, 8, 8);
    EXPECT_EQ(twice->width, 8);
    for (std::uint32_t p : twice->argb)
        EXPECT_EQ(p, 0xFF102030u);
}

TEST(Bitmaps, AnEnlargedOutlineFollowsItsShapeNotTheSourcePixels)
{
    // A diagonal edge of hard pixels (a GIF frame's), enlarged three times: the outline moves by
    // a pixel or so from row to row, not by three pixels every third row; the inside keeps its
    // colour and the outside stays clear.
    ui::Bitmap steps(12, 12, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (x > y)
                steps.argb[static_cast<std::size_t>(y) * 12 + x] = 0xFFC01020;
    const auto big = ScaleBitmap(steps, 36, 36);
    auto alpha = [&](int x, int y) { return big->argb[static_cast<std::size_t>(y) * 36 + x] >> 24; };
    int previous = -1;
    for (int y = 4; y < 30; ++y) {
        int edge = 0;
        while (edge < 36 && alpha(edge, y) < 128)
            ++edge;
        if (previous >= 0) {
            EXPECT_LE(edge - previous, 2) << "row " << y;
            EXPECT_GE(edge - previous, 0) << "row " << y;
        }
        previous = edge;
    }
    EXPECT_EQ(big->argb[static_cast<std::size_t>(5) * 36 + 33], 0xFFC01020u);
    EXPECT_EQ(big->argb[static_cast<std::size_t>(33) * 36 + 5], 0u);
}

} // namespace
} // namespace qfpy::table
