// The table on a screen scaled by QT_SCALE_FACTOR (run at 1, 1.5 and 2): every control keeps its
// logical place, and a card and a button are drawn from the picture made for the scale, pixel for
// pixel (at 2 the 2x picture, never the 1x one stretched), so their edges are as sharp as the
// picture's own. A screenshot of each scale is kept under the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QImage>
#include <QWidget>

#include "platform/qt/qt_resource_store.h"
#include "platform/qt/qt_view.h"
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

} // namespace
} // namespace qfpy::table::testing
