// The picture set and the bomb animation as the real Qt view shows them: a table put together
// by hand (background, bars, fans, a hand, buttons, a bubble, the clock) at both scales, with the
// bomb playing through ucAniGIF. The screenshots are kept under the build folder.
#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/qt/qt_resource_store.h"
#include "platform/qt/qt_view.h"
#include "platform/ui/form.h"
#include "support/virtual_platform.h"
#include "table/ani_gif.h"
#include "table/extra_pictures.h"

#ifndef QFPY_SCREENSHOT_DIR
#define QFPY_SCREENSHOT_DIR "."
#endif

namespace qfpy::table {
namespace {

struct Scale {
    const char* name;
    double factor;
    int background;
    int width, height;
    int fanFirst; // 814 at full size, 818 small
    bool smallFaces;
};

int Scaled(double factor, int v)
{
    return static_cast<int>(std::lround(v * factor));
}

int SmallFace(int faceIndex)
{
    const int suit = faceIndex / 16, rank = faceIndex % 16;
    return 300 + 13 * suit + (rank <= 13 ? rank : rank - 13);
}

TEST(TablePicturesInTheView, BothScalesWithTheBombPlaying)
{
    const Scale scales[] = {{"1024x768", 1.0, kTableBackground, 1024, 768, 814, false},
        {"800x600", 0.78125, kTableBackgroundSmall, 800, 600, 818, true}};
    platform::QtResourceStore store;
    for (const Scale& s : scales) {
        SCOPED_TRACE(s.name);
        test::VirtualPlatform platform;
        ui::Form form{"MainForm"};
        form.Move(0, 0, s.width, s.height);
        auto& pic1 = form.Add<ui::PictureSurface>("Pic1");
        pic1.Move(0, 0, s.width, s.height);
        pic1.SetPicture(ui::Picture::FromResource(s.background));
        auto place = [&](int id, int x, int y, int w = 0, int h = 0) -> ui::ImageControl& {
            auto& c = form.Add<ui::ImageControl>("img", &pic1);
            c.SetPicture(ui::Picture::FromResource(id));
            c.SetStretch(w > 0);
            c.Move(Scaled(s.factor, x), Scaled(s.factor, y), w > 0 ? Scaled(s.factor, w) : 300,
                h > 0 ? Scaled(s.factor, h) : 300);
            return c;
        };
        place(kTopBar, 0, 0, 1024, 96);
        place(kBottomBar, 0, 651, 1024, 117);
        place(240, 10, 668, 85, 90);
        place(251, 7, 15, 70, 62);
        place(244, 350, 15, 70, 62);
        place(256, 693, 15, 70, 62);
        for (int k = 0; k < 3; ++k) {
            const int xs[] = {0, 400, 800}, ys[] = {240, 90, 240};
            if (s.smallFaces)
                place(s.fanFirst + 10 * k, xs[k], ys[k], 200, 200);
            else
                place(s.fanFirst + 10 * k, xs[k], ys[k]).Move(xs[k], ys[k], 200, 200);
        }
        const int hand[] = {17, 16, 63, 47, 15, 62, 46, 14, 61, 29, 12, 44, 11, 10, 58, 41, 7, 22, 3};
        const int n = static_cast<int>(std::size(hand));
        for (int i = 0; i < n; ++i) {
            const int left = static_cast<int>(500 - (0.11 * n + 0.39) * 90 + 0.22 * i * 90);
            const int face = s.smallFaces ? (hand[i] == 16 ? 353 : hand[i] == 17 ? 354 : SmallFace(hand[i])) : hand[i];
            place(face, left, 565).SetStretch(false);
        }
        place(178, 556, 470, 60, 40);
        place(181, 478, 470, 60, 40);
        place(184, 400, 470, 60, 40);
        place(233, 406, 65);
        place(kTurnClock, 560, 420);
        auto& bomb = form.Add<ui::AnimatedPicture>("bombPlayer", &pic1);
        bomb.Move(Scaled(s.factor, 400), Scaled(s.factor, 180), Scaled(s.factor, 225), Scaled(s.factor, 225));
        ucAniGIF player(platform, bomb);
        const auto bytes = store.Resource("GIF", 840);
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(player.LoadAnimatedGIF_Array(*bytes));

        qt::View view(&store);
        view.Attach(form);
        form.Show();
        platform.Advance(20 + 6 * 100 + 10); // frame 7, 620 ms in: the fire ball with its word
        ASSERT_EQ(player.CurrentFrame(), 7);
        const QImage shot = view.WidgetOf(form)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(QStringLiteral(QFPY_SCREENSHOT_DIR));
        shot.save(QStringLiteral(QFPY_SCREENSHOT_DIR "/table_pictures_%1.png").arg(QLatin1String(s.name)));

        // The bomb's fire fills the middle of its box; the felt shows beside it; the hand's
        // cards are white paper; the left fan is blue card backs.
        const QColor fire = shot.pixelColor(bomb.Left() + bomb.Width() / 2, bomb.Top() + bomb.Height() / 2 + 20);
        EXPECT_GT(fire.red(), 200);
        const QColor felt = shot.pixelColor(Scaled(s.factor, 250), Scaled(s.factor, 420));
        EXPECT_GT(felt.green(), felt.red() + 30);
        const QColor card = shot.pixelColor(Scaled(s.factor, 284), Scaled(s.factor, 660));
        EXPECT_GT(card.lightness(), 200);
        player.SetAction(ucAniGIF::kPause);
        view.Detach(form);
    }
}

} // namespace
} // namespace qfpy::table
