// The table on a screen scaled by QT_SCALE_FACTOR (run at 1, 1.5 and 2): every control keeps its
// logical place, and a card and a button are drawn from the picture made for the scale, pixel for
// pixel (at 2 the 2x picture, never the 1x one stretched), so their edges are as sharp as the
// picture's own. So are the pictures made at run time: a frame of the bomb animation, the pieces
// of the window's frame cut from the skin, and the outline of a speech bubble's window. A
// screenshot of each scale is kept under the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTransform>
#include <QWidget>

#include "chat/speak_box.h"
#include "forms/main_form.h"
#include "platform/qt/qt_resource_store.h"
#include "platform/qt/qt_view.h"
#include "support/virtual_platform.h"
#include "table/ani_gif.h"
#include "table/extra_pictures.h"
#include "table/gif_decoder.h"
#include "table/window_chrome.h"
#include "table_scene.h"

#ifndef QFPY_SCREENSHOT_DIR
#define QFPY_SCREENSHOT_DIR "."
#endif

namespace qfpy::table::testing {
namespace {

double ScaleFactor()
{
    const char* value = std::getenv("QT_SCALE_FACTOR");
    return value ? std::atof(value) : 1.0;
}

QImage Gif(const char* type, int id)
{
    platform::QtResourceStore store;
    const auto bytes = store.Resource(type, id);
    QImage image;
    if (bytes)
        image.loadFromData(bytes->data(), static_cast<int>(bytes->size()), "GIF");
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Opaque pixels of `source` that differ from `shown` by more than one step in any channel.
int Mismatches(const QImage& shown, const QImage& source)
{
    int count = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb want = source.pixel(x, y);
            if (qAlpha(want) < 255)
                continue;
            const QRgb got = shown.pixel(x, y);
            if (std::abs(qRed(got) - qRed(want)) > 1 || std::abs(qGreen(got) - qGreen(want)) > 1
                || std::abs(qBlue(got) - qBlue(want)) > 1)
                ++count;
        }
    return count;
}

TEST(TableAtScreenScale, ControlsKeepTheirPlacesAndPicturesComeAtTheScreensResolution)
{
    const double factor = ScaleFactor();
    platform::QtResourceStore store;
    TableScene scene(store, {1024, 768}, 20, 5);
    auto& m = scene.main;
    qt::View view(&store);
    view.Attach(m.form);
    m.form.Show();
    QWidget* window = view.WidgetOf(m.form);
    ASSERT_DOUBLE_EQ(window->devicePixelRatioF(), factor);

    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.width(), static_cast<int>(std::lround(m.form.Width() * factor)));
    EXPECT_EQ(shot.height(), static_cast<int>(std::lround(m.form.Height() * factor)));
    ASSERT_TRUE(QDir().mkpath(QFPY_SCREENSHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(QFPY_SCREENSHOT_DIR "/table_scale_%1.png").arg(factor)));

    // Logical places: the model's, whatever the screen's scale.
    int shown = 0;
    for (const auto& control : m.form.Controls()) {
        if (!control->IsShown())
            continue;
        ++shown;
        const QWidget* widget = view.WidgetOf(*control);
        ASSERT_NE(widget, nullptr) << control->Name();
        EXPECT_EQ(widget->geometry(), QRect(control->Left(), control->Top(), control->Width(), control->Height()))
            << control->Name() << " " << control->Index();
    }
    EXPECT_GT(shown, 40);

    // A card and a button, each at its own size: what the screen shows is the picture made for
    // it (1x below 2, and the 2x picture at 2).
    const struct {
        const char* name;
        const ui::ImageControl* control;
    } pictures[] = {{"last own card", m.cardImage[0][19]}, {"play button", m.Operation[0]}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(p.control->IsShown());
        ASSERT_TRUE(p.control->GetPicture().IsResource());
        const int id = p.control->GetPicture().ResourceId();
        ASSERT_FALSE(p.control->Stretch());
        const QImage fineWhole = Gif("GIF2X", id);
        const QImage coarseWhole = Gif("GIF", id);
        ASSERT_FALSE(fineWhole.isNull());
        ASSERT_EQ(fineWhole.size(), coarseWhole.size() * 2);
        // What both cover: a control may cut its picture off, or be larger than it.
        const QSize size = QSize(p.control->Width(), p.control->Height()).boundedTo(coarseWhole.size());
        const QImage coarse = coarseWhole.copy(QRect(QPoint(0, 0), size));
        const QImage fine = fineWhole.copy(QRect(QPoint(0, 0), size * 2));
        const QImage drawn = view.WidgetOf(*p.control)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        if (factor == 2.0) {
            ASSERT_GE(drawn.width(), fine.width());
            ASSERT_GE(drawn.height(), fine.height());
            EXPECT_EQ(Mismatches(drawn, fine), 0);
            // The 1x picture doubled would not pass for it: the check sees the difference.
            const QImage stretched = coarse.scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_GT(Mismatches(stretched, fine), fine.width() * fine.height() / 20);
        } else if (factor == 1.0) {
            ASSERT_GE(drawn.width(), coarse.width());
            ASSERT_GE(drawn.height(), coarse.height());
            EXPECT_EQ(Mismatches(drawn, coarse), 0);
        }
    }
}

QImage ToImage(const ui::Bitmap& bitmap)
{
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            image.setPixel(x, y, bitmap.argb[static_cast<std::size_t>(y) * bitmap.width + x]);
    return image;
}

// The pixels of `picture` that are not `key`.
QRegion Outline(const QImage& picture, QRgb key)
{
    QRegion region;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) != (key & 0xFFFFFF))
                region += QRect(x, y, 1, 1);
    return region;
}

int Area(const QRegion& region)
{
    int area = 0;
    for (const QRect& r : region)
        area += r.width() * r.height();
    return area;
}

struct QuietChrome final : ChromeNeighbours {
    void HideChatWindows() override { }
    void HidePhraseWindow() override { }
    void WindowMinimized() override { }
};

// The framed table of a larger screen with its frame painted from the skin, the bomb animation
// under way, and the left player's speech bubble beside their seat.
TEST(TableAtScreenScale, AnimationFramesWindowEdgesAndBubblesComeAtTheScreensResolution)
{
    const double factor = ScaleFactor();
    platform::QtResourceStore store;
    TableScene scene(store, {1280, 1024}, 20, 5);
    auto& m = scene.main;
    ASSERT_EQ(m.form.Width(), 1040); // framed
    forms::ScoreForm score;
    QuietChrome quiet;
    WindowChrome chrome(m, score, store, quiet);
    chrome.PaintSkin();

    // The bomb, stepped to a frame full of sparks.
    constexpr int kBomb = 840;
    test::VirtualPlatform platform;
    ucAniGIF bomb(platform, m.bombPlayer);
    bomb.SetDelayAnimation(ucAniGIF::kDoNotStart);
    m.bombPlayer.SetVisible(true);
    const auto coarseBytes = store.Resource("GIF", kBomb);
    const auto fineBytes = store.Resource("GIF2X", kBomb);
    ASSERT_TRUE(coarseBytes && fineBytes);
    ASSERT_TRUE(bomb.LoadAnimatedGIF_Array(*coarseBytes, *fineBytes));
    ASSERT_TRUE(bomb.HasFineFrames());
    constexpr int kFrame = 3;
    while (bomb.CurrentFrame() != kFrame)
        bomb.SetAction(ucAniGIF::kStep);

    // The bubble: the program's own pictures for the bubble windows.
    constexpr int kSeat = 1;
    for (int p = 0; p < forms::kPositions; ++p)
        for (const char* type : {"GIF", "GIF2X"})
            if (const auto bytes = store.Resource(type, chat::kSpeakBoxPicture + p))
                platform.resources.Add(type, chat::kSpeakBoxPicture + p, platform::Bytes(bytes->begin(), bytes->end()));
    chat::SpeakBoxes bubbles(platform, scene.state, m);
    bubbles.ShowSpeakBox(kSeat);
    bubbles.showMe(kSeat, kSeat, "快点出牌吧，别睡着了！", 255, 255, 1, 1000);
    ui::Form& bubble = bubbles.Window(kSeat).form;
    bubble.SetOpacity(255);

    qt::View view(&store);
    view.Attach(m.form);
    m.form.Show();
    view.Attach(bubble); // shown over the table
    bubble.BringToFront();
    QWidget* window = view.WidgetOf(m.form);
    QWidget* bubbleWindow = view.WidgetOf(bubble);
    ASSERT_DOUBLE_EQ(window->devicePixelRatioF(), factor);
    ASSERT_DOUBLE_EQ(bubbleWindow->devicePixelRatioF(), factor);

    // Logical places: the frame's pieces and the animation among every control, and the bubble's
    // window the size of its 1x picture beside the seat.
    for (const auto& control : m.form.Controls()) {
        if (!control->IsShown())
            continue;
        const QWidget* widget = view.WidgetOf(*control);
        ASSERT_NE(widget, nullptr) << control->Name();
        EXPECT_EQ(widget->geometry(), QRect(control->Left(), control->Top(), control->Width(), control->Height()))
            << control->Name() << " " << control->Index();
    }
    EXPECT_TRUE(m.SkinPiece[0]->IsShown() && m.bombPlayer.IsShown());
    EXPECT_EQ(bubbleWindow->geometry(), QRect(bubble.Left(), bubble.Top(), bubble.Width(), bubble.Height()));
    EXPECT_EQ(QSize(bubble.Width(), bubble.Height()), QSize(kSpeakBoxWidth, kSpeakBoxHeight));

    const auto drawnOf = [&](const ui::Control& control) {
        return view.WidgetOf(control)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // What a control shows, against the picture made for 1x and the one made for 2x: at 2 the 2x
    // one pixel for pixel, which the 1x one enlarged is not; at 1 the 1x one.
    const auto expectSharp = [&](const QImage& drawn, const QImage& coarse, const QImage& fine) {
        ASSERT_EQ(fine.size(), coarse.size() * 2);
        if (factor == 2.0) {
            ASSERT_GE(drawn.width(), fine.width());
            ASSERT_GE(drawn.height(), fine.height());
            EXPECT_EQ(Mismatches(drawn, fine), 0);
            const QImage stretched = coarse.scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_GT(Mismatches(stretched, fine), fine.width() * fine.height() / 50);
        } else if (factor == 1.0) {
            ASSERT_GE(drawn.width(), coarse.width());
            ASSERT_GE(drawn.height(), coarse.height());
            EXPECT_EQ(Mismatches(drawn, coarse), 0);
        }
    };

    {
        SCOPED_TRACE("bomb animation frame");
        // The frame as the animation fits it into its box, from each animation on its own.
        const ui::Bitmap& shown = *m.bombPlayer.GetPicture().GetBitmap();
        const auto coarseFrames = ComposeAll(*DecodeGif(*coarseBytes));
        auto fineAnimation = *DecodeGif(*fineBytes);
        fineAnimation.width = 2 * DecodeGif(*coarseBytes)->width;
        fineAnimation.height = 2 * DecodeGif(*coarseBytes)->height;
        const auto fineFrames = ComposeAll(fineAnimation);
        const QImage coarse = ToImage(*ScaleBitmap(*coarseFrames[kFrame - 1], shown.width, shown.height));
        const QImage fine = ToImage(*ScaleBitmap(*fineFrames[kFrame - 1], 2 * shown.width, 2 * shown.height));
        EXPECT_EQ(QSize(m.bombPlayer.Width(), m.bombPlayer.Height()), coarse.size());
        expectSharp(drawnOf(m.bombPlayer), coarse, fine);
    }

    {
        // The corners, each drawn at its own size, and where the frame cuts them from the skin.
        const QImage coarseSkin = Gif("GIF", kSkin);
        const QImage fineSkin = Gif("GIF2X", kSkin);
        const struct {
            std::size_t piece;
            QPoint from;
        } corners[] = {{0, {0, 0}}, {2, {38, 0}}, {5, {0, 212}}, {7, {38, 212}}};
        for (const auto& corner : corners) {
            SCOPED_TRACE("window frame piece " + std::to_string(corner.piece));
            const ui::ImageControl& piece = *m.SkinPiece[corner.piece];
            const ui::Bitmap& cut = *piece.GetPicture().GetBitmap();
            ASSERT_EQ(QSize(piece.Width(), piece.Height()), QSize(cut.width, cut.height));
            const QImage coarse = coarseSkin.copy(QRect(corner.from, QSize(cut.width, cut.height)));
            EXPECT_EQ(Mismatches(ToImage(cut), coarse), 0);
            const QImage fine = fineSkin.copy(QRect(corner.from * 2, QSize(cut.width, cut.height) * 2));
            expectSharp(drawnOf(piece), coarse, fine);
        }
    }

    const QRegion device = view.DeviceShapeOf(bubble);
    {
        SCOPED_TRACE("speech bubble outline");
        const QRgb key = qRgb(0xff, 0x00, 0xff);
        const QImage coarse = Gif("GIF", chat::kSpeakBoxPicture + kSeat);
        const QImage fine = Gif("GIF2X", chat::kSpeakBoxPicture + kSeat);
        const QRegion coarseOutline = Outline(coarse, key);
        // The toolkit's mask stays the 1x outline in logical pixels.
        EXPECT_EQ(bubbleWindow->mask(), coarseOutline);
        if (factor == 1.0) {
            EXPECT_TRUE(device.isEmpty());
        } else if (factor == 2.0) {
            // On the screen the outline of the 2x picture, device pixel for device pixel; the 1x
            // outline doubled differs from it along the whole edge.
            const QRegion fineOutline = Outline(fine, key);
            EXPECT_EQ(device, fineOutline);
            const QRegion doubled = QTransform::fromScale(2, 2).map(coarseOutline);
            EXPECT_GT(Area(doubled.xored(fineOutline)), 100);
        } else {
            // 150 %: the 2x outline at the screen's pixels, within the window, at most its edge
            // pixels short of the 2x area.
            EXPECT_TRUE(QRect(0, 0, 300, 150).contains(device.boundingRect()));
            const double scaled = Area(Outline(fine, key)) * 0.5625;
            EXPECT_LE(Area(device), scaled);
            EXPECT_GT(Area(device), scaled * 0.95);
        }
        // Nothing of the window is tinted by the key colour (blue well above green, as magenta
        // blended into the bubble's cream, brown or black would be).
        QImage face = bubbleWindow->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        face.setDevicePixelRatio(1);
        const QRegion cut = device.isEmpty() ? bubbleWindow->mask() : device;
        int tinted = 0;
        for (const QRect& r : cut)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QRgb c = face.pixel(x, y);
                    if (qBlue(c) > qGreen(c) + 30)
                        ++tinted;
                }
        EXPECT_EQ(tinted, 0);
    }

    // On a real X screen (run under a virtual X server), the bubble as the screen shows it: where
    // the 2x picture has its key colour the table shows through, device pixel for device pixel,
    // and its outline lies where the picture has it. The 1x outline doubled would let the key
    // colour show at its edge: the check sees that.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && factor == 2.0) {
        SCOPED_TRACE("the bubble on an X screen");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bubbleWindow));
        QTest::qWait(300);
        const QRgb key = qRgb(0xff, 0x00, 0xff);
        const QImage fine = Gif("GIF2X", chat::kSpeakBoxPicture + kSeat);
        const QImage screen = bubbleWindow->screen()
                                  ->grabWindow(0, bubbleWindow->x(), bubbleWindow->y(), bubble.Width(), bubble.Height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(screen.size(), fine.size());
        const QRegion doubled
            = QTransform::fromScale(2, 2).map(Outline(Gif("GIF", chat::kSpeakBoxPicture + kSeat), key));
        const auto& label = bubbles.Window(kSeat).labPhrase;
        const QRect words(label.Left() * 2, label.Top() * 2, label.Width() * 2, label.Height() * 2);
        const auto isKey = [&](int x, int y) {
            return x < 0 || y < 0 || x >= fine.width() || y >= fine.height()
                || (fine.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF);
        };
        // The edge: the picture's pixels beside its key colour, which the screen must show as
        // they are (away from the words).
        int keyShown = 0, keyInDoubled = 0, edgeMissed = 0, edgePixels = 0;
        for (int y = 0; y < fine.height(); ++y)
            for (int x = 0; x < fine.width(); ++x) {
                const QRgb got = screen.pixel(x, y) & 0xFFFFFF;
                if (got == (key & 0xFFFFFF))
                    ++keyShown;
                if (isKey(x, y)) {
                    if (doubled.contains(QPoint(x, y)))
                        ++keyInDoubled;
                    continue;
                }
                const bool edge = isKey(x - 1, y) || isKey(x + 1, y) || isKey(x, y - 1) || isKey(x, y + 1);
                if (edge && !words.contains(x, y)) {
                    ++edgePixels;
                    if (got != (fine.pixel(x, y) & 0xFFFFFF))
                        ++edgeMissed;
                }
            }
        EXPECT_EQ(keyShown, 0);
        EXPECT_GT(edgePixels, 500);
        EXPECT_EQ(edgeMissed, 0);
        EXPECT_GT(keyInDoubled, 20);
    }

    // The screen as it would show: the bubble cut by its outline (at 1x its mask) over the table.
    QImage shot = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    shot.setDevicePixelRatio(1);
    {
        QPainter painter(&shot);
        const QPoint at = (bubbleWindow->pos() - window->pos()) * factor;
        const QRegion cut = device.isEmpty() ? bubbleWindow->mask() : device;
        painter.setClipRegion(cut.translated(at));
        QImage face = bubbleWindow->grab().toImage();
        face.setDevicePixelRatio(1);
        painter.drawImage(at, face);
    }
    QString name = QStringLiteral(QFPY_SCREENSHOT_DIR "/table_framed_scale_%1.png").arg(factor);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // What the X screen itself shows.
        shot = window->screen()->grabWindow(0, window->x(), window->y(), m.form.Width(), m.form.Height()).toImage();
        name = QStringLiteral(QFPY_SCREENSHOT_DIR "/table_framed_scale_%1_x11.png").arg(factor);
    }
    ASSERT_TRUE(QDir().mkpath(QFPY_SCREENSHOT_DIR));
    EXPECT_TRUE(shot.save(name));
}

} // namespace
} // namespace qfpy::table::testing
