// The table's own pictures (the turn clock, the landlord mark, the advertisement frame, the
// location strip, the pack being dealt and the dealt cards) as the real Qt view shows them
// after startup's layout, at both scales: each control shows exactly its compiled picture at
// the size the layout gives it, stretched where the table is small.
#include <algorithm>
#include <cmath>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include "forms/main_form.h"
#include "platform/qt/qt_resource_store.h"
#include "platform/qt/qt_view.h"
#include "state/table_state.h"
#include "table/extra_pictures.h"
#include "table/table_layout.h"
#include "table/table_pictures.h"
#include "table_scene.h"

#ifndef QFPY_SCREENSHOT_DIR
#define QFPY_SCREENSHOT_DIR "."
#endif

namespace qfpy::table {
namespace {

QImage Grab(qt::View& view, ui::Form& form)
{
    return view.WidgetOf(form)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QPixmap Compiled(int id)
{
    QPixmap pixmap;
    pixmap.load(QStringLiteral(":/GIF/%1.gif").arg(id));
    return pixmap;
}

TEST(TableOwnPictures, EachShowsItsPictureAtTheLayoutsSizeAtBothScales)
{
    const struct {
        const char* name;
        double scale;
        int width, height;
    } screens[] = {{"1024x768", 1.0, 1024, 768}, {"800x600", 0.78125, 800, 600}};
    platform::QtResourceStore store;
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        const bool small = s.scale < 1.0;
        state::TableState state;
        state.UiScale = s.scale;
        forms::MainForm main;
        forms::ScoreForm score;
        forms::HeroForm hero;
        TablePictures pictures(store, main, score, hero);
        pictures.Load(small);
        testing::QuietNeighbours quiet;
        TableLayout layout(state, main, hero, store, pictures.Tables(), quiet, quiet);
        main.form.Move(0, 0, s.width, s.height);
        main.Pic1.Move(0, 0, s.width, s.height);
        layout.LayoutTablePanels();
        layout.LayoutTableCards();
        layout.ResetTable();

        // Nothing but the advertisement frame shows where the web page would: no page was named.
        EXPECT_FALSE(main.WebBrowser1.Visible());
        // The location text lies in front of its strip from the start.
        const auto& order = main.form.Children(&main.Pic1);
        const auto at = [&](const ui::Control& c) { return std::find(order.begin(), order.end(), &c) - order.begin(); };
        EXPECT_GT(at(main.Location), at(main.imgLocation));

        // Shown the way the hand shows them, clear of each other.
        main.Time_Img.Move(100, 300);
        main.imgDizhu.Move(300, 300);
        main.imgCardMove[0]->Move(700, 300);
        main.Location.SetVisible(false);
        main.imgword1.SetVisible(false);
        main.imgword2.SetVisible(false);
        const struct {
            const char* name;
            ui::ImageControl* control;
            int id;
            int designWidth, designHeight;
        } probes[] = {
            {"clock", &main.Time_Img, kTurnClock, 81, 38},
            {"landlord mark", &main.imgDizhu, kLandlordMark, 36, 36},
            {"advertisement frame", &main.Bird, kAdvertFrame, 82, 80},
            {"location strip", &main.imgLocation, kLocationStrip, 394, 39},
            {"pack", &main.imgFaPai, kDealStack, 90, 120},
            {"dealt card", main.imgCardMove[0], 18, 80, 108},
        };

        qt::View view(&store);
        view.Attach(main.form);
        main.form.Show();
        for (const auto& p : probes)
            p.control->SetVisible(true);
        ASSERT_TRUE(QDir().mkpath(QFPY_SCREENSHOT_DIR));
        Grab(view, main.form)
            .save(QStringLiteral(QFPY_SCREENSHOT_DIR "/table_own_pictures_%1.png").arg(QLatin1String(s.name)));
        for (const auto& p : probes)
            p.control->SetVisible(false);

        // One at a time (the strip overlaps the frame): the window with the control shown
        // against the window without it with the picture painted where the control stands.
        for (const auto& p : probes) {
            SCOPED_TRACE(p.name);
            ui::ImageControl& c = *p.control;
            EXPECT_EQ(c.Width(), static_cast<int>(std::lround(p.designWidth * s.scale)));
            EXPECT_EQ(c.Height(), static_cast<int>(std::lround(p.designHeight * s.scale)));
            const QPixmap picture = Compiled(p.id);
            ASSERT_FALSE(picture.isNull());
            // Stretched wherever the picture and its box differ.
            EXPECT_TRUE(c.Stretch() || picture.size() == QSize(c.Width(), c.Height()));
            c.SetVisible(true);
            const QImage shown = Grab(view, main.form);
            c.SetVisible(false);
            QImage expected = Grab(view, main.form);
            const QRect box = QRect(c.Left(), c.Top(), c.Width(), c.Height()).intersected(expected.rect());
            QPainter painter(&expected);
            painter.setClipRect(box);
            if (c.Stretch()) {
                // Filtered where the picture is drawn at another size than its own.
                painter.setRenderHint(QPainter::SmoothPixmapTransform, picture.size() != QSize(c.Width(), c.Height()));
                painter.drawPixmap(QRect(c.Left(), c.Top(), c.Width(), c.Height()), picture);
            } else
                painter.drawPixmap(c.Left(), c.Top(), picture);
            painter.end();
            int differing = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    differing += shown.pixel(x, y) != expected.pixel(x, y);
            EXPECT_EQ(differing, 0);
        }
        view.Detach(main.form);
    }
}

} // namespace
} // namespace qfpy::table
