// The window chrome as the whole client wires it: painted only on a large screen, the close
// button doing what the exit button does, F1 and a session reset reaching the hover state.

#include <gtest/gtest.h>

#include "sound/client_sound_fixture.h"

namespace qfpy::client {
namespace {

using sound::testing::ClientHarness;

// Tests the table window's chrome through a fully started client. Each case builds a Started
// harness, which registers GIF resources, sets the screen size, starts the client and then drives
// the main form with synthetic mouse and key events. The cases check four things: which chrome
// shows for each screen size, that the close button brings up the same exit dialog that the exit
// bar button closes, that F1 hides the information panel, and that a session reset changes the
// start button's hover picture back.
struct Started : ClientHarness {
    explicit Started(platform::ScreenSize screen)
    {
        // Ids 3 to 841 and kSkin to kWindowIcon each get a three-byte GIF header, and the screen
        // is set before Start(), so the client starts on that screen.
        constexpr int kFirstId = 3;
        constexpr int kLastId = 841;
        for (int id = kFirstId; id <= kLastId; ++id)
            platform.resources.Add("GIF", id, {'G', 'I', 'F'});
        for (int id = table::kSkin; id <= table::kWindowIcon; ++id)
            platform.resources.Add("GIF", id, {'G', 'I', 'F'});
        platform.screen = screen;
        Start();
    }
    forms::MainForm& main = client.main;
    // The mouse moves before it presses, so hover handling runs ahead of the click; a control at
    // FormLeft 100 with width 50 is clicked at x 125.
    void Click(ui::Control& c)
    {
        const int x = c.FormLeft() + c.Width() / 2;
        const int y = c.FormTop() + c.Height() / 2;
        main.form.MouseMove(ui::MouseButton::None, x, y);
        main.form.MouseDown(ui::MouseButton::Left, x, y);
        main.form.MouseUp(ui::MouseButton::Left, x, y);
    }
};

TEST(ClientChrome, TheFrameIsPaintedOnlyOnScreensLargerThanTheTable)
{
    const struct {
        platform::ScreenSize screen;
        bool framed;
    } cases[] = {{{1280, 1024}, true}, {{1024, 768}, false}, {{800, 600}, false}, {{1280, 768}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.width << " x " << c.screen.height);
        Started s(c.screen);
        ASSERT_FALSE(s.ended);
        auto& m = s.main;
        std::vector<const ui::Control*> chrome{m.ImgClose[0], m.ImgMin[0], &m.LbMove, &m.lcaption, &m.ImgIcon};
        chrome.insert(chrome.end(), m.SkinPiece.begin(), m.SkinPiece.end());
        for (const ui::Control* control : chrome)
            EXPECT_EQ(control->Visible(), c.framed) << control->Name();
        // These other images stay hidden on every screen, framed or not.
        for (const ui::Control* holder : {m.ImgClose[1], m.ImgClose[2], m.ImgMin[3], &m.Skin})
            EXPECT_FALSE(holder->Visible());
    }
}

TEST(ClientChrome, CloseDoesWhatTheExitButtonDoes)
{
    Started s({1280, 1024});
    auto& dialog = s.client.exitDialog.form;
    s.Click(*s.main.ImgClose[0]);
    EXPECT_TRUE(dialog.Visible());
    s.Click(*s.main.AnNiu[forms::kBarExit]);
    EXPECT_FALSE(dialog.Visible());
    s.Click(*s.main.ImgClose[0]);
    EXPECT_TRUE(dialog.Visible());
}

TEST(ClientChrome, TheHideKeyClosesTheInformationPanel)
{
    Started s({1024, 768});
    s.client.state.Profiles[1].nickname = "Robot1";
    const ui::Control& avatar = *s.main.Tou[1];
    s.main.form.MouseMove(ui::MouseButton::None, avatar.FormLeft() + 5, avatar.FormTop() + 5);
    ASSERT_TRUE(s.client.information.form.Visible());
    s.main.form.SetFocus(nullptr);
    // The hide key also minimizes the hall, which the virtual platform may not have.
    s.Guard([&] { s.main.form.KeyDown({ui::Key::F1}); });
    EXPECT_FALSE(s.client.information.form.Visible());
}

TEST(ClientChrome, TheStartButtonHoversAsStartAgainAfterASessionReset)
{
    Started s({1024, 768});
    ui::ImageControl& start = *s.main.AnNiu[forms::kBarStart];
    const auto& res = s.client.pictures.Tables().BarButtonRes;
    s.Click(start);
    EXPECT_TRUE(s.main.StartButtonClicked);
    // Off it and on again: it lights as continue now.
    s.main.form.MouseMove(ui::MouseButton::None, 500, 250);
    s.main.form.MouseMove(ui::MouseButton::None, start.FormLeft() + 5, start.FormTop() + 5);
    EXPECT_EQ(start.GetPicture().ResourceId(), res[7]);
    s.main.form.MouseMove(ui::MouseButton::None, 500, 250);
    // After the reset clears StartButtonClicked, hovering shows res[5] again instead of res[7].
    s.Guard([&] { s.client.session.ResetSession(); });
    EXPECT_FALSE(s.main.StartButtonClicked);
    s.main.form.MouseMove(ui::MouseButton::None, start.FormLeft() + 5, start.FormTop() + 5);
    EXPECT_EQ(start.GetPicture().ResourceId(), res[5]);
}

} // namespace
} // namespace qfpy::client
