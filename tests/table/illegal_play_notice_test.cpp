// The illegal-play notice lives 1.5 s from its own load.
#include <gtest/gtest.h>

#include "support/virtual_platform.h"
#include "table/gif_builder.h"
#include "table/illegal_play_notice.h"

namespace qfpy::table {
namespace {

// Each test gets its own virtual platform and forms. The notice is declared last, and members are
// built in declaration order, so the platform and forms it is given already exist when it is made.
struct NoticeFixture : ::testing::Test {
    NoticeFixture()
    {
        // Registers bytes under the banner's id so that `Show` finds a banner to load.
        platform.resources.Add("GIF", IllegalPlayNotice::kBannerId, {'G', 'I', 'F'});
        // The table at (100, 50), 1024 x 768, is what the centring checks below work from.
        main.form.Move(100, 50, 1024, 768);
    }

    test::VirtualPlatform platform;
    forms::MainForm main;
    forms::ChuPaiForm chuPai;
    IllegalPlayNotice notice{platform, chuPai, main};
};

TEST_F(NoticeFixture, ShowsCentredOverTheTableWithItsBanner)
{
    notice.Show();
    EXPECT_TRUE(chuPai.form.Visible());
    // Centring the 178 x 63 window: left 100 + 846 / 2 = 523, top 50 + 705 / 2 = 402 (integer
    // division).
    EXPECT_EQ(chuPai.form.Left(), 100 + (1024 - 178) / 2);
    EXPECT_EQ(chuPai.form.Top(), 50 + (768 - 63) / 2);
    EXPECT_EQ(chuPai.Image1.GetPicture().ResourceId(), IllegalPlayNotice::kBannerId);
    EXPECT_EQ(chuPai.form.Caption(), "出牌非法");
}

// A banner `scale` times 6 x 4 on the key colour (magenta), its corners left out.
std::vector<std::uint8_t> Banner(int scale)
{
    // One frame, so the composed picture is exactly these pixels.
    test::TestGif gif;
    auto frame = test::SolidFrame(0, 0, 6 * scale, 4 * scale, 3); // blue
    frame.transparent = false;
    // Paints a scale x scale block for each of the four corner cells. For example, at scale 2 the
    // cell (5, 0) with x = y = 0 lands at index 0 x 12 + 10 = 10.
    for (int y = 0; y < scale; ++y)
        for (int x = 0; x < scale; ++x)
            for (const auto& [cx, cy] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{0, 3}, std::pair{5, 3}})
                frame.pixels[static_cast<std::size_t>((cy * scale + y) * 6 * scale + cx * scale + x)] = 6;
    gif.frames.push_back(frame);
    return test::BuildGif(gif);
}

TEST_F(NoticeFixture, TheWindowsOutlineComesAtTwiceTheSizeToo)
{
    // The 1x banner is always present. Only in the second pass is a GIF2X banner added as well.
    for (const bool fine : {false, true}) {
        SCOPED_TRACE(fine ? "with the banner at twice the size" : "the banner at 1x alone");
        // A platform of its own, so only the banners built here can be found.
        test::VirtualPlatform own;
        own.resources.Add("GIF", IllegalPlayNotice::kBannerId, Banner(1));
        if (fine)
            own.resources.Add("GIF2X", IllegalPlayNotice::kBannerId, Banner(2));
        forms::ChuPaiForm form;
        IllegalPlayNotice shown{own, form, main};
        shown.Show();
        ASSERT_TRUE(form.form.GetShape().has_value());
        const ui::Picture& outline = form.form.GetShape()->picture;
        ASSERT_TRUE(outline.GetBitmap());
        EXPECT_EQ(form.form.GetShape()->keyColour, 0xFF00FFu);
        if (!fine) {
            // With no GIF2X resource the outline has no fine bitmap.
            EXPECT_EQ(outline.FineBitmap(), nullptr);
            continue;
        }
        ASSERT_TRUE(outline.FineBitmap());
        const ui::Bitmap& bitmap = *outline.FineBitmap();
        // Twice the 6 x 4 banner.
        EXPECT_EQ(bitmap.width, 12);
        EXPECT_EQ(bitmap.height, 8);
        // Pixel 1 of row 0 lies in the 2 x 2 block of corner cell (0, 0). Pixel 2 is cell (1, 0),
        // which is part of the body.
        EXPECT_EQ(bitmap.argb[1], test::kTestPalette[6]); // a corner: the key
        EXPECT_EQ(bitmap.argb[2], test::kTestPalette[3]); // the body
    }
}

TEST_F(NoticeFixture, EachLoadLivesOneAndAHalfSeconds)
{
    const struct {
        const char* name;
        // Milliseconds after the first show, and what happens then.
        std::vector<std::pair<int, char>> steps; // 's' show, 'h' hide, 'u' unload
        int goneAt;
    } cases[] = {
        {"alone", {{0, 's'}}, 1500},
        {"a second attempt keeps the first load's time", {{0, 's'}, {1000, 's'}}, 1500},
        {"hidden and shown again before its timer", {{0, 's'}, {400, 'h'}, {1200, 's'}}, 1500},
        {"unloaded, the next show loads it afresh", {{0, 's'}, {500, 'u'}, {1000, 's'}}, 2500},
    };
    // Each case has a fresh platform and notice, so no timer carries over from an earlier case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::VirtualPlatform platform;
        forms::ChuPaiForm chuPai;
        IllegalPlayNotice notice{platform, chuPai, main};
        int now = 0;
        // Advancing by the difference keeps the virtual clock equal to each step's time. For
        // example, the steps 0 then 1000 advance 0 ms, then 1000 ms.
        for (const auto& [at, action] : c.steps) {
            platform.Advance(at - now);
            now = at;
            if (action == 's')
                notice.Show();
            else if (action == 'h')
                notice.Hide();
            else
                notice.Unload();
        }
        // One millisecond before the expected end, the notice must still be shown and loaded. The
        // next millisecond must end both.
        platform.Advance(c.goneAt - 1 - now);
        EXPECT_TRUE(chuPai.form.Visible());
        EXPECT_TRUE(notice.Loaded());
        platform.Advance(1);
        EXPECT_FALSE(chuPai.form.Visible());
        EXPECT_FALSE(notice.Loaded());
        // Nothing more comes of the timer.
        platform.Advance(5000);
        EXPECT_FALSE(chuPai.form.Visible());
    }
}

TEST_F(NoticeFixture, HiddenItStaysHiddenWhenItsTimerEnds)
{
    notice.Show();
    platform.Advance(200);
    // Hidden at 200 ms, it is still loaded until the timer started by the show ends at 1500 ms.
    notice.Hide();
    EXPECT_FALSE(chuPai.form.Visible());
    EXPECT_TRUE(notice.Loaded());
    platform.Advance(1300);
    EXPECT_FALSE(notice.Loaded());
    EXPECT_FALSE(chuPai.form.Visible());
}

} // namespace
} // namespace qfpy::table
