// The laid-out table as the Qt view draws it on the offscreen platform, at both screen sizes:
// the key controls stand where the layout puts them. The screenshots are kept under the build
// folder for people to look at.
#include <gtest/gtest.h>

#include <string>

#include <QDir>
#include <QImage>
#include <QWidget>

#include "placeholder_pictures.h"
#include "platform/qt/qt_view.h"
#include "table_scene.h"

namespace qfpy::table::testing {
namespace {

// Colour of the grabbed window at a point of the table surface.
QRgb At(const QImage& image, const forms::MainForm& main, int x, int y)
{
    return image.pixel(main.Pic1.Left() + x, main.Pic1.Top() + y) | 0xFF000000;
}

QRgb Fill(PictureKind kind)
{
    return static_cast<QRgb>(kind);
}

// A point just inside the top-left corner of a control, clear of the picture's edge line and
// of the id written in its middle.
struct Probe {
    const char* name;
    const ui::Control* control;
    PictureKind kind;
};

TEST(TableLayoutView, KeyControlsShowWhereTheLayoutPutsThemAtBothScales)
{
    PlaceholderPictures pictures;
    const struct {
        platform::ScreenSize screen;
        const char* file;
    } screens[] = {{{1024, 768}, "table_layout_1024x768.png"}, {{800, 600}, "table_layout_800x600.png"}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.file);
        TableScene scene(pictures, s.screen, 25, 5);
        auto& m = scene.main;
        qt::View view(&pictures);
        view.Attach(m.form);
        m.form.Show();
        const QImage image = view.WidgetOf(m.form)->grab().toImage();
        ASSERT_EQ(image.width(), s.screen.width);
        ASSERT_EQ(image.height(), s.screen.height);
        ASSERT_TRUE(QDir().mkpath(QFPY_SCREENSHOT_DIR));
        EXPECT_TRUE(image.save(QString(QFPY_SCREENSHOT_DIR) + "/" + s.file));

        const Probe probes[] = {
            {"first own card", m.cardImage[0][0], PictureKind::Card},
            {"raised own card", m.cardImage[0][3], PictureKind::Card},
            {"last own card", m.cardImage[0][24], PictureKind::Card},
            {"left fan", m.shanImage[0], PictureKind::Fan},
            {"top fan", m.shanImage[1], PictureKind::Fan},
            {"right fan", m.shanImage[2], PictureKind::Fan},
            {"left bubble", m.Speak[1], PictureKind::Bubble},
            {"right bubble", m.Speak[3], PictureKind::Bubble},
            {"play button", m.Operation[0], PictureKind::PlayButton},
            {"pass button", m.Operation[2], PictureKind::PlayButton},
            {"exit button", m.AnNiu[8], PictureKind::BarButton},
            {"send button", m.AnNiu[0], PictureKind::BarButton},
            {"own avatar", m.Tou[0], PictureKind::Portrait},
            {"top avatar", m.Tou[2], PictureKind::Portrait},
            {"last bottom card", m.imgDiPai[7], PictureKind::CardBack},
            {"top player's first card", scene.hands.SlotControl(2, 0), PictureKind::Card},
            {"clock", &m.Time_Img, PictureKind::Other},
        };
        constexpr int kInside = 3;
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.name);
            ASSERT_TRUE(p.control->IsShown());
            EXPECT_EQ(At(image, m, p.control->Left() + kInside, p.control->Top() + kInside), Fill(p.kind));
        }
        // The raised card stands a fifth of its height above its neighbours: above the rest line
        // only felt lies left of it.
        const ui::Control& raised = *m.cardImage[0][3];
        const ui::Control& resting = *m.cardImage[0][2];
        EXPECT_LT(raised.Top(), resting.Top());
        EXPECT_EQ(At(image, m, resting.Left() + kInside, raised.Top() + kInside), QRgb(0xFF206030));
        // The own hand ends inside the window, and nothing but the felt lies beyond its right.
        const ui::Control& last = *m.cardImage[0][24];
        EXPECT_LT(last.Left() + last.Width(), m.Pic1.Width());
        EXPECT_EQ(At(image, m, last.Left() + last.Width() + 4, last.Top() + kInside), QRgb(0xFF206030));
    }
}

} // namespace
} // namespace qfpy::table::testing
