// The table's looks through the real Qt view with the compiled pictures, at both scales: the
// texts on the bars, the location strip and the turn clock stand out from what is behind them
// (contrast by relative luminance), no picture is cut by its control, the landlord mark keeps
// clear of the own hand, and the side windows have their backgrounds and the dialogs buttons
// that light up and push in.
#include <algorithm>
#include <cmath>
#include <string>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/contrast.h"
#include "forms/main_form.h"
#include "forms/vos_set.h"
#include "platform/qt/qt_resource_store.h"
#include "platform/qt/qt_view.h"
#include "state/table_state.h"
#include "table/extra_pictures.h"
#include "table/hand_layout.h"
#include "table/image_tables.h"
#include "table/side_windows.h"
#include "table/table_layout.h"
#include "table/table_pictures.h"
#include "table_scene.h"

#ifndef QFPY_SCREENSHOT_DIR
#define QFPY_SCREENSHOT_DIR "."
#endif

namespace qfpy::table {
namespace {

struct Screen {
    const char* name;
    double scale;
    int width, height;
};
constexpr Screen kScreens[] = {{"1024x768", 1.0, 1024, 768}, {"800x600", 0.78125, 800, 600}};

QImage Grab(qt::View& view, ui::Form& form)
{
    return view.WidgetOf(form)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

using contrast::Contrast;
using contrast::Luminance;

QRgb FromColour(ui::Colour c)
{
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The lowest contrast of `text` against any pixel of `box` in `background`.
double WorstContrast(const QImage& background, const QRect& box, QRgb text)
{
    const double lt = Luminance(text);
    double worst = 100;
    const QRect r = box.intersected(background.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            worst = std::min(worst, Contrast(lt, Luminance(background.pixel(x, y))));
    return worst;
}

QRect RectOf(const ui::Control& c)
{
    return QRect(c.FormLeft(), c.FormTop(), c.Width(), c.Height());
}

// The table after startup's window fit and layout: the felt, the bars in their places
// (stretched to the small table), every label and panel laid out.
struct FittedTable {
    explicit FittedTable(const Screen& s, const platform::ResourceStore& store)
        : pictures(store, main, score, hero)
        , layout(state, main, hero, store, pictures.Tables(), quiet, quiet)
    {
        const bool small = s.scale < 1.0;
        state.UiScale = s.scale;
        pictures.Load(small);
        main.form.Move(0, 0, s.width, s.height);
        main.Pic1.Move(0, 0, s.width, s.height);
        int bottomHeight = main.imgDilan.Height();
        if (small) {
            main.Pic1.SetPicture({});
            main.Pic1.PaintPicture(main.Pic2.GetPicture(), 0, 0);
            bottomHeight = static_cast<int>(117 * s.scale);
            main.imgDilan.Move(0, 0, 800, bottomHeight);
            main.imgDinglan.Move(0, 0, 800, static_cast<int>(96 * s.scale));
            main.imgDilan.SetStretch(true);
            main.imgDinglan.SetStretch(true);
        }
        main.imgDilan.Move(0, main.Pic1.Height() - bottomHeight);
        main.imgDinglan.Move(0, 0);
        layout.LayoutTablePanels();
        layout.LayoutTableCards();
        layout.ResetTable();
    }

    state::TableState state;
    forms::MainForm main;
    forms::ScoreForm score;
    forms::HeroForm hero;
    TablePictures pictures;
    testing::QuietNeighbours quiet;
    TableLayout layout;
};

TEST(TableLooks, BarTextsAndTheCountdownStandOutFromWhatIsBehindThemAtBothScales)
{
    platform::QtResourceStore store;
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        FittedTable t(s, store);
        auto& m = t.main;
        // The clock shown where a player's turn puts it, its digits beside it as the hand does.
        m.Time_Img.Move(300, 300);
        m.Number.Move(
            300 + static_cast<int>(std::lround(48 * s.scale)), 300 + static_cast<int>(std::lround(5 * s.scale)));
        m.Time_Img.SetVisible(true);
        std::vector<ui::Label*> texts{&m.Location};
        for (int p = 0; p < forms::kPositions; ++p)
            for (ui::Label* line : {m.Nid[p], m.Cash[p], m.Level[p]})
                texts.push_back(line);
        for (ui::Label* label : texts)
            label->SetVisible(false);

        qt::View view(&store);
        view.Attach(m.form);
        m.form.Show();
        // What lies behind the texts, without them.
        const QImage behind = Grab(view, m.form);
        for (ui::Label* label : texts) {
            SCOPED_TRACE(label->Name() + "(" + std::to_string(label->Index()) + ")");
            EXPECT_GE(WorstContrast(behind, RectOf(*label), FromColour(label->ForeColour())), 4.5);
        }
        // Both colours of the digits against the clock's panel, over the digits' whole box.
        for (ui::Colour digits : {forms::kCountdownGreen, forms::kCountdownRed}) {
            SCOPED_TRACE(digits);
            EXPECT_GE(WorstContrast(behind, RectOf(m.Number), FromColour(digits)), 4.5);
        }

        // The digits stand in the middle of the dark panel: the ink of "15" centred on it.
        m.Number.SetCaption("15");
        m.Number.SetForeColour(forms::kCountdownGreen);
        m.Number.SetVisible(true);
        for (ui::Label* label : texts) {
            label->SetCaption("玩家一二三 12345");
            label->SetVisible(true);
        }
        const QImage shown = Grab(view, m.form);
        ASSERT_TRUE(QDir().mkpath(QFPY_SCREENSHOT_DIR));
        shown.save(QStringLiteral(QFPY_SCREENSHOT_DIR "/table_looks_%1.png").arg(QLatin1String(s.name)));
        QRect panel, ink;
        const QRect clock = RectOf(m.Time_Img);
        for (int y = clock.top(); y <= clock.bottom(); ++y)
            for (int x = clock.left(); x <= clock.right(); ++x) {
                const QRgb c = shown.pixel(x, y);
                if (Luminance(c) < 0.01)
                    panel |= QRect(x, y, 1, 1);
                if (qGreen(c) > 160 && qRed(c) < 120 && qBlue(c) < 120)
                    ink |= QRect(x, y, 1, 1);
            }
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(panel.contains(ink)) << "digits outside the panel";
        EXPECT_LE(std::abs(ink.center().x() - panel.center().x()), 3);
        EXPECT_LE(std::abs(ink.center().y() - panel.center().y()), 4);
        EXPECT_GE(ink.height(), s.scale < 1.0 ? 9 : 11) << "digits too small for their panel";
        view.Detach(m.form);
    }
}

TEST(TableLooks, NoPictureIsCutByItsControlAtBothScales)
{
    platform::QtResourceStore store;
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        FittedTable t(s, store);
        // The ready marks in all three colours, the finishing marks, every bar button.
        for (int p = 0; p < forms::kPositions; ++p)
            t.pictures.LoadReadyMark(p, p % 3);
        for (int p = 0; p < 3; ++p)
            LoadGifInto(store, *t.main.first[p], kFinishedFirst + p);
        qt::View view(&store);
        for (const auto& control : t.main.form.Controls()) {
            if (control->Kind() != ui::ControlKind::Image || !control->GetPicture().IsResource())
                continue;
            const auto& image = static_cast<const ui::ImageControl&>(*control);
            if (image.Stretch() || control->Container() != &t.main.Pic1)
                continue;
            SCOPED_TRACE(control->Name() + "(" + std::to_string(control->Index()) + ")");
            const QImage picture
                = view.PixmapOf(control->GetPicture()).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(picture.isNull());
            // What the picture shows (its pixels that are not transparent) fits the control.
            QRect shows;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (qAlpha(picture.pixel(x, y)) != 0)
                        shows |= QRect(x, y, 1, 1);
            EXPECT_LE(shows.right() + 1, control->Width());
            EXPECT_LE(shows.bottom() + 1, control->Height());
        }
    }
}

TEST(TableLooks, TheLandlordMarkKeepsClearOfTheFirstCardOfAFullHand)
{
    // The mark's spots for the own seat (left, top), at the end of the bidding and over a shown
    // hand, as the bidding places it.
    constexpr double kSpots[][2] = {{100, 580}, {80, 580}};
    platform::QtResourceStore store;
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        FittedTable t(s, store);
        const int width = static_cast<int>(std::lround(90 * s.scale));
        const double anchor = static_cast<double>(std::lround(500 * s.scale));
        const long dealt = std::lround(LocalHandLeft(anchor, 33, 0, width, s.scale));
        const long arranged = std::lround(ArrangeHandLeft(0, anchor, 33, 0, width, s.scale));
        for (const auto& spot : kSpots) {
            const long right = std::lround(spot[0] * s.scale) + t.main.imgDizhu.Width();
            EXPECT_LE(right, std::min(dealt, arranged));
        }
    }
}

TEST(TableLooks, SideWindowsHaveBackgroundsAndTheDialogsButtonsThatAnswerTheMouse)
{
    platform::QtResourceStore store;
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        forms::ScoreForm score;
        forms::HeroForm hero;
        forms::VosSet settings;
        forms::ExitDialog exitDialog;
        forms::NoticeDialog notice;
        SideWindows windows(store, score, hero, settings, exitDialog, notice);
        score.LayOut(s.scale);
        hero.LayOut(s.scale);
        windows.LayOut(s.scale);
        // The settings' buttons as the window shows them on its first load: OK, Cancel, the
        // three switches on, the background choice.
        LoadGifInto(store, *settings.Command1[forms::kSettingsOk], 170);
        LoadGifInto(store, *settings.Command1[forms::kSettingsCancel], 172);
        for (int row = forms::kRowMusic; row <= forms::kRowSound; ++row)
            LoadGifInto(store, *settings.Command2[static_cast<std::size_t>(row)], 174);
        LoadGifInto(store, *settings.Command2[forms::kRowBackground], 177);
        notice.Label1.SetCaption("网络已断开,请退出大厅重新登陆游戏");

        const struct {
            const char* name;
            ui::Form* form;
            ui::ImageControl* back;
            BackSize size;
        } panels[] = {
            {"score", &score.form, &score.Back, kScoreBoardBackSize},
            {"records", &hero.form, &hero.Back, kRecordsBackSize},
            {"settings", &settings.form, &settings.Back, kSettingsBackSize},
            {"exit", &exitDialog.form, &exitDialog.Back, kExitDialogBackSize},
            {"notice", &notice.form, &notice.Back, kNoticeDialogBackSize},
        };
        qt::View view(&store);
        for (const auto& p : panels) {
            SCOPED_TRACE(p.name);
            // Scaled with the table like the sheets, its background over all of it, every
            // control inside it.
            EXPECT_EQ(p.form->Width(), static_cast<int>(std::lround(p.size.width * s.scale)));
            EXPECT_EQ(p.form->Height(), static_cast<int>(std::lround(p.size.height * s.scale)));
            EXPECT_TRUE(p.back->GetPicture().IsResource());
            EXPECT_EQ(RectOf(*p.back), QRect(0, 0, p.form->Width(), p.form->Height()));
            EXPECT_FALSE(p.back->IsUsable()) << "the background must not take the mouse";
            EXPECT_EQ(p.form->Children(nullptr).front(), p.back);
            for (const auto& c : p.form->Controls())
                EXPECT_TRUE(QRect(0, 0, p.form->Width(), p.form->Height()).contains(RectOf(*c))) << c->Name();
            view.Attach(*p.form);
            p.form->Show();
            Grab(view, *p.form)
                .save(QStringLiteral(QFPY_SCREENSHOT_DIR "/side_window_%1_%2.png")
                          .arg(QLatin1String(p.name), QLatin1String(s.name)));
            view.Detach(*p.form);
        }

        // Each dialog button: normal, lit under the mouse, pushed in while pressed, normal again
        // once the mouse is over the rest of the dialog; a click still reaches its handler.
        const struct {
            ui::Form* form;
            ui::ImageControl* button;
            int first;
        } buttons[] = {
            {&exitDialog.form, &exitDialog.cmdLeave, kExitLeaveButton},
            {&exitDialog.form, &exitDialog.cmdCancel, kExitCancelButton},
            {&notice.form, &notice.cmdOK, kNoticeOkButton},
            {&notice.form, &notice.cmdCancel, kNoticeCancelButton},
        };
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.button->Name());
            int clicks = 0;
            b.button->onClick = [&clicks](const ui::MouseEvent&) { ++clicks; };
            const int x = b.button->Left() + b.button->Width() / 2;
            const int y = b.button->Top() + b.button->Height() / 2;
            EXPECT_EQ(b.button->GetPicture().ResourceId(), b.first);
            b.form->MouseMove(ui::MouseButton::None, x, y);
            EXPECT_EQ(b.button->GetPicture().ResourceId(), b.first + kButtonHover);
            b.form->MouseDown(ui::MouseButton::Left, x, y);
            EXPECT_EQ(b.button->GetPicture().ResourceId(), b.first + kButtonPressed);
            b.form->MouseUp(ui::MouseButton::Left, x, y);
            EXPECT_EQ(b.button->GetPicture().ResourceId(), b.first + kButtonHover);
            EXPECT_EQ(clicks, 1);
            b.form->MouseMove(ui::MouseButton::None, 2, 2);
            EXPECT_EQ(b.button->GetPicture().ResourceId(), b.first);
            EXPECT_FALSE(view.PixmapOf(b.button->GetPicture()).isNull());
        }
    }
}

} // namespace
} // namespace qfpy::table
