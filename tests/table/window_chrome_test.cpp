// The window's chrome, the hover pictures of the image buttons and the player information panel,
// driven by mouse input through the main window's model as a view delivers it.

#include <gtest/gtest.h>

#include "table/extra_pictures.h"
#include "table/gif_builder.h"
#include "table/hover_feedback.h"
#include "table/information_panel.h"
#include "table/table_fixture.h"
#include "table/window_chrome.h"

namespace qfpy::table {
namespace {

using testing::TableFixture;

// The skin picture: each of its eight pieces in its own colour index, the inside left empty, so
// a piece's colour tells which source rectangle it was cut from. At `scale` 2 it is the skin
// drawn at twice the size.
std::vector<std::uint8_t> SkinGif(int scale = 1)
{
    const int w = 46 * scale, h = 220 * scale;
    test::TestFrame frame = test::SolidFrame(0, 0, w, h, 0);
    const auto paint = [&](int left, int top, int width, int height, std::uint8_t index) {
        for (int y = top * scale; y < (top + height) * scale; ++y)
            for (int x = left * scale; x < (left + width) * scale; ++x)
                frame.pixels[static_cast<std::size_t>(y * w + x)] = index;
    };
    paint(0, 0, 8, 20, 1); // top-left
    paint(8, 0, 8, 20, 2); // top edge
    paint(38, 0, 8, 20, 3); // top-right
    paint(0, 20, 8, 192, 4); // left edge
    paint(38, 20, 8, 192, 5); // right edge
    paint(0, 212, 8, 8, 6); // bottom-left
    paint(8, 212, 8, 8, 7); // bottom edge
    paint(38, 212, 8, 8, 1); // bottom-right
    test::TestGif gif;
    gif.screenWidth = w;
    gif.screenHeight = h;
    gif.frames.push_back(frame);
    return test::BuildGif(gif);
}

std::vector<std::uint8_t> CaptionButtonGif()
{
    test::TestGif gif;
    gif.screenWidth = 18;
    gif.screenHeight = 16;
    gif.frames.push_back(test::SolidFrame(0, 0, 18, 16, 4));
    return test::BuildGif(gif);
}

struct Neighbours final : ChromeNeighbours {
    std::vector<std::string> calls;
    void HideChatWindows() override { calls.push_back("hide chat"); }
    void HidePhraseWindow() override { calls.push_back("hide phrases"); }
    void WindowMinimized() override { calls.push_back("minimized"); }
};

// A table laid out at a scale, in the window startup gives a screen of that scale: framed
// 1040 x 796 at scale 1 (as on a 1280 x 1024 screen), 800 x 600 filled at the small scale.
struct Chrome {
    explicit Chrome(double scale)
        : table(scale)
    {
        auto& m = table.main;
        const bool small = scale < 1.0;
        if (small) {
            m.form.Move(0, 0, 800, 600);
            m.Pic1.Move(0, 0, 800, 600);
            m.imgDinglan.Move(0, 0, 800, 75);
            m.imgDilan.Move(0, 600 - 91, 800, 91);
        } else {
            m.form.Move(0, 0, 1040, 796);
            m.Pic1.Move(8, 20, 1024, 768);
            m.imgDinglan.Move(0, 0, 1024, 96);
            m.imgDilan.Move(0, 768 - 117, 1024, 117);
        }
        m.form.Show();
        m.AnNiu[forms::kBarExit]->onClick = [this](const ui::MouseEvent&) { ++exitClicks; };
    }

    ui::Form& Form() { return table.main.form; }
    // The mouse moves onto (x, y) of `control` (its middle by default), which must be the
    // front-most there.
    void Over(const ui::Control& control, int x = -1, int y = -1)
    {
        const int fx = control.FormLeft() + (x < 0 ? control.Width() / 2 : x);
        const int fy = control.FormTop() + (y < 0 ? control.Height() / 2 : y);
        ASSERT_EQ(Form().HitTest(fx, fy), &control) << control.Name() << " is not under (" << fx << ", " << fy << ")";
        Form().MouseMove(ui::MouseButton::None, fx, fy);
    }
    // Spots of the table surface and the bars that no other control covers (design pixels).
    int D(double design) const { return static_cast<int>(design * table.state.UiScale); }
    void OverTable() { Over(table.main.Pic1, D(500), D(250)); }
    void OverBottomBar() { Over(table.main.imgDilan, D(140), D(60)); }
    void OverTopBar() { Over(table.main.imgDinglan, D(440), D(85)); }
    void OverFrame() { Form().MouseMove(ui::MouseButton::None, 3, 400); }
    static int Shows(const ui::Control& c) { return c.GetPicture().ResourceId(); }

    // The chrome's own pictures, there before it loads them.
    static bool AddPictures(test::FakeResources& res)
    {
        res.Add("GIF", kSkin, SkinGif());
        for (int id = kCloseNormal; id <= kWindowIcon; ++id)
            res.Add("GIF", id, CaptionButtonGif());
        for (int id : {516, 517, 518, 519})
            res.Add("GIF", id, {'G', 'I', 'F'});
        return true;
    }

    TableFixture table;
    bool pictures = AddPictures(table.platform.resources);
    forms::ScoreForm score;
    forms::InformationForm info;
    Neighbours neighbours;
    InformationPanel panel{table.state, table.main, info};
    HoverFeedback hover{table.state, table.main, table.platform.resources, table.tables, panel};
    WindowChrome chrome{table.main, score, table.platform.resources, neighbours};
    int exitClicks = 0;
};

TEST(WindowChrome, PaintSkinCutsTheEightPiecesAndPlacesTheCaptionControls)
{
    Chrome c(1.0);
    c.chrome.PaintSkin();
    auto& m = c.table.main;
    const struct {
        int left, top, width, height;
        std::uint32_t colour;
    } pieces[] = {
        {0, 0, 8, 20, test::kTestPalette[1]},
        {8, 0, 1024, 20, test::kTestPalette[2]},
        {1032, 0, 8, 20, test::kTestPalette[3]},
        {0, 20, 8, 768, test::kTestPalette[4]},
        {1032, 20, 8, 768, test::kTestPalette[5]},
        {0, 788, 8, 8, test::kTestPalette[6]},
        {8, 788, 1024, 8, test::kTestPalette[7]},
        {1032, 788, 8, 8, test::kTestPalette[1]},
    };
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const ui::ImageControl& piece = *m.SkinPiece[i];
        EXPECT_EQ(piece.Left(), pieces[i].left);
        EXPECT_EQ(piece.Top(), pieces[i].top);
        EXPECT_EQ(piece.Width(), pieces[i].width);
        EXPECT_EQ(piece.Height(), pieces[i].height);
        EXPECT_TRUE(piece.Visible());
        EXPECT_TRUE(piece.Stretch());
        const auto& bitmap = piece.GetPicture().GetBitmap();
        ASSERT_TRUE(bitmap);
        // The source rectangle's own size: 8 wide; 20, 192 or 8 high.
        EXPECT_EQ(bitmap->width, 8);
        EXPECT_EQ(bitmap->height, i < 3 ? 20 : (i < 5 ? 192 : 8));
        // Every pixel of the piece is its own colour: nothing of the inside came along.
        for (std::uint32_t pixel : bitmap->argb)
            ASSERT_EQ(pixel, pieces[i].colour);
        // Without a skin at twice the size, no piece has a fine variant.
        EXPECT_EQ(piece.GetPicture().FineBitmap(), nullptr);
    }
    // The frame is the form's own face: under the table, and the mouse over it is over the form.
    EXPECT_EQ(m.form.Children(nullptr).front(), m.SkinPiece[7]);
    EXPECT_EQ(m.form.HitTest(3, 400), nullptr);

    const ui::ImageControl& close = *m.ImgClose[0];
    const ui::ImageControl& minimize = *m.ImgMin[0];
    EXPECT_EQ((std::array{close.Left(), close.Top(), close.Width(), close.Height()}), (std::array{1017, 2, 18, 16}));
    EXPECT_EQ((std::array{minimize.Left(), minimize.Top(), minimize.Width(), minimize.Height()}),
        (std::array{997, 2, 18, 16}));
    EXPECT_EQ(Chrome::Shows(close), kCloseNormal);
    EXPECT_EQ(Chrome::Shows(minimize), kMinimizeNormal);
    EXPECT_TRUE(close.Visible() && minimize.Visible());
    EXPECT_FALSE(m.ImgClose[1]->Visible() || m.ImgClose[2]->Visible() || m.ImgClose[3]->Visible());
    EXPECT_EQ((std::array{m.LbMove.Left(), m.LbMove.Top(), m.LbMove.Width(), m.LbMove.Height()}),
        (std::array{19, 0, 978, 19}));
    EXPECT_EQ((std::array{m.ImgIcon.Left(), m.ImgIcon.Top(), m.ImgIcon.Width(), m.ImgIcon.Height()}),
        (std::array{3, 3, 16, 16}));
    EXPECT_EQ(m.lcaption.Caption(), "青枫牌苑");
    EXPECT_EQ(m.lcaption.ForeColour(), ui::kWhite);
    EXPECT_EQ((std::array{m.lcaption.Left(), m.lcaption.Top()}), (std::array{20, 2}));
    // A press on the product name lands on the strip and drags.
    EXPECT_EQ(m.form.HitTest(m.lcaption.Left() + 2, m.lcaption.Top() + 2), &m.LbMove);
    EXPECT_TRUE(c.chrome.CaptionButtonsNormal());
}

TEST(WindowChrome, EachPieceIsAlsoCutFromTheSkinAtTwiceTheSize)
{
    const struct {
        const char* name;
        std::vector<std::uint8_t> fine;
        bool taken;
    } cases[] = {{"the skin at twice the size", SkinGif(2), true},
        {"a picture of another size is not taken", SkinGif(1), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chrome chrome(1.0);
        chrome.table.platform.resources.Add("GIF2X", kSkin, c.fine);
        chrome.chrome.PaintSkin();
        for (std::size_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            const ui::Picture& picture = chrome.table.main.SkinPiece[i]->GetPicture();
            ASSERT_TRUE(picture.GetBitmap());
            const auto& fine = picture.FineBitmap();
            if (!c.taken) {
                EXPECT_EQ(fine, nullptr);
                continue;
            }
            ASSERT_TRUE(fine);
            EXPECT_EQ(fine->width, 2 * picture.GetBitmap()->width);
            EXPECT_EQ(fine->height, 2 * picture.GetBitmap()->height);
            // Cut from the same place at twice the scale: the piece's colour only.
            for (std::uint32_t pixel : fine->argb)
                ASSERT_EQ(pixel, picture.GetBitmap()->argb[0]);
        }
    }
}

TEST(WindowChrome, CaptionButtonsHoverUntilTheFormOrTheStripAndSurviveFastMoves)
{
    Chrome c(1.0);
    c.chrome.PaintSkin();
    auto& m = c.table.main;
    const ui::ImageControl& close = *m.ImgClose[0];
    const ui::ImageControl& minimize = *m.ImgMin[0];

    c.Over(close);
    EXPECT_EQ(Chrome::Shows(close), kCloseHover);
    EXPECT_FALSE(c.chrome.CaptionButtonsNormal());
    // Straight onto minimize: the flag is already down, so nothing changes.
    c.Over(minimize);
    EXPECT_EQ(Chrome::Shows(close), kCloseHover);
    EXPECT_EQ(Chrome::Shows(minimize), kMinimizeNormal);
    // The table surface is not what puts them back; the strip is.
    c.OverTable();
    EXPECT_EQ(Chrome::Shows(close), kCloseHover);
    c.Over(m.LbMove, 100, 5);
    EXPECT_EQ(Chrome::Shows(close), kCloseNormal);
    EXPECT_TRUE(c.chrome.CaptionButtonsNormal());

    c.Over(minimize);
    EXPECT_EQ(Chrome::Shows(minimize), kMinimizeHover);
    c.OverFrame();
    EXPECT_EQ(Chrome::Shows(minimize), kMinimizeNormal);
    EXPECT_TRUE(c.chrome.CaptionButtonsNormal());
}

TEST(WindowChrome, APressOnCloseReleasedOutsideShowsHoverAndDoesNotExit)
{
    Chrome c(1.0);
    c.chrome.PaintSkin();
    auto& m = c.table.main;
    const ui::ImageControl& close = *m.ImgClose[0];
    const int x = close.Left() + 9;
    const int y = close.Top() + 8;
    c.Over(close);
    m.form.MouseDown(ui::MouseButton::Left, x, y);
    EXPECT_EQ(Chrome::Shows(close), kClosePressed);
    m.form.MouseUp(ui::MouseButton::Left, 500, 400);
    EXPECT_EQ(Chrome::Shows(close), kCloseHover);
    EXPECT_EQ(c.exitClicks, 0);

    // Released on it: exactly the exit button's click.
    m.form.MouseDown(ui::MouseButton::Left, x, y);
    m.form.MouseUp(ui::MouseButton::Left, x, y);
    EXPECT_EQ(c.exitClicks, 1);
    EXPECT_EQ(Chrome::Shows(close), kCloseHover);
    EXPECT_NE(m.form.GetWindowState(), ui::WindowState::Minimized);
}

TEST(WindowChrome, MinimizeButtonMinimizesAndRunsTheMinimizeHandling)
{
    Chrome c(1.0);
    c.chrome.PaintSkin();
    auto& m = c.table.main;
    const ui::ImageControl& minimize = *m.ImgMin[0];
    const int x = minimize.Left() + 9;
    const int y = minimize.Top() + 8;
    m.form.MouseDown(ui::MouseButton::Right, x, y);
    m.form.MouseUp(ui::MouseButton::Right, x, y);
    EXPECT_EQ(m.form.GetWindowState(), ui::WindowState::Normal);
    m.form.MouseDown(ui::MouseButton::Left, x, y);
    m.form.MouseUp(ui::MouseButton::Left, x, y);
    EXPECT_EQ(m.form.GetWindowState(), ui::WindowState::Minimized);
    EXPECT_EQ(c.neighbours.calls, std::vector<std::string>{"minimized"});
    EXPECT_EQ(c.exitClicks, 0);
}

TEST(WindowChrome, TheStripDragsTheWindowAfterHidingTheChatWindows)
{
    Chrome c(1.0);
    c.chrome.PaintSkin();
    auto& m = c.table.main;
    const int x = m.LbMove.Left() + 200;
    const int y = m.LbMove.Top() + 5;
    m.form.MouseDown(ui::MouseButton::Right, x, y);
    m.form.MouseUp(ui::MouseButton::Right, x, y);
    EXPECT_EQ(m.form.MoveCount(), 0u);
    EXPECT_TRUE(c.neighbours.calls.empty());

    m.form.MouseDown(ui::MouseButton::Left, x, y);
    EXPECT_EQ(m.form.MoveCount(), 1u);
    EXPECT_EQ(c.neighbours.calls, (std::vector<std::string>{"hide chat", "hide phrases"}));
    // The capture went with the drag: the next move reaches what is under the pointer, even
    // when the release never comes back to the window.
    c.Over(*m.ImgClose[0]);
    EXPECT_EQ(Chrome::Shows(*m.ImgClose[0]), kCloseHover);
    m.form.UserMoved(40, 30);
    EXPECT_EQ((std::array{m.form.Left(), m.form.Top(), m.form.Width()}), (std::array{40, 30, 1040}));
}

TEST(WindowChrome, TheScoreBoardDragsByALeftPressAnywhereButItsCloseButton)
{
    Chrome c(1.0);
    auto& board = c.score;
    board.form.Show();
    board.form.MouseDown(ui::MouseButton::Left, 4, board.form.Height() - 4); // its own face
    board.form.MouseUp(ui::MouseButton::Left, 4, board.form.Height() - 4);
    EXPECT_EQ(board.form.MoveCount(), 1u);
    const ui::Label& name = *board.ID[2];
    board.form.MouseDown(ui::MouseButton::Left, name.Left() + 2, name.Top() + 2);
    EXPECT_EQ(board.form.MoveCount(), 2u);
    board.form.MouseDown(ui::MouseButton::Right, 4, 4);
    board.form.MouseDown(ui::MouseButton::Left, board.Image1.Left() + 2, board.Image1.Top() + 2);
    EXPECT_EQ(board.form.MoveCount(), 2u);
}

TEST(WindowChrome, AdvertisementShowsInsideItsFrameOnlyWhenNoNavigationFailed)
{
    {
        Chrome c(1.0);
        auto& m = c.table.main;
        m.WebBrowser1.SetLoader(&c.table.platform.web);
        m.WebBrowser1.Navigate("http://ad.example/1");
        EXPECT_FALSE(m.WebBrowser1.Visible());
        c.table.platform.web.Complete("<p>ad</p>");
        c.table.platform.Advance(1);
        EXPECT_TRUE(m.WebBrowser1.Visible());
        EXPECT_EQ(m.WebBrowser1.Left(), m.Bird.Left() + 2);
        EXPECT_EQ(m.WebBrowser1.Top(), m.Bird.Top() + 2);
        EXPECT_EQ(m.form.Children(&m.Pic1).back(), &m.WebBrowser1);
        m.WebBrowser1.SetLoader(nullptr);
    }
    {
        Chrome c(testing::kSmallScale);
        auto& m = c.table.main;
        m.WebBrowser1.SetLoader(&c.table.platform.web);
        m.WebBrowser1.Navigate("http://ad.example/1");
        m.WebBrowser1.SetVisible(true); // the login answer shows it while it loads
        c.table.platform.web.Fail("refused");
        c.table.platform.Advance(1);
        EXPECT_FALSE(m.WebBrowser1.Visible());
        EXPECT_TRUE(c.chrome.AdFailed());
        // A later page, shown again by a later login, stays hidden for the rest of the run.
        m.WebBrowser1.Navigate("http://ad.example/2");
        m.WebBrowser1.SetVisible(true);
        c.table.platform.web.Complete("<p>ad</p>");
        c.table.platform.Advance(1);
        EXPECT_FALSE(m.WebBrowser1.Visible());
        m.WebBrowser1.SetLoader(nullptr);
    }
}

// --- hover pictures of the image buttons --------------------------------------------------------

TEST(HoverFeedback, BarButtonsLightUpAndOnlyTheSurfaceAndTheBottomBarPutThemBack)
{
    for (double scale : {1.0, testing::kSmallScale}) {
        SCOPED_TRACE(scale);
        Chrome c(scale);
        auto& m = c.table.main;
        const auto& res = c.table.tables.BarButtonRes;
        for (int b : {0, 1, 3, 4, 5, 6, 7, 8}) {
            SCOPED_TRACE(b);
            const int normal = b < 3 ? 2 * b : 2 * b + 2;
            ui::ImageControl& button = *m.AnNiu[static_cast<std::size_t>(b)];
            EXPECT_EQ(Chrome::Shows(button), res[static_cast<std::size_t>(normal)]);
            c.Over(button);
            EXPECT_EQ(Chrome::Shows(button), res[static_cast<std::size_t>(normal + 1)]);
            EXPECT_TRUE(m.AnNiuHover[static_cast<std::size_t>(b)]);
            // Labels and the top bar are no way out.
            c.Over(*m.Nid[0], 2, 2);
            c.OverTopBar();
            EXPECT_EQ(Chrome::Shows(button), res[static_cast<std::size_t>(normal + 1)]);
            if (b % 2)
                c.OverBottomBar();
            else
                c.OverTable();
            EXPECT_EQ(Chrome::Shows(button), res[static_cast<std::size_t>(normal)]);
            EXPECT_FALSE(m.AnNiuHover[static_cast<std::size_t>(b)]);
        }
    }
}

TEST(HoverFeedback, StartButtonShowsStartBeforeTheFirstHandAndItsFirstClickElseContinue)
{
    const struct {
        const char* name;
        int handNumber;
        bool clicked;
        int hoverEntry;
    } cases[] = {
        {"fresh window", 0, false, 5},
        {"clicked before any hand", 0, true, 7},
        {"after a hand", 1, false, 7},
        {"after a hand and a click", 3, true, 7},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Chrome c(1.0);
        auto& m = c.table.main;
        c.table.state.HandNumber = k.handNumber;
        m.StartButtonClicked = k.clicked;
        ui::ImageControl& start = *m.AnNiu[forms::kBarStart];
        c.Over(start);
        EXPECT_EQ(Chrome::Shows(start), c.table.tables.BarButtonRes[static_cast<std::size_t>(k.hoverEntry)]);
        c.OverTable();
        EXPECT_EQ(Chrome::Shows(start), c.table.tables.BarButtonRes[static_cast<std::size_t>(k.hoverEntry - 1)]);
    }
}

TEST(HoverFeedback, APictureLoadedWhileLitIsNotOverwrittenWhenTheMouseLeaves)
{
    Chrome c(1.0);
    auto& m = c.table.main;
    const auto& res = c.table.tables.BarButtonRes;
    ui::ImageControl& start = *m.AnNiu[forms::kBarStart];
    c.Over(start);
    // The click turns the button into continue-used while the mouse is still on it.
    LoadGifInto(c.table.platform.resources, start, res[6]);
    c.OverTable();
    EXPECT_EQ(Chrome::Shows(start), res[6]);
    EXPECT_FALSE(m.AnNiuHover[forms::kBarStart]);
}

TEST(HoverFeedback, PlayShowHandAndPhraseTabButtons)
{
    Chrome c(1.0);
    auto& m = c.table.main;
    const auto& play = c.table.tables.PlayButtonRes;
    for (ui::ImageControl* b : m.Operation) {
        b->SetVisible(true);
        b->SetEnabled(true);
    }
    // Side by side they overlap: each is tried alone.
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        for (int other = 0; other < 6; ++other)
            m.Operation[static_cast<std::size_t>(other)]->SetVisible(other == n);
        ui::ImageControl& button = *m.Operation[static_cast<std::size_t>(n)];
        const int normal = n < 3 ? 3 * n : 2 * n + 3;
        c.Over(button, 3, 3);
        EXPECT_EQ(Chrome::Shows(button), play[static_cast<std::size_t>(normal + 1)]);
        c.OverBottomBar();
        EXPECT_EQ(Chrome::Shows(button), play[static_cast<std::size_t>(normal)]);
    }
    for (ui::ImageControl* b : m.Operation)
        b->SetVisible(false);

    for (std::size_t i = 0; i < 2; ++i) {
        m.tanOperation[i]->SetVisible(true);
        m.tanOperation[i]->SetEnabled(true);
    }
    c.Over(*m.tanOperation[0]);
    c.Over(*m.tanOperation[1]);
    EXPECT_EQ(Chrome::Shows(*m.tanOperation[0]), 219);
    EXPECT_EQ(Chrome::Shows(*m.tanOperation[1]), 185);
    c.OverBottomBar(); // not a way out for these
    EXPECT_EQ(Chrome::Shows(*m.tanOperation[1]), 185);
    c.OverTable();
    EXPECT_EQ(Chrome::Shows(*m.tanOperation[0]), 218);
    EXPECT_EQ(Chrome::Shows(*m.tanOperation[1]), 184);

    c.Over(m.imgword1);
    c.Over(m.imgword2);
    EXPECT_EQ(Chrome::Shows(m.imgword1), 518);
    EXPECT_EQ(Chrome::Shows(m.imgword2), 519);
    c.OverTable();
    EXPECT_EQ(Chrome::Shows(m.imgword2), 519);
    c.Over(m.imgLocation, 100, 5);
    EXPECT_EQ(Chrome::Shows(m.imgword1), 516);
    EXPECT_EQ(Chrome::Shows(m.imgword2), 517);
}

TEST(HoverFeedback, BidButtonsRememberTheOneLitUntilTheSurface)
{
    Chrome c(1.0);
    auto& m = c.table.main;
    auto& state = c.table.state;
    const auto& bid = c.table.tables.BidButtonRes;
    // Armed after a 10-point bid: 20, 30, pass.
    for (std::size_t k = 0; k < 3; ++k) {
        ui::ImageControl& b = *m.btnJiaofen[k];
        b.SetVisible(true);
        b.SetEnabled(true);
        state.BidButtonValue[k] = static_cast<int>(k) + 1;
        b.SetLeft(375 + 100 * static_cast<int>(k));
        LoadGifInto(c.table.platform.resources, b, bid[2 * (k + 1)]);
    }
    c.Over(*m.btnJiaofen[0]);
    EXPECT_EQ(Chrome::Shows(*m.btnJiaofen[0]), bid[3]);
    EXPECT_FALSE(c.hover.NoBidButtonHovered());
    // While one is remembered, the next lights nothing; the bottom bar is no way out.
    c.Over(*m.btnJiaofen[1]);
    EXPECT_EQ(Chrome::Shows(*m.btnJiaofen[1]), bid[4]);
    c.OverBottomBar();
    EXPECT_EQ(Chrome::Shows(*m.btnJiaofen[0]), bid[3]);
    c.OverTable();
    EXPECT_EQ(Chrome::Shows(*m.btnJiaofen[0]), bid[2]);
    EXPECT_TRUE(c.hover.NoBidButtonHovered());
    c.Over(*m.btnJiaofen[2]);
    EXPECT_EQ(Chrome::Shows(*m.btnJiaofen[2]), bid[7]); // pass: 185

    // Re-armed for another choice while lit: the new picture stays.
    c.OverTable();
    c.Over(*m.btnJiaofen[0]);
    state.BidButtonValue[0] = 2;
    LoadGifInto(c.table.platform.resources, *m.btnJiaofen[0], bid[4]);
    c.OverTable();
    EXPECT_EQ(Chrome::Shows(*m.btnJiaofen[0]), bid[4]);
    EXPECT_TRUE(c.hover.NoBidButtonHovered());
}

// --- the player information panel ----------------------------------------------------------------

state::PlayerProfile Profile(const std::string& nickname)
{
    state::PlayerProfile p;
    p.nickname = nickname;
    p.sex = 1;
    p.location = "杭州";
    p.score = 1234;
    p.credit = 99.5;
    p.logins = 17;
    p.disconnects = 2;
    p.wins = 9;
    p.losses = 6;
    return p;
}

TEST(InformationPanel, PlacedByPositionAtBothScales)
{
    const struct {
        double scale;
        int left, top; // the main window's place
        int k;
        int wantLeft, wantTop;
    } cases[] = {
        // 1040 x 796 framed, the surface at (8, 20).
        {1.0, 0, 0, 0, 8, 354},
        {1.0, 0, 0, 1, 8, 108},
        {1.0, 0, 0, 2, 355, 108},
        {1.0, 0, 0, 3, 701, 108},
        {1.0, 100, 50, 2, 455, 158},
        // 800 x 600 filled, the surface at (0, 0).
        {testing::kSmallScale, 0, 0, 0, 0, 180},
        {testing::kSmallScale, 0, 0, 1, 0, 66},
        {testing::kSmallScale, 0, 0, 2, 267, 66},
        {testing::kSmallScale, 0, 0, 3, 533, 66},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << k.scale << ", position " << k.k);
        Chrome c(k.scale);
        c.table.main.form.Move(k.left, k.top);
        c.table.state.Profiles[static_cast<std::size_t>(k.k)] = Profile("玩家");
        c.Over(*c.table.main.Tou[static_cast<std::size_t>(k.k)]);
        ASSERT_TRUE(c.info.form.Visible());
        EXPECT_EQ(c.info.form.Left(), k.wantLeft);
        EXPECT_EQ(c.info.form.Top(), k.wantTop);
    }
}

TEST(InformationPanel, ShowsTheProfileOnceAndHidesOverTheSurfacesOnly)
{
    Chrome c(1.0);
    auto& m = c.table.main;
    auto& profiles = c.table.state.Profiles;
    profiles[1] = Profile("东方不败");
    profiles[2] = Profile("Robot2");
    profiles[2].sex = 0;
    profiles[2].score = 12345678901234.0;
    profiles[2].credit = 0.1;

    // An empty seat shows nothing.
    c.Over(*m.Tou[3]);
    EXPECT_FALSE(c.info.form.Visible());

    c.Over(*m.Tou[1]);
    ASSERT_TRUE(c.info.form.Visible());
    std::vector<std::string> shown;
    for (const ui::Label* value : c.info.Inf)
        shown.push_back(value->Caption());
    EXPECT_EQ(shown, (std::vector<std::string>{"东方不败", "男", "杭州", "1234", "99.5", "17", "2", "9", "6"}));
    EXPECT_EQ(c.info.Label[0]->Caption(), "玩家昵称");
    EXPECT_EQ(c.info.Label[8]->Caption(), "败场次数");
    EXPECT_TRUE(c.info.Inf[0]->AutoSize());
    EXPECT_EQ(c.info.Inf[0]->FontSize(), 12);

    // Not refreshed while shown: neither by a new profile nor by another avatar.
    profiles[1].wins = 10;
    c.Over(*m.Tou[1]);
    c.Over(*m.Tou[2]);
    EXPECT_EQ(c.info.Inf[0]->Caption(), "东方不败");
    EXPECT_EQ(c.info.Inf[7]->Caption(), "9");
    // A label is no way out; the top bar is.
    c.Over(*m.Nid[1], 2, 2);
    EXPECT_TRUE(c.info.form.Visible());
    c.OverTopBar();
    EXPECT_FALSE(c.info.form.Visible());

    c.Over(*m.Tou[2]);
    EXPECT_EQ(c.info.Inf[0]->Caption(), "Robot2");
    EXPECT_EQ(c.info.Inf[1]->Caption(), "女");
    EXPECT_EQ(c.info.Inf[3]->Caption(), "12345678901234");
    EXPECT_EQ(c.info.Inf[4]->Caption(), "0.1");
    c.OverBottomBar();
    EXPECT_FALSE(c.info.form.Visible());
    c.Over(*m.Tou[1]);
    EXPECT_EQ(c.info.Inf[7]->Caption(), "10");
    c.OverTable();
    EXPECT_FALSE(c.info.form.Visible());
}

} // namespace
} // namespace qfpy::table
