// Speech bubbles: shaped from their picture, placed beside the speaker, the fade on its
// 15.625 ms tick, one window per position reused, hidden, settled and unloaded with the table.
#include <gtest/gtest.h>

#include "chat_fixture.h"

namespace qfpy::chat::testing {
namespace {

// Milliseconds from the fade's start to tick n.
int TickAt(int n)
{
    return n * 125 / 8;
}

// The opacity after tick n with peak 210, steps 8 and 4 and hold 2000: up by 8 to 208 over
// ticks 1 to 26, held to tick 276, down by 4 from 206 to 2 over ticks 277 to 328, then left.
int ExpectedOpacity(int n)
{
    if (n <= 26)
        return 8 * n;
    if (n <= 276)
        return 208;
    if (n <= 328)
        return 206 - 4 * (n - 277);
    return 2;
}

TEST_F(ChatFixture, TheFadeFollowsItsTableOverTicks1To329)
{
    chat.bubbles.ShowSpeakBox(1);
    chat.bubbles.showMe(1, 1, "快点吧", kPhrasePeak, kPhraseFadeIn, kPhraseFadeOut, kPhraseHold);
    ui::Form& w = chat.bubbles.Window(1).form;
    EXPECT_EQ(w.Opacity(), 0);
    for (int n = 1; n <= 329; ++n) {
        RunFor(TickAt(n) - TickAt(n - 1));
        ASSERT_EQ(w.Opacity(), ExpectedOpacity(n)) << "tick " << n;
        ASSERT_EQ(chat.bubbles.tmrFadeIn(1).Enabled(), n < 329) << "tick " << n;
    }
    // 329 ticks of 15.625 ms: the phrase was up about five seconds.
    EXPECT_EQ(TickAt(329), 5140);
    EXPECT_EQ(w.Left(), -2 * w.Width());
    EXPECT_EQ(chat.bubbles.Window(1).labPhrase.Caption(), "");
    EXPECT_TRUE(chat.bubbles.Loaded(1));
    EXPECT_EQ(chat.bubbles.Fade(1).peak, -2);
}

TEST(FadeTick, A16BitCounterHasRoomForTheWholeFade)
{
    FadeState fade{0, kPhrasePeak, kPhraseFadeIn, kPhraseFadeOut, kPhraseHold};
    int ticks = 0;
    while (!FadeTick(fade).finished)
        ASSERT_LT(++ticks, 400);
    EXPECT_EQ(fade.counter, 329 * 8);
}

TEST_F(ChatFixture, AQuickPhraseShowsTheReceiversOwnPhraseBesideTheSpeaker)
{
    Deliver(Line(3, "丁说道： whatever the sender's list said", -1, 1, 2));
    ASSERT_TRUE(chat.bubbles.Loaded(3));
    forms::frmSpeakBox& box = chat.bubbles.Window(3);
    EXPECT_EQ(box.form.Tag(), "3speak");
    EXPECT_EQ(box.form.Caption(), "speakbox");
    EXPECT_TRUE(box.form.Visible());
    EXPECT_TRUE(box.form.Topmost());
    EXPECT_EQ(box.labPhrase.Caption(), kList1[1]);
    EXPECT_EQ(box.form.Left(), main.form.Left() + 760);
    EXPECT_EQ(box.form.Top(), main.form.Top() + 200);
    EXPECT_EQ(main.form.Focus(), &main.Chat);
    // The window is the picture's shape: sized to it, cut by the top-left pixel's colour.
    EXPECT_EQ(box.form.Width(), kBubbleWidth);
    EXPECT_EQ(box.form.Height(), kBubbleHeight);
    ASSERT_TRUE(box.form.GetShape().has_value());
    EXPECT_EQ(box.form.GetShape()->keyColour, 0xFF00FFu);
    EXPECT_EQ(box.form.GetShape()->picture.ResourceId(), kSpeakBoxPicture + 3);
    EXPECT_TRUE(box.imgSpeakBox[3]->Visible());
    EXPECT_FALSE(box.imgSpeakBox[0]->Visible());
    EXPECT_TRUE(box.picSplash.GetPicture().IsNone());
    // The line itself is the sender's text.
    EXPECT_EQ(History().back(), "丁说道： whatever the sender's list said");
}

TEST_F(ChatFixture, ThreePhrasesFromOnePositionLeaveOneBubbleWithTheLast)
{
    Deliver(Line(2, "丙说道： a", -1, 1, 1));
    RunFor(1000);
    Deliver(Line(2, "丙说道： b", -1, 2, 2));
    Deliver(Line(2, "丙说道： c", -1, 1, 3));
    int loaded = 0;
    for (int p = 0; p < 4; ++p)
        loaded += chat.bubbles.Loaded(p) ? 1 : 0;
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(chat.bubbles.Window(2).labPhrase.Caption(), kList1[2]);
    // The last phrase starts the fade afresh: it is still up a good four seconds later.
    RunFor(4500);
    EXPECT_GT(chat.bubbles.Window(2).form.Opacity(), 100);
    EXPECT_EQ(chat.bubbles.Window(2).labPhrase.Caption(), kList1[2]);
}

TEST_F(ChatFixture, PhrasesWithNoLocalTextShowNoBubble)
{
    const struct {
        const char* name;
        int list;
        int item;
    } cases[] = {
        {"number 0", 1, 0},
        {"past the list", 2, 3},
        {"far past the list", 1, 255},
        {"list 3 is a typed line", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = History().size();
        Deliver(Line(1, "乙说道： x", -1, c.list, c.item));
        EXPECT_FALSE(chat.bubbles.Loaded(1));
        EXPECT_EQ(History().size(), before + 1);
    }
}

TEST_F(ChatFixture, NoBubbleWhileTheTableIsMinimized)
{
    main.form.SetWindowState(ui::WindowState::Minimized);
    Deliver(Line(1, "乙说道： x", -1, 1, 1));
    EXPECT_FALSE(chat.bubbles.Loaded(1));
}

TEST_F(ChatFixture, MinimizeHidesRestoreSettlesResetUnloads)
{
    Deliver(Line(1, "乙说道： x", -1, 1, 1));
    Deliver(Line(0, "甲说道： y", -1, 2, 1));
    ASSERT_TRUE(chat.bubbles.Loaded(0));
    EXPECT_EQ(chat.bubbles.Window(0).form.Left(), main.form.Left() + 100);
    EXPECT_EQ(chat.bubbles.Window(0).form.Top(), main.form.Top() + 570);

    main.form.UserMinimized();
    EXPECT_FALSE(chat.bubbles.Window(0).form.Visible());
    EXPECT_FALSE(chat.bubbles.Window(1).form.Visible());
    main.form.SetWindowState(ui::WindowState::Normal);
    main.form.UserResized(main.form.Width(), main.form.Height());
    for (int p : {0, 1}) {
        const ui::Form& w = chat.bubbles.Window(p).form;
        EXPECT_FALSE(w.Visible());
        EXPECT_EQ(w.Opacity(), 0);
        EXPECT_TRUE(w.Topmost());
        EXPECT_FALSE(chat.bubbles.tmrFadeIn(p).Enabled());
    }
    // A later phrase brings the window back.
    Deliver(Line(1, "乙说道： x", -1, 1, 2));
    EXPECT_TRUE(chat.bubbles.Window(1).form.Visible());
    EXPECT_TRUE(chat.bubbles.tmrFadeIn(1).Enabled());

    client.layout.ResetTable();
    client.layout.ResetTable();
    for (int p = 0; p < 4; ++p) {
        EXPECT_FALSE(chat.bubbles.Loaded(p));
        EXPECT_FALSE(chat.bubbles.Window(p).form.Visible());
        EXPECT_FALSE(chat.bubbles.tmrFadeIn(p).Enabled());
    }
    // Loaded afresh on the next phrase.
    Deliver(Line(1, "乙说道： x", -1, 1, 2));
    EXPECT_TRUE(chat.bubbles.Loaded(1));
    EXPECT_TRUE(chat.bubbles.Window(1).form.GetShape().has_value());
}

TEST_F(ChatFixture, APictureThatCannotBeReadLeavesAPlainWindow)
{
    platform.resources.Add("GIF", kSpeakBoxPicture + 2, {'G', 'I', 'F', '8', '9', 'a'});
    Deliver(Line(2, "丙说道： x", -1, 1, 1));
    ASSERT_TRUE(chat.bubbles.Loaded(2));
    EXPECT_FALSE(chat.bubbles.Window(2).form.GetShape().has_value());
    EXPECT_EQ(chat.bubbles.Window(2).labPhrase.Caption(), kList1[0]);
}

TEST(ChatBubbleSmallScreen, PlacesScaleWithTheTable)
{
    ChatHarness h(hand::testing::kSmallScale);
    h.Deliver(ChatHarness::Line(2, "丙说道： x", -1, 1, 1));
    ASSERT_TRUE(h.chat.bubbles.Loaded(2));
    EXPECT_EQ(h.chat.bubbles.Window(2).form.Left(), h.main.form.Left() + 320); // 410 x 0.78125
    EXPECT_EQ(h.chat.bubbles.Window(2).form.Top(), h.main.form.Top() + 55); // 70 x 0.78125
}

} // namespace
} // namespace qfpy::chat::testing
