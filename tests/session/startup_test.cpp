// Startup: from the hall's line to a connection under way, and every way it refuses to start.
#include <gtest/gtest.h>

#include "session_fixture.h"

namespace qfpy::session::testing {
namespace {

using platform::kSysCommandRestore;

TEST_F(SessionFixture, StartsConnectsAndSendsTheLoginOnTheFourthTick)
{
    Start();
    ASSERT_FALSE(ended);
    EXPECT_EQ(platform.peer.Host(), "10.0.0.5");
    EXPECT_EQ(platform.peer.Port(), 7000);
    EXPECT_EQ(Lines(0), (std::vector<std::string>{"正在连接服务器..."}));
    EXPECT_TRUE(main.form.Visible());
    EXPECT_FALSE(state.SpectatorMode);
    // The whole vector is compared, so a change in the order of these startup steps fails here.
    EXPECT_EQ(game.calls,
        (std::vector<std::string>{"StartSound", "LoadImageResources", "LayoutTablePanels", "LayoutTableCards"}));

    Ticks(3);
    EXPECT_TRUE(platform.peer.Writes().empty());
    Ticks(1);
    ASSERT_EQ(Sent().size(), 1u);
    const Packet login = Sent()[0];
    // The account is read back from offset 16 (16 bytes) and the key from offset 32 (228 bytes);
    // the token is 0.
    EXPECT_EQ(login.CommandByte(), 18);
    EXPECT_EQ(login.ReadText(16, 16), "player01");
    EXPECT_EQ(login.ReadText(32, 228), "K3Y");
    EXPECT_EQ(login.Token(), 0);
    // The hall gets two codes, in this order: connecting, then connected.
    EXPECT_EQ(platform.hall.PostedCodes(), (std::vector<std::uint32_t>{hall::kConnecting, hall::kConnected}));
    // Once the login has been sent, the state waits for the answer and the pump's watchdog is
    // armed.
    EXPECT_TRUE(state.AwaitingLogin);
    EXPECT_TRUE(session.pump.WatchdogArmed);
}

// Each refusal must end the process by throwing ProcessEnded, show exactly the listed message
// boxes, and never connect to the peer.
TEST_F(SessionFixture, RefusalsAtStartup)
{
    const struct {
        const char* name;
        bool anotherInstance;
        std::string line;
        std::vector<MessageBoxShown> boxes; // text and title
        bool hallRestored;
    } cases[] = {
        {"second copy", true, LaunchLine(), {{"青枫牌苑已经运行！", "警告"}}, true},
        {"empty line", false, "   ", {{"本游戏需从游戏大厅中启动！", "警告"}}, false},
        {"too few fields", false, "a$b$c$", {}, true},
        {"port 40000 is fine now, 70000 is not", false, LaunchLine({{4, "70000"}}), {}, true},
        {"account with a Chinese character", false, LaunchLine({{1, "玩家"}}), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case keeps one case's message boxes and hall messages out of
        // the next.
        SessionHarness h;
        VirtualPlatform& p = h.platform;
        p.anotherInstanceRunning = c.anotherInstance;
        EXPECT_THROW(h.session.Startup(c.line), platform::ProcessEnded);
        // The short line, the out-of-range port and the non-ASCII account show no box yet still
        // restore the hall; only the blank line leaves it unrestored.
        ASSERT_EQ(p.MessageBoxes().size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(p.MessageBoxes()[i].text, c.boxes[i].text);
            EXPECT_EQ(p.MessageBoxes()[i].title, c.boxes[i].title);
        }
        // An empty Received() counts as not restored, so back() is never called on an empty list.
        const bool restored = !p.hall.Received().empty() && p.hall.Received().back().param == kSysCommandRestore;
        EXPECT_EQ(restored, c.hallRestored);
        EXPECT_EQ(p.peer.Connects(), 0);
    }
}

// With no hall window present, a two-field line still ends the process.
TEST_F(SessionFixture, AMissingHallEndsAFailedStartupAllTheSame)
{
    platform.hall.SetPresent(false);
    Start("a$b$");
    EXPECT_TRUE(ended);
}

// Calls FitToScreen directly, with no session. A height of 767 already gets the small scale
// 0.78125 and a window that fills the screen with no frame. Exactly 1024x768 is scale 1. At
// 1280x1024 the 1024x768 picture sits at (8,20) in a 1040x796 framed window, so the frame adds 16
// to the width and 28 to the height.
TEST(ScreenFit, WindowAndScaleFollowTheScreen)
{
    const struct {
        int width, height;
        double scale;
        int windowWidth, windowHeight;
        bool frame;
        int pic1Left, pic1Top, pic1Width, pic1Height;
    } cases[] = {
        {800, 600, 0.78125, 800, 600, false, 0, 0, 800, 600},
        {1024, 767, 0.78125, 1024, 767, false, 0, 0, 1024, 767},
        {1024, 768, 1.0, 1024, 768, false, 0, 0, 1024, 768},
        {1280, 1024, 1.0, 1040, 796, true, 8, 20, 1024, 768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const ScreenFit fit = FitToScreen({c.width, c.height});
        // Exact comparison of doubles holds because 0.78125 is 25/32, which binary floating point
        // represents exactly.
        EXPECT_EQ(fit.UiScale, c.scale);
        EXPECT_EQ(fit.windowWidth, c.windowWidth);
        EXPECT_EQ(fit.windowHeight, c.windowHeight);
        EXPECT_EQ(fit.framePainted, c.frame);
        EXPECT_EQ(fit.pic1Left, c.pic1Left);
        EXPECT_EQ(fit.pic1Top, c.pic1Top);
        EXPECT_EQ(fit.pic1Width, c.pic1Width);
        EXPECT_EQ(fit.pic1Height, c.pic1Height);
    }
}

// At 800x600 the table surface is painted once, with the picture Pic2 holds (resource 7 here). The
// fonts get smaller and the bottom bar spans the screen width, 91 high, its top at 509.
TEST_F(SessionFixture, SmallScreenUsesTheSmallBackgroundAndBars)
{
    platform.screen = {800, 600};
    main.Pic2.SetPicture(ui::Picture::FromResource(7));
    Start();
    EXPECT_EQ(session.screen.UiScale, 0.78125);
    EXPECT_EQ(main.form.Width(), 800);
    ASSERT_EQ(main.Pic1.Paintings().size(), 1u);
    EXPECT_EQ(main.Pic1.Paintings()[0].picture, ui::Picture::FromResource(7));
    EXPECT_EQ(main.Sysmsg[0]->FontSize(), 8);
    EXPECT_EQ(main.imgDilan.Width(), 800);
    EXPECT_EQ(main.imgDilan.Height(), 91);
    EXPECT_EQ(main.imgDinglan.Height(), 75);
    EXPECT_EQ(main.imgDilan.Top(), 600 - 91);
    EXPECT_EQ(main.Location.FontSize(), 10);
    // An unframed window means the frame is never painted.
    EXPECT_EQ(game.Count("PaintWindowFrame"), 0);
}

// Field 5 of the launch line is the location caption: ten characters keep the design font size,
// eleven make it two points smaller.
TEST_F(SessionFixture, LongLocationTextGetsASmallerFont)
{
    const int designSize = main.Location.FontSize();
    Start(LaunchLine({{5, "一二三四五六七八九十"}}));
    EXPECT_EQ(main.Location.FontSize(), designSize);
    EXPECT_EQ(main.Location.Caption(), "一二三四五六七八九十");

    // The eleven-character line starts in a second harness of its own.
    SessionHarness other;
    other.Start(LaunchLine({{5, "一二三四五六七八九十一"}}));
    EXPECT_EQ(other.main.Location.FontSize(), designSize - 2);
}

// With field 11 set to "1abc", fields 12 and 13 become the hall title and the window caption. With
// "2" they are ignored, and the built-in title and the caption qfpy stay.
TEST_F(SessionFixture, CustomHallTitleAndCaption)
{
    Start(LaunchLine({{11, "1abc"}, {12, "我的大厅"}, {13, "三号桌"}}));
    EXPECT_EQ(platform.hall.Title(), "我的大厅");
    EXPECT_EQ(main.form.Caption(), "三号桌");

    SessionHarness plain;
    plain.Start(LaunchLine({{11, "2"}, {12, "我的大厅"}, {13, "三号桌"}}));
    EXPECT_EQ(plain.platform.hall.Title(), "松风山居");
    EXPECT_EQ(plain.main.form.Caption(), "qfpy");
}

// This six-field line, with 12 as its last field, turns on spectator mode, gives the first profile
// seat id 12 and connects at once.
TEST_F(SessionFixture, SpectatorLineSetsTheSeatIdAndConnectsDirectly)
{
    Start("watcher$K3Y$10.0.0.5$7000$上海$12");
    ASSERT_FALSE(ended);
    EXPECT_TRUE(state.SpectatorMode);
    EXPECT_EQ(state.Profiles[0].seatId, 12);
    EXPECT_EQ(platform.peer.Connects(), 1);
}

// Proxy type 3 in field 6 leads to no connection: after 100 ticks the process is still running,
// nothing has connected, and only the connecting notice shows.
TEST_F(SessionFixture, AnUnknownProxyTypeLeavesTheTableConnecting)
{
    Start(LaunchLine({{6, "3"}}));
    Ticks(100);
    EXPECT_FALSE(ended);
    EXPECT_EQ(platform.peer.Connects(), 0);
    EXPECT_EQ(Lines(0), (std::vector<std::string>{"正在连接服务器..."}));
}

TEST_F(SessionFixture, ActivatingTheWindowFocusesTheChatBox)
{
    Start();
    main.form.Activated();
    EXPECT_EQ(main.form.Focus(), &main.Chat);
}

} // namespace
} // namespace qfpy::session::testing
