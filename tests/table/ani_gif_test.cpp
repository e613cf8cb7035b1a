// The animated picture control on the virtual clock: when each frame shows and for how long,
// how playing ends, loops, fitting, mirroring, the actions, and the saved properties.
#include "table/ani_gif.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/ui/form.h"
#include "support/virtual_platform.h"
#include "table/gif_builder.h"

namespace qfpy::table {
namespace {

using test::BuildGif;
using test::SolidFrame;
using test::TestGif;

constexpr std::uint8_t kRed = 1, kGreen = 2, kBlue = 3;

// N frames of `delayCs`; the next-to-last cleared and the last empty, as in the table's own.
std::vector<std::uint8_t> TableLikeGif(int frames, int delayCs, std::optional<int> loops = 0)
{
    TestGif picture;
    picture.loops = loops;
    for (int i = 0; i < frames - 1; ++i)
        picture.frames.push_back(SolidFrame(0, 0, 100, 110, static_cast<std::uint8_t>(1 + i % 3), delayCs, 2));
    auto last = SolidFrame(0, 0, 1, 1, 0, delayCs, 0);
    picture.frames.push_back(last);
    return BuildGif(picture);
}

std::vector<std::uint8_t> Delays(std::initializer_list<int> delaysCs, std::optional<int> loops = std::nullopt)
{
    TestGif picture;
    picture.loops = loops;
    std::uint8_t colour = 1;
    for (int d : delaysCs)
        picture.frames.push_back(SolidFrame(0, 0, 4, 4, colour++, d, 1));
    return BuildGif(picture);
}

struct Fixture {
    Fixture()
    {
        form.Show();
        control.Move(0, 0, 100, 110);
    }
    // (time, frame) each time the current frame changes, over `ms` of virtual time.
    std::vector<std::pair<std::int64_t, int>> Watch(int ms)
    {
        std::vector<std::pair<std::int64_t, int>> seen{{platform.NowMs(), gif.CurrentFrame()}};
        for (int t = 0; t < ms; ++t) {
            platform.Advance(1);
            if (gif.CurrentFrame() != seen.back().second)
                seen.emplace_back(platform.NowMs(), gif.CurrentFrame());
        }
        return seen;
    }
    const ui::Bitmap* Shown() const { return control.GetPicture().GetBitmap().get(); }

    test::VirtualPlatform platform;
    ui::Form form{"MainForm"};
    ui::AnimatedPicture& control = form.Add<ui::AnimatedPicture>("bombPlayer");
    ucAniGIF gif{platform, control};
};

TEST(ucAniGIF, PlaysTheBombOnceAndEndsBlank)
{
    Fixture f;
    ASSERT_TRUE(f.gif.LoadAnimatedGIF_Array(TableLikeGif(9, 10)));
    EXPECT_EQ(f.gif.FrameCount(), 9);
    EXPECT_EQ(f.gif.CurrentFrame(), 1); // shown at once
    ASSERT_NE(f.Shown(), nullptr);
    const auto seen = f.Watch(2000);
    // 20 ms to decode the rest, then 100 ms a frame; frame 9, painted at 820 ms, ends it at once.
    std::vector<std::pair<std::int64_t, int>> want{{0, 1}};
    for (int n = 2; n <= 8; ++n)
        want.emplace_back(20 + 100 * (n - 1), n);
    want.emplace_back(820, 0);
    EXPECT_EQ(seen, want);
    EXPECT_EQ(f.gif.FrameCount(), 0);
    EXPECT_EQ(f.gif.Action(), ucAniGIF::kStop);
    ASSERT_NE(f.Shown(), nullptr); // the last (empty) frame stays until the next paint
    for (std::uint32_t p : f.Shown()->argb)
        EXPECT_EQ(p >> 24, 0u);
    f.gif.Refresh();
    EXPECT_TRUE(f.control.GetPicture().IsNone());
    EXPECT_EQ(f.gif.LoopsRemaining(), -1);
}

TEST(ucAniGIF, FrameDelaysAndTheirMinimum)
{
    Fixture f;
    const struct {
        const char* name;
        int minimum;
        int delayCs;
        int wantMs;
    } cases[] = {{"delay 0 shows the minimum", 50, 0, 50}, {"30 ms shows the minimum", 50, 3, 50},
        {"100 ms shows 100 ms", 50, 10, 100}, {"minimum below 10 is 10", 5, 0, 10},
        {"minimum above 32700 is 32700", 40000, 10, 32700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.gif.SetMinFrameDelay(c.minimum);
        f.gif.SetDelayAnimation(0); // decode at once and play
        ASSERT_TRUE(f.gif.LoadAnimatedGIF_Array(Delays({c.delayCs, c.delayCs, c.delayCs})));
        EXPECT_EQ(f.gif.FrameDuration(1), c.wantMs);
        const auto seen = f.Watch(c.wantMs + 1);
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen[1].first - seen[0].first, c.wantMs);
    }
    f.gif.SetMinFrameDelay(5);
    EXPECT_EQ(f.gif.MinFrameDelay(), 10);
    f.gif.SetMinFrameDelay(40000);
    EXPECT_EQ(f.gif.MinFrameDelay(), 32700);
}

TEST(ucAniGIF, OneFrameShowsWithoutTimerAndCountsAsFinished)
{
    Fixture f;
    int finished = -1;
    f.gif.onFinished = [&](int frame) { finished = frame; };
    ASSERT_TRUE(f.gif.LoadAnimatedGIF_Array(Delays({10})));
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(f.gif.FrameCount(), 0);
    EXPECT_NE(f.Shown(), nullptr);
    f.platform.Advance(1000);
    EXPECT_NE(f.Shown(), nullptr);
    f.gif.Refresh();
    EXPECT_TRUE(f.control.GetPicture().IsNone());
}

TEST(ucAniGIF, LoopsComeFromTheFileAndCountPassesWhileHidden)
{
    Fixture f;
    f.gif.SetLoops(1);
    ASSERT_TRUE(f.gif.LoadAnimatedGIF_Array(TableLikeGif(4, 10, 0)));
    EXPECT_EQ(f.gif.loops(), 0); // the file's own count replaces what was set before
    EXPECT_EQ(f.gif.LoopsRemaining(), 0);
    f.platform.Advance(2000);
    EXPECT_EQ(f.gif.FrameCount(), 0); // still played once

    // Hidden, nothing is painted, so the frames wrap and passes are counted.
    f.control.SetVisible(false);
    ASSERT_TRUE(f.gif.LoadAnimatedGIF_Array(Delays({10, 10, 10}, 2)));
    EXPECT_EQ(f.gif.loops(), 2);
    f.platform.Advance(20 + 300 + 5); // one pass
    EXPECT_EQ(f.gif.PassesDone(), 1);
    EXPECT_EQ(f.gif.LoopsRemaining(), 1);
    f.platform.Advance(300);
    EXPECT_EQ(f.gif.Action(), ucAniGIF::kStop);
    EXPECT_EQ(f.gif.CurrentFrame(), 0);
    EXPECT_EQ(f.gif.PassesDone(), 0);
    EXPECT_TRUE(f.control.GetPicture().IsNone());
    f.gif.SetLoops(-3);
    EXPECT_EQ(f.gif.loops(), 3);
}

TEST(ucAniGIF, FittingModes)
{
    const struct {
        const char* name;
        int mode;
        int controlW, controlH;
        double sx, sy;
        int takenW, takenH;
    } cases[] = {
        {"0 actual size, clipped to the control", 0, 60, 300, 1, 1, 60, 110},
        {"1 keeps the shape: the table's bomb box", 1, 225, 225, 225.0 / 110, 225.0 / 110, 205, 225},
        {"2 fills both ways, size unchanged", 2, 200, 55, 2, 0.5, 200, 55},
        {"3 larger control draws at scale 1", 3, 300, 300, 1, 1, 100, 110},
        {"3 narrower control shrinks in proportion", 3, 50, 300, 0.5, 0.5, 50, 55},
        {"4 sizes the control to the image", 4, 10, 10, 1, 1, 100, 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.control.Move(0, 0, c.controlW, c.controlH);
        // Loaded in mode 2, which leaves the control's size alone; then switched while playing.
        f.gif.SetStretch(ucAniGIF::kFill);
        ASSERT_TRUE(f.gif.LoadAnimatedGIF_Array(TableLikeGif(9, 10)));
        f.platform.Advance(30);
        f.gif.SetStretch(c.mode);
        EXPECT_EQ(f.gif.Action(), ucAniGIF::kPlay);
        EXPECT_DOUBLE_EQ(f.gif.ScaleX(), c.sx);
        EXPECT_DOUBLE_EQ(f.gif.ScaleY(), c.sy);
        EXPECT_EQ(f.control.Width(), c.takenW);
        EXPECT_EQ(f.control.Height(), c.takenH);
        f.platform.Advance(100); // a frame drawn while playing
        ASSERT_NE(f.Shown(), nullptr);
        EXPECT_EQ(f.Shown()->width, static_cast<int>(std::lround(100 * c.sx)));
        EXPECT_EQ(f.Shown()->height, static_cast<int>(std::lround(110 * c.sy)));
    }
}

TEST(ucAniGIF, MirroringFlipsFramesAndOnlyTheChangedAxis)
{
    Fixture f;
    f.gif.SetStretch(ucAniGIF::kSizeToImage);
    f.gif.SetDelayAnimation(ucAniGIF::kDoNotStart);
    TestGif picture;
    picture.frames = {SolidFrame(0, 0, 4, 3, kBlue, 10, 1), SolidFrame(0, 0, 1, 1, kRed, 10, 1),
        SolidFrame(3, 2, 1, 1, kGreen, 10, 1)};
    picture.frames[0].transparent = false;
    const auto bytes = BuildGif(picture);
    auto pixel = [&](int x, int y) { return f.Shown()->argb[static_cast<std::size_t>(y) * 4 + x] & 0xFFFFFF; };

    f.gif.SetMirrored(ucAniGIF::kMirrorLeftRight);
    ASSERT_TRUE(f.gif.LoadAnimatedGIF_Array(bytes));
    f.control.SetVisible(false); // no paint counts while stepping onto the last frame
    f.gif.SetAction(ucAniGIF::kStep);
    EXPECT_EQ(pixel(3, 0), 0xFF0000u); // red top-left pixel now top-right
    f.gif.SetMirrored(ucAniGIF::kMirrorLeftRight | ucAniGIF::kMirrorTopBottom);
    EXPECT_EQ(pixel(3, 2), 0xFF0000u); // and now bottom-right
    f.gif.SetMirrored(ucAniGIF::kMirrorTopBottom);
    EXPECT_EQ(pixel(0, 2), 0xFF0000u);
    f.gif.SetMirrored(7); // out of range: ignored
    EXPECT_EQ(f.gif.Mirrored(), ucAniGIF::kMirrorTopBottom);
}

// The same three frames drawn at twice the size, but for one device pixel the coarse picture
// cannot hold (white at the top left of the first frame), and with other delays.
std::vector<std::uint8_t> FineOfMirrorGif(int frames = 3, int width = 8)
{
    TestGif picture;
    picture.frames = {SolidFrame(0, 0, width, 6, kBlue, 50, 1), SolidFrame(0, 0, 2, 2, kRed, 50, 1),
        SolidFrame(6, 4, 2, 2, kGreen, 50, 1)};
    picture.frames[0].transparent = false;
    picture.frames[0].pixels[0] = 4; // white
    picture.frames.resize(static_cast<std::size_t>(frames));
    return BuildGif(picture);
}

std::vector<std::uint8_t> CoarseOfMirrorGif()
{
    TestGif picture;
    picture.frames = {SolidFrame(0, 0, 4, 3, kBlue, 10, 1), SolidFrame(0, 0, 1, 1, kRed, 10, 1),
        SolidFrame(3, 2, 1, 1, kGreen, 10, 1)};
    picture.frames[0].transparent = false;
    return BuildGif(picture);
}

TEST(ucAniGIF, FineFramesGoWithEveryFrameAtTwiceTheSizeWithTheCoarseTiming)
{
    Fixture f;
    f.gif.SetStretch(ucAniGIF::kSizeToImage);
    ASSERT_TRUE(f.gif.LoadAnimatedGIF_Array(CoarseOfMirrorGif(), FineOfMirrorGif()));
    ASSERT_TRUE(f.gif.HasFineFrames());
    // The logical size is the coarse picture's.
    EXPECT_EQ(f.control.Width(), 4);
    EXPECT_EQ(f.control.Height(), 3);
    const auto fine = [&] { return f.control.GetPicture().FineBitmap().get(); };
    const auto finePixel = [&](int x, int y) { return fine()->argb[static_cast<std::size_t>(y) * 8 + x] & 0xFFFFFF; };
    ASSERT_NE(fine(), nullptr);
    EXPECT_EQ(fine()->width, 8);
    EXPECT_EQ(fine()->height, 6);
    EXPECT_EQ(finePixel(0, 0), 0xFFFFFFu); // the detail only the fine picture has
    EXPECT_EQ(finePixel(1, 0), 0x0000FFu);
    // Frames change on the coarse delays (100 ms), not the fine ones (500 ms).
    EXPECT_EQ(f.gif.FrameDuration(1), 100);
    f.platform.Advance(125);
    EXPECT_EQ(f.gif.CurrentFrame(), 2);
    ASSERT_NE(fine(), nullptr);
    EXPECT_EQ(finePixel(1, 1), 0xFF0000u);
    EXPECT_EQ(finePixel(2, 2), 0x0000FFu);
    f.gif.SetAction(ucAniGIF::kPause);

    // Mirrored, the fine frame turns with the coarse one.
    f.gif.SetMirrored(ucAniGIF::kMirrorLeftRight);
    EXPECT_EQ(finePixel(7, 0), 0xFF0000u);
    EXPECT_EQ(finePixel(0, 0), 0x0000FFu);
    EXPECT_EQ(f.Shown()->argb[3] & 0xFFFFFF, 0xFF0000u);
    f.gif.SetMirrored(0);

    // Fitted into a larger control, the fine frame is scaled to twice the coarse one's size.
    f.control.Move(0, 0, 10, 9);
    f.gif.SetStretch(ucAniGIF::kFill);
    ASSERT_NE(fine(), nullptr);
    EXPECT_EQ(f.Shown()->width, 10);
    EXPECT_EQ(f.Shown()->height, 9);
    EXPECT_EQ(fine()->width, 20);
    EXPECT_EQ(fine()->height, 18);

    // Played to its end, nothing of either is kept.
    f.gif.SetAction(ucAniGIF::kPlay);
    f.platform.Advance(1000);
    EXPECT_EQ(f.gif.FrameCount(), 0);
    EXPECT_FALSE(f.gif.HasFineFrames());

    // A coarse load alone has none.
    ASSERT_TRUE(f.gif.LoadAnimatedGIF_Array(CoarseOfMirrorGif()));
    EXPECT_FALSE(f.gif.HasFineFrames());
    EXPECT_EQ(f.control.GetPicture().FineBitmap(), nullptr);
}

TEST(ucAniGIF, FineBytesOfAnotherAnimationAreLeftOut)
{
    const std::vector<std::uint8_t> damaged{'G', 'I', 'F', '8', '9', 'a', 1, 2};
    const struct {
        const char* name;
        std::vector<std::uint8_t> fine;
    } cases[] = {{"another frame count", FineOfMirrorGif(2)}, {"wider than twice the size", FineOfMirrorGif(3, 10)},
        {"not a GIF", damaged}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.gif.SetStretch(ucAniGIF::kSizeToImage);
        ASSERT_TRUE(f.gif.LoadAnimatedGIF_Array(CoarseOfMirrorGif(), c.fine));
        EXPECT_FALSE(f.gif.HasFineFrames());
        EXPECT_EQ(f.control.GetPicture().FineBitmap(), nullptr);
        EXPECT_EQ(f.gif.FrameCount(), 3); // the coarse animation plays as ever
        ASSERT_NE(f.Shown(), nullptr);
        EXPECT_EQ(f.Shown()->width, 4);
    }
}

TEST(ucAniGIF, Actions)
{
    Fixture f;
    f.gif.SetDelayAnimation(0);
    f.control.SetVisible(false);
    ASSERT_TRUE(f.gif.LoadAnimatedGIF_Array(Delays({10, 10, 10})));
    EXPECT_EQ(f.gif.Action(), ucAniGIF::kPlay);
    f.platform.Advance(100);
    EXPECT_EQ(f.gif.CurrentFrame(), 2);
    f.gif.SetAction(ucAniGIF::kPause);
    f.platform.Advance(500);
    EXPECT_EQ(f.gif.CurrentFrame(), 2);
    EXPECT_EQ(f.gif.Action(), ucAniGIF::kPause);
    f.gif.SetAction(ucAniGIF::kStep);
    EXPECT_EQ(f.gif.CurrentFrame(), 3);
    f.gif.SetAction(ucAniGIF::kStep); // from the last frame to the first, still paused
    EXPECT_EQ(f.gif.CurrentFrame(), 1);
    EXPECT_EQ(f.gif.Action(), ucAniGIF::kPause);
    f.gif.SetAction(ucAniGIF::kRestart);
    EXPECT_EQ(f.gif.Action(), ucAniGIF::kPlay);
    EXPECT_EQ(f.gif.CurrentFrame(), 1);
    f.gif.SetAction(ucAniGIF::kStop);
    EXPECT_EQ(f.gif.CurrentFrame(), 0);
    EXPECT_TRUE(f.control.GetPicture().IsNone());

    // Showing starts; hiding pauses.
    f.gif.SetVisible(true);
    EXPECT_EQ(f.gif.Action(), ucAniGIF::kPlay);
    f.gif.SetVisible(false);
    EXPECT_EQ(f.gif.Action(), ucAniGIF::kPause);
    EXPECT_FALSE(f.control.Visible());
}

TEST(ucAniGIF, FailedLoadsKeepNothing)
{
    Fixture f;
    EXPECT_EQ(f.gif.LoopsRemaining(), -1);
    ASSERT_TRUE(f.gif.LoadAnimatedGIF_Array(TableLikeGif(9, 10)));
    const std::vector<std::uint8_t> junk = {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3};
    EXPECT_FALSE(f.gif.LoadAnimatedGIF_Array(junk));
    EXPECT_EQ(f.gif.FrameCount(), 0);
    EXPECT_TRUE(f.control.GetPicture().IsNone());
    f.gif.SetAction(ucAniGIF::kPlay);
    EXPECT_EQ(f.gif.Action(), ucAniGIF::kStop);
}

TEST(ucAniGIF, LoadsFromFilesAndFallsBackToTheStoredBytes)
{
    test::TempFolder folder;
    const auto bytes = TableLikeGif(3, 10);
    test::WriteFile(folder.File("a.gif"), bytes);
    Fixture f;
    EXPECT_TRUE(f.gif.LoadAnimatedGIF_File(folder.File("a.gif")));
    EXPECT_EQ(f.gif.FrameCount(), 3);
    f.platform.Advance(100); // all decoded: at run time the bytes are gone
    EXPECT_TRUE(f.gif.AnimatedGIF().empty());
    EXPECT_FALSE(f.gif.LoadAnimatedGIF_File(folder.File("missing.gif")));

    // At design time the bytes stay, nothing plays, and the control takes the image's size.
    Fixture design;
    design.gif.SetUserMode(false);
    design.control.Move(0, 0, 10, 10);
    EXPECT_TRUE(design.gif.LoadAnimatedGIF_File(folder.File("a.gif")));
    design.platform.Advance(1000);
    EXPECT_EQ(design.gif.CurrentFrame(), 1);
    EXPECT_EQ(design.control.Width(), 100);
    EXPECT_TRUE(design.gif.LoadAnimatedGIF_File(folder.File("missing.gif")));
}

TEST(ucAniGIF, SavedPropertiesRoundTripWithTheirDefaults)
{
    Fixture design;
    design.gif.SetUserMode(false);
    ASSERT_TRUE(design.gif.LoadAnimatedGIF_Array(Delays({10, 10}, 5)));
    design.gif.SetMinFrameDelay(80);
    design.gif.SetStretch(ucAniGIF::kFill);
    design.gif.SetMirrored(ucAniGIF::kMirrorTopBottom);
    design.gif.SetEnabled(false);
    design.gif.SetMousePointer(2);
    PropertyBag bag;
    design.gif.WriteProperties(bag);
    EXPECT_EQ(bag.count("Loops"), 0u); // the file's own count is the default
    EXPECT_EQ(bag.count("DelayLoad"), 0u);
    EXPECT_EQ(bag.at("Delay"), "80");

    Fixture run;
    bag["DelayLoad"] = "-1";
    run.gif.ReadProperties(bag);
    EXPECT_EQ(run.gif.MinFrameDelay(), 80);
    EXPECT_EQ(run.gif.Stretch(), ucAniGIF::kFill);
    EXPECT_EQ(run.gif.Mirrored(), ucAniGIF::kMirrorTopBottom);
    EXPECT_EQ(run.gif.DelayAnimation(), ucAniGIF::kDecodeLater);
    EXPECT_FALSE(run.gif.Enabled());
    EXPECT_EQ(run.gif.MousePointer(), 2);
    EXPECT_EQ(run.gif.loops(), 5);
    EXPECT_EQ(run.gif.FrameCount(), 2);

    PropertyBag empty;
    Fixture defaults;
    defaults.gif.ReadProperties(empty);
    EXPECT_EQ(defaults.gif.MinFrameDelay(), 50);
    EXPECT_EQ(defaults.gif.Stretch(), 1);
    EXPECT_TRUE(defaults.gif.Enabled());
    PropertyBag written;
    defaults.gif.WriteProperties(written);
    EXPECT_TRUE(written.empty());
}

} // namespace
} // namespace qfpy::table
