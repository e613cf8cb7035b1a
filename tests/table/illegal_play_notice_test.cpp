// The illegal-play notice lives 1.5 s from its own load.
#include <gtest/gtest.h>

#include "support/virtual_platform.h"
#include "table/illegal_play_notice.h"

namespace qfpy::table {
namespace {

struct NoticeFixture : ::testing::Test {
    NoticeFixture()
    {
        platform.resources.Add("GIF", IllegalPlayNotice::kBannerId, {'G', 'I', 'F'});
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
    EXPECT_EQ(chuPai.form.Left(), 100 + (1024 - 178) / 2);
    EXPECT_EQ(chuPai.form.Top(), 50 + (768 - 63) / 2);
    EXPECT_EQ(chuPai.Image1.GetPicture().ResourceId(), IllegalPlayNotice::kBannerId);
    EXPECT_EQ(chuPai.form.Caption(), "出牌非法");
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::VirtualPlatform platform;
        forms::ChuPaiForm chuPai;
        IllegalPlayNotice notice{platform, chuPai, main};
        int now = 0;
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
    notice.Hide();
    EXPECT_FALSE(chuPai.form.Visible());
    EXPECT_TRUE(notice.Loaded());
    platform.Advance(1300);
    EXPECT_FALSE(notice.Loaded());
    EXPECT_FALSE(chuPai.form.Visible());
}

} // namespace
} // namespace qfpy::table
