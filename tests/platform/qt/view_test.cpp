// The Qt view on the offscreen platform: what the model says is what the widgets show, and
// input reaches the control the model says it should.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include "platform/qt/qt_resource_store.h"
#include "platform/qt/qt_view.h"
#include "platform/ui/form.h"

namespace qfpy::qt {
namespace {

constexpr std::uint32_t kOpaqueRed = 0xFFFF0000;
constexpr std::uint32_t kOpaqueGreen = 0xFF00FF00;
constexpr std::uint32_t kOpaqueBlue = 0xFF0000FF;

ui::Picture Solid(int w, int h, std::uint32_t argb)
{
    return ui::Picture::FromBitmap(std::make_shared<ui::Bitmap>(w, h, argb));
}

QRgb PixelAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000;
}

// Three overlapping 60 x 60 squares on a surface: red at 0, green at 20, blue at 40.
struct ViewFixture : ::testing::Test {
    ui::Form form{"MainForm"};
    ui::PictureSurface& pic1 = form.Add<ui::PictureSurface>("Pic1");
    std::vector<ui::ImageControl*> squares = form.AddArray<ui::ImageControl>("cardImage0", 3, &pic1);
    View view;
    std::vector<std::string> clicks;

    void SetUp() override
    {
        form.Move(0, 0, 200, 120);
        pic1.Move(10, 10, 180, 100);
        pic1.SetBackColour(ui::kWhite);
        const std::uint32_t colours[] = {kOpaqueRed, kOpaqueGreen, kOpaqueBlue};
        for (int i = 0; i < 3; ++i) {
            squares[i]->Move(20 * i, 0, 60, 60);
            squares[i]->SetPicture(Solid(60, 60, colours[i]));
            squares[i]->onClick = [this, i](const ui::MouseEvent&) { clicks.push_back("square" + std::to_string(i)); };
        }
        view.Attach(form);
        form.Show();
    }

    QImage Grab() { return view.WidgetOf(form)->grab().toImage(); }
};

TEST_F(ViewFixture, OverlappingImagesRenderInStackingOrder)
{
    // Form pixels: the surface starts at (10, 10).
    QImage image = Grab();
    EXPECT_EQ(PixelAt(image, 10 + 5, 10 + 5), QRgb(kOpaqueRed));
    EXPECT_EQ(PixelAt(image, 10 + 30, 10 + 5), QRgb(kOpaqueGreen));
    EXPECT_EQ(PixelAt(image, 10 + 50, 10 + 5), QRgb(kOpaqueBlue));
    EXPECT_EQ(PixelAt(image, 10 + 150, 10 + 80), QRgb(0xFFFFFFFF));

    squares[0]->BringToFront();
    squares[2]->SetVisible(false);
    image = Grab();
    EXPECT_EQ(PixelAt(image, 10 + 50, 10 + 5), QRgb(kOpaqueRed));
    EXPECT_EQ(PixelAt(image, 10 + 70, 10 + 5), QRgb(kOpaqueGreen));

    squares[0]->SendToBack();
    squares[1]->Move(100, 30);
    image = Grab();
    EXPECT_EQ(PixelAt(image, 10 + 30, 10 + 5), QRgb(kOpaqueRed));
    EXPECT_EQ(PixelAt(image, 10 + 110, 10 + 40), QRgb(kOpaqueGreen));
}

TEST_F(ViewFixture, ClickLandsOnTheTopmostVisibleEnabledControl)
{
    QWidget* window = view.WidgetOf(form);
    const QPoint overlap(10 + 50, 10 + 30); // all three squares lie here
    QTest::mouseClick(window, Qt::LeftButton, {}, overlap);
    squares[2]->SetEnabled(false);
    QTest::mouseClick(window, Qt::LeftButton, {}, overlap);
    squares[1]->SetVisible(false);
    QTest::mouseClick(window, Qt::LeftButton, {}, overlap);
    squares[0]->BringToFront();
    squares[2]->SetEnabled(true);
    QTest::mouseClick(window, Qt::LeftButton, {}, overlap);
    EXPECT_EQ(clicks, (std::vector<std::string>{"square2", "square1", "square0", "square0"}));
}

TEST_F(ViewFixture, WidgetsCarryTheModelsNamesAndEnabledStates)
{
    // Tools that drive the real client find a control by the name the game code uses and see
    // whether the model would take a click on it.
    QWidget* window = view.WidgetOf(form);
    EXPECT_EQ(window->objectName(), QStringLiteral("MainForm"));
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("Pic1")), view.WidgetOf(pic1));
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("cardImage0(2)")), view.WidgetOf(*squares[2]));

    QWidget* square = view.WidgetOf(*squares[1]);
    EXPECT_TRUE(square->isEnabled());
    squares[1]->SetEnabled(false);
    EXPECT_FALSE(square->isEnabled());
    squares[1]->SetEnabled(true);
    EXPECT_TRUE(square->isEnabled());
    // A disabled surface disables what it holds, as the model's hit test skips it.
    pic1.SetEnabled(false);
    EXPECT_FALSE(square->isEnabled());
    EXPECT_FALSE(squares[1]->IsUsable());
    pic1.SetEnabled(true);
    EXPECT_TRUE(square->isEnabled());
}

TEST(View, LabelsShowNetworkTextAsPlainText)
{
    ui::Form form{"Talk"};
    auto& label = form.Add<ui::Label>("Name");
    label.Move(0, 0, 300, 40);
    label.SetForeColour(ui::kRed);
    label.SetFontSize(20);
    View view;
    view.Attach(form);
    form.Move(0, 0, 300, 40);
    form.Show();

    // Rich text would draw no red where the tags are; plain text draws the tags themselves.
    label.SetCaption("<b></b>");
    const QImage image = view.WidgetOf(form)->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 80)
                ++red;
    EXPECT_GT(red, 20);
}

TEST(View, NativeControlsReportBackIntoTheModel)
{
    ui::Form form{"Talk"};
    auto& list = form.Add<ui::ListBox>("Sysmsg", nullptr, 0);
    auto& chat = form.Add<ui::TextBox>("Chat");
    list.Move(0, 0, 200, 100);
    chat.Move(0, 110, 200, 24);
    chat.SetMaxLength(5);
    for (const char* item : {"甲", "乙", "<i>丙</i>"})
        list.AddItem(item);
    int selections = 0;
    list.onSelectionChanged = [&] { ++selections; };
    std::vector<int> keys;
    chat.onKeyDown = [&](const ui::KeyEvent& k) { keys.push_back(static_cast<int>(k.key)); };

    View view;
    view.Attach(form);
    form.Move(0, 0, 200, 140);
    form.Show();

    auto* listWidget = view.WidgetOf(list)->findChild<QListWidget*>();
    ASSERT_NE(listWidget, nullptr);
    EXPECT_EQ(listWidget->item(2)->text(), QString::fromUtf8("<i>丙</i>"));
    listWidget->setCurrentRow(1);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(selections, 1);
    list.SetListIndex(0); // the model's own change is not reported back as the user's
    EXPECT_EQ(listWidget->currentRow(), 0);
    EXPECT_EQ(selections, 1);

    auto* edit = view.WidgetOf(chat)->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    form.SetFocus(&chat);
    QTest::keyClicks(edit, "hello world");
    EXPECT_EQ(chat.Text(), "hello");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(keys, (std::vector<int>{13, 112}));
    chat.SetText("");
    EXPECT_TRUE(edit->text().isEmpty());
}

TEST(View, ListDoubleClicksAndScrollingReachTheModel)
{
    ui::Form form{"Hero"};
    auto& list = form.Add<ui::ListBox>("Num");
    list.Move(0, 0, 120, 60);
    for (int i = 1; i <= 20; ++i)
        list.AddItem(std::to_string(i));
    std::vector<int> doubleClickedRows;
    list.onDoubleClick = [&](const ui::MouseEvent& e) {
        EXPECT_EQ(e.button, ui::MouseButton::Left);
        doubleClickedRows.push_back(list.ListIndex());
    };
    View view;
    view.Attach(form);
    form.Move(0, 0, 120, 60);
    form.Show();

    auto* listWidget = view.WidgetOf(list)->findChild<QListWidget*>();
    ASSERT_NE(listWidget, nullptr);
    // As the system delivers it: the first press picks the row, then comes the double click.
    const auto doubleClick = [&](QPoint at) {
        QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(listWidget->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(listWidget->visualItemRect(listWidget->item(1)).center());
    EXPECT_EQ(doubleClickedRows, (std::vector<int>{1}));

    // Below the last row there is no row to pick; the double click still counts.
    list.Clear();
    list.AddItem("1");
    doubleClick(QPoint(10, 50));
    EXPECT_EQ(doubleClickedRows, (std::vector<int>{1, -1}));

    // The user's scrolling moves the model's top row; the model's own does not come back.
    for (int i = 2; i <= 20; ++i)
        list.AddItem(std::to_string(i));
    listWidget->scrollToItem(listWidget->item(12), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(list.TopIndex(), 12);
    list.SetTopIndex(3);
    EXPECT_EQ(listWidget->indexAt(QPoint(0, 0)).row(), 3);
    EXPECT_EQ(list.TopIndex(), 3);
}

TEST(View, WindowEventsReachTheModel)
{
    ui::Form form{"MainForm"};
    int closes = 0;
    int resizes = 0;
    form.onClose = [&] { ++closes; };
    form.onResize = [&] { ++resizes; };
    View view;
    view.Attach(form);
    form.Move(10, 20, 300, 200);
    form.SetCaption("青枫");
    form.SetTopmost(true);
    form.Show();
    QWidget* window = view.WidgetOf(form);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("青枫"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->isVisible());

    window->close(); // the model decides; the window stays
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(window->isVisible());

    window->resize(320, 210);
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(form.Width(), 320);

    form.Hide();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace qfpy::qt

namespace qfpy::qt {
namespace {

TEST(View, ShapeOpacityAndMouseEventsOfAForm)
{
    ui::Form form{"frmSpeakBox"};
    // A 40 x 20 shape picture: the left half in the key colour (cut away), the right half kept.
    auto shape = std::make_shared<ui::Bitmap>(40, 20, 0xFF00FF00);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            shape->argb[static_cast<std::size_t>(y * 40 + x)] = 0xFFFF00FF;
    auto& image = form.Add<ui::ImageControl>("img");
    image.Move(20, 0, 20, 20);
    std::vector<std::string> events;
    image.onMouseMove = [&](const ui::MouseEvent& e) { events.push_back("move " + std::to_string(e.x)); };
    image.onDoubleClick = [&](const ui::MouseEvent& e) { events.push_back("double " + std::to_string(int(e.button))); };
    form.onKeyDown = [&](const ui::KeyEvent& k) { events.push_back("key " + std::to_string(int(k.key))); };

    View view;
    view.Attach(form);
    form.Move(0, 0, 40, 20);
    form.SetShape(ui::Picture::FromBitmap(shape), 0xFF00FF); // 0x00BBGGRR: magenta
    form.SetOpacity(200);
    form.Show();
    QWidget* window = view.WidgetOf(form);
    EXPECT_FALSE(window->mask().contains(QPoint(5, 5)));
    EXPECT_TRUE(window->mask().contains(QPoint(30, 5)));
    EXPECT_NEAR(window->windowOpacity(), 200 / 255.0, 0.01);
    form.ClearShape();
    EXPECT_TRUE(window->mask().isEmpty());

    QTest::mouseMove(window, QPoint(25, 5));
    QTest::mouseDClick(window, Qt::RightButton, {}, QPoint(25, 5));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "move 5");
    EXPECT_NE(std::find(events.begin(), events.end(), "double 2"), events.end());
    EXPECT_EQ(events.back(), "key 27");
}

} // namespace
} // namespace qfpy::qt

namespace qfpy::qt {
namespace {

TEST(View, PicturesByResourceIdComeFromTheStore)
{
    platform::QtResourceStore store;
    ui::Form form{"MainForm"};
    auto& image = form.Add<ui::ImageControl>("img");
    image.Move(0, 0, 30, 20);
    image.SetStretch(true); // the 3 x 2 picture fills the control
    image.SetPicture(ui::Picture::FromResource(9001));
    auto& missing = form.Add<ui::ImageControl>("none");
    missing.Move(40, 0, 10, 10);
    missing.SetPicture(ui::Picture::FromResource(9002));
    View view(&store);
    view.Attach(form);
    form.Move(0, 0, 60, 20);
    form.Show();
    const QImage shot = view.WidgetOf(form)->grab().toImage();
    // Column 1 of row 0 (blue); stretched pictures are filtered, so its neighbours blend in a
    // little at the block's edge.
    const QColor shown(shot.pixel(15, 5));
    EXPECT_GT(shown.blue(), 200);
    EXPECT_LT(shown.red(), 40);
    EXPECT_LT(shown.green(), 40);
    EXPECT_FALSE(view.PixmapOf(ui::Picture::FromResource(9001)).isNull());
    EXPECT_TRUE(view.PixmapOf(ui::Picture::FromResource(9002)).isNull());
}

} // namespace
} // namespace qfpy::qt

namespace qfpy::qt {
namespace {

TEST(View, AWindowAskedToMoveFollowsTheMouseUntilTheRelease)
{
    ui::Form form{"MainForm"};
    auto& strip = form.Add<ui::Label>("LbMove");
    strip.Move(0, 0, 100, 20);
    auto& button = form.Add<ui::ImageControl>("ImgClose");
    button.Move(100, 0, 20, 20);
    std::vector<std::string> events;
    strip.onMouseDown = [&](const ui::MouseEvent&) {
        form.ReleaseCapture();
        form.StartMove();
    };
    strip.onMouseMove = [&](const ui::MouseEvent&) { events.push_back("strip"); };
    button.onMouseMove = [&](const ui::MouseEvent&) { events.push_back("button"); };

    View view;
    view.Attach(form);
    form.Move(10, 10, 200, 100);
    form.Show();
    QWidget* window = view.WidgetOf(form);
    // Mouse events as the window system hands them to the window, at screen positions of our
    // choosing (the pointer stays where it is on the screen while the window moves).
    const auto send = [&](QEvent::Type type, QPoint screen, Qt::MouseButtons buttons) {
        const QPointF local = screen - window->pos();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, local, screen, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    };
    // No window manager here: the platform's own move is refused and the view moves the window.
    send(QEvent::MouseButtonPress, QPoint(60, 20), Qt::LeftButton); // (50, 10) of the window
    ASSERT_EQ(form.MoveCount(), 1u);
    send(QEvent::MouseMove, QPoint(100, 50), Qt::LeftButton);
    EXPECT_EQ(window->pos(), QPoint(50, 40));
    send(QEvent::MouseMove, QPoint(110, 45), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(110, 45), Qt::NoButton);
    EXPECT_EQ(window->pos(), QPoint(60, 35));
    EXPECT_EQ(form.Left(), 60);
    EXPECT_EQ(form.Top(), 35);
    EXPECT_TRUE(events.empty()); // the drag's moves are the window's, not the controls'
    // After the release the moves reach the controls again.
    send(QEvent::MouseMove, QPoint(60 + 110, 35 + 10), Qt::NoButton);
    EXPECT_EQ(events, std::vector<std::string>{"button"});
}

} // namespace
} // namespace qfpy::qt
