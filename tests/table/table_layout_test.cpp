// The table's geometry at both scales, its reset, and the main window's resize handling.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "table_fixture.h"

namespace qfpy::table {
namespace {

using testing::kSmallScale;
using testing::TableFixture;

struct Placed {
    const char* name;
    int index;
    ui::Rect full;
    ui::Rect small;
};

ui::Rect RectOf(const ui::Control& c)
{
    return {c.Left(), c.Top(), c.Width(), c.Height()};
}

std::string Text(const ui::Rect& r)
{
    std::ostringstream out;
    out << "(" << r.left << ", " << r.top << ") " << r.width << " x " << r.height;
    return out.str();
}

TEST(TableLayout, ElementsStandAtTheirDesignSpotsAtBothScales)
{
    // Small-screen values are the design values times 0.78125, rounded; the exceptions are
    // noted.
    const Placed cases[] = {
        {"Tou", 0, {10, 668, 85, 90}, {8, 522, 66, 70}},
        {"Tou", 2, {350, 15, 70, 62}, {273, 12, 55, 48}},
        {"Nid", 3, {852, 15, 125, 18}, {666, 12, 98, 14}},
        {"Level", 0, {181, 744, 125, 18}, {141, 581, 98, 14}},
        {"AnNiu", 0, {573, 730, 50, 30}, {448, 570, 39, 23}},
        {"AnNiu", 4, {858, 699, 60, 30}, {670, 546, 47, 23}},
        {"AnNiu", 5, {648, 731, 60, 30}, {506, 571, 47, 23}},
        {"OK", 3, {900, 280, 57, 29}, {703, 219, 45, 23}},
        {"first", 2, {460, 88, 57, 29}, {359, 69, 45, 23}},
        {"imgword2", -1, {640, 675, 57, 13}, {500, 527, 45, 10}},
        // The top player's bubble hangs at 0.8 of the avatar's scaled size.
        {"Speak", 2, {406, 65, 131, 102}, {317, 50, 102, 80}},
        {"Speak", 3, {893, 280, 131, 102}, {698, 219, 102, 80}}, // kept inside the table
        // Ticker lines: the second directly below the first, each a row of its font tall (not
        // scaled), both above the chat input.
        {"Sysmsg", 0, {312, 696, 281, 16}, {244, 541, 220, 14}},
        {"Sysmsg", 1, {312, 712, 281, 16}, {244, 555, 220, 14}},
        // Small screens: a shorter chat switch, from 685.
        {"Lbchat", -1, {594, 695, 25, 33}, {464, 535, 20, 16}},
        {"Chat", -1, {312, 732, 250, 33}, {244, 572, 195, 26}},
        // Two pixels inside the frame at both scales.
        {"WebBrowser1", -1, {938, 682, 82, 80}, {733, 533, 64, 63}},
        // Parked below the visible table; the digits 48 right and 5 down, scaled.
        {"Time_Img", -1, {920, 778, 81, 38}, {719, 608, 63, 30}},
        {"Number", -1, {968, 783, 24, 24}, {757, 612, 19, 19}},
        // Hint and pass each 1.3 widths left of the previous; the small buttons continue the row.
        {"Operation", 0, {556, 470, 60, 40}, {434, 367, 47, 31}},
        {"Operation", 1, {478, 470, 60, 40}, {373, 367, 47, 31}},
        {"Operation", 2, {400, 470, 60, 40}, {313, 367, 47, 31}},
        {"Operation", 3, {319, 470, 62, 25}, {250, 367, 48, 20}},
        {"tanOperation", 1, {544, 470, 66, 38}, {425, 367, 52, 30}},
        // Fans: squeezed to 150 pixels on small screens.
        {"shanImage", 1, {400, 90, 200, 200}, {313, 70, 150, 150}},
        // Bottom cards: the size of the back picture of the scale.
        {"imgDiPai", 0, {420, 320, 78, 103}, {328, 250, 61, 81}},
        {"imgDiPai", 7, {560, 320, 78, 103}, {438, 250, 61, 81}},
        {"cardImage0", 32, {0, 565, 90, 120}, {0, 441, 70, 94}},
        {"cardImage3", 0, {0, 0, 80, 108}, {0, 0, 63, 84}},
        {"imgFaPai", -1, {457, 280, 90, 120}, {357, 219, 70, 94}},
        {"imgCardMove", 10, {457, 280, 80, 108}, {357, 219, 63, 84}},
        {"bombPlayer", -1, {400, 180, 225, 225}, {313, 141, 176, 176}},
        // Score labels: left one 3 further right on small screens; the right one at a fixed
        // 732 at full scale and 15 left of its scaled spot on small screens.
        {"Lab_Score", 0, {634, 482, 60, 20}, {495, 377, 47, 16}},
        {"Lab_Score", 1, {216, 354, 60, 20}, {172, 277, 47, 16}},
        {"Lab_Score", 2, {478, 206, 60, 20}, {373, 161, 47, 16}},
        {"Lab_Score", 3, {732, 354, 60, 20}, {557, 277, 47, 16}},
    };
    for (const double scale : {1.0, kSmallScale}) {
        TableFixture f(scale);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.index) + ") at " + std::to_string(scale));
            const ui::Control* control = f.main.form.Find(c.name, c.index);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(Text(RectOf(*control)), Text(scale == 1.0 ? c.full : c.small));
        }
    }
}

TEST(TableLayout, AnchorsRestLineAndFanSizesAtBothScales)
{
    struct Anchors {
        std::int16_t x, y, secondX, secondY;
    };
    const struct {
        double scale;
        std::int16_t restingTop;
        Anchors positions[4];
    } cases[] = {
        {1.0, 565, {{500, 430, 0, 0}, {170, 300, 100, 280}, {300, 195, 600, 280}, {550, 300, 250, 280}}},
        // 565 x 0.78125 = 441.4 truncated; the anchors rounded to the nearest pixel.
        {kSmallScale, 441, {{391, 336, 0, 0}, {133, 234, 78, 219}, {234, 152, 469, 219}, {430, 234, 195, 219}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        TableFixture f(c.scale);
        EXPECT_EQ(f.layout.places.RestingTop, c.restingTop);
        for (int p = 0; p < 4; ++p) {
            const auto& got = f.layout.places.positions[static_cast<std::size_t>(p)];
            EXPECT_EQ(got.anchorX, c.positions[p].x) << p;
            EXPECT_EQ(got.anchorY, c.positions[p].y) << p;
            EXPECT_EQ(got.secondX, c.positions[p].secondX) << p;
            EXPECT_EQ(got.secondY, c.positions[p].secondY) << p;
        }
        // Pixels of the pictures, the same tables at both scales.
        EXPECT_EQ(f.layout.places.FanSizes[0][0], (ImageSize{108, 200}));
        EXPECT_EQ(f.layout.places.FanSizes[1][3], (ImageSize{220, 175}));
        EXPECT_EQ(f.layout.places.FanSizes[2][0], (ImageSize{216, 200}));
    }
}

TEST(TableLayout, PicturesFontsAndFlagsOfTheScale)
{
    TableFixture full(1.0);
    TableFixture small(kSmallScale);
    // Bar buttons skip the continue pair: settings (3) shows pair 4.
    EXPECT_EQ(full.main.AnNiu[2]->GetPicture().ResourceId(), 154);
    EXPECT_EQ(full.main.AnNiu[3]->GetPicture().ResourceId(), 158);
    EXPECT_EQ(small.main.AnNiu[0]->GetPicture().ResourceId(), 150);
    EXPECT_EQ(small.main.AnNiu[8]->GetPicture().ResourceId(), 299);
    // Play buttons: play, hint, pass normal, then sort, last round, reselect normal.
    EXPECT_EQ(full.main.Operation[1]->GetPicture().ResourceId(), 181);
    EXPECT_EQ(full.main.Operation[5]->GetPicture().ResourceId(), 191);
    EXPECT_EQ(full.main.imgDiPai[3]->GetPicture().ResourceId(), 18);
    EXPECT_EQ(small.main.imgDiPai[3]->GetPicture().ResourceId(), 520);
    for (int b = 0; b < forms::kBarButtons; ++b) {
        EXPECT_EQ(full.main.AnNiuPressed[b], b == forms::kBarStart) << b;
        EXPECT_FALSE(full.main.AnNiuHover[b]) << b;
    }
    EXPECT_EQ(small.main.Cash[1]->FontSize(), 8);
    EXPECT_EQ(small.main.Lab_Score[0]->FontSize(), 10);
    EXPECT_EQ(small.main.Lab_Score[3]->FontSize(), 8);
    EXPECT_EQ(small.main.Number.FontSize(), 10);
    EXPECT_EQ(full.main.Cash[1]->FontSize(), small.main.Nid[1]->FontSize());
    EXPECT_FALSE(full.main.imgFaPai.Stretch());
    EXPECT_TRUE(small.main.imgFaPai.Stretch());
    EXPECT_FALSE(full.main.imgBeishu.Visible());
    EXPECT_FALSE(full.main.lblBeishu.Visible());
}

TEST(TableLayout, AMissingPictureLeavesTheControlsPictureAndLayoutGoesOn)
{
    // No pictures for the settings button pair or the bottom-card back.
    TableFixture f(1.0, {158, 18});
    EXPECT_TRUE(f.main.AnNiu[3]->GetPicture().IsNone());
    EXPECT_TRUE(f.main.imgDiPai[0]->GetPicture().IsNone());
    EXPECT_EQ(f.main.AnNiu[4]->GetPicture().ResourceId(), 160);
    EXPECT_EQ(RectOf(*f.main.imgDiPai[7]), (ui::Rect{560, 320, 78, 103}));

    f.main.imgDiPai[0]->SetPicture(ui::Picture::FromResource(520));
    f.layout.ResetTable();
    EXPECT_EQ(f.main.imgDiPai[0]->GetPicture().ResourceId(), 520);
}

// Everything a view could show of the main and records windows, as text.
std::string Snapshot(const TableFixture& f)
{
    std::ostringstream out;
    for (const ui::Form* form : {&f.main.form, &f.hero.form}) {
        for (const auto& c : form->Controls()) {
            out << c->Name() << "(" << c->Index() << ") " << Text(RectOf(*c)) << " v" << c->Visible() << " e"
                << c->Enabled() << " pic" << c->GetPicture().ResourceId();
            if (const auto* image = dynamic_cast<const ui::ImageControl*>(c.get()))
                out << " s" << image->Stretch();
            if (const auto* label = dynamic_cast<const ui::Label*>(c.get()))
                out << " '" << label->Caption() << "' " << label->FontSize();
            out << "\n";
        }
        for (const ui::Control* c : form->Children(&f.main.Pic1))
            out << c->Name() << c->Index() << " ";
    }
    const auto& places = f.layout.places;
    out << places.RestingTop;
    for (const auto& p : places.positions)
        out << " " << p.anchorX << "," << p.anchorY << "," << p.secondX << "," << p.secondY;
    return out.str();
}

// Reports only the lines that differ.
void ExpectSameLines(const std::string& got, const std::string& want)
{
    std::istringstream a(got);
    std::istringstream b(want);
    std::string lineA;
    std::string lineB;
    int differences = 0;
    while (std::getline(a, lineA) && std::getline(b, lineB))
        if (lineA != lineB && ++differences <= 5)
            ADD_FAILURE() << "got:  " << lineA << "\nwant: " << lineB;
    EXPECT_EQ(got.size(), want.size());
}

// A table in the middle of a hand: cards, bubbles, buttons, clock, scores and marks showing.
void MidHand(TableFixture& f)
{
    auto& m = f.main;
    // Card places are the hand's business; the reset restores only the own cards' size.
    for (auto& cards : m.cardImage)
        for (ui::ImageControl* c : cards)
            c->SetVisible(true);
    for (ui::ImageControl* c : m.cardImage[0])
        c->SetWidth(11);
    m.cardImage[0][4]->SetEnabled(false);
    for (auto* group :
        {&m.Speak, &m.Operation, &m.btnJiaofen, &m.tanOperation, &m.first, &m.shanImage, &m.imgDiPai, &m.imgCardMove})
        for (ui::ImageControl* c : *group)
            c->SetVisible(true);
    m.shanImage[2]->SetStretch(true);
    m.imgDiPai[1]->SetPicture(ui::Picture::FromResource(62));
    m.imgDiPai[2]->Move(1, 2, 3, 4);
    for (ui::Label* score : m.Lab_Score) {
        score->SetVisible(true);
        score->SetCaption("30");
        score->Move(5, 5);
    }
    for (ui::Control* c : std::initializer_list<ui::Control*>{&m.Time_Img, &m.Number, &m.imgDizhu, &m.imgFaPai})
        c->SetVisible(true);
    m.bombPlayer.Move(0, 0, 10, 10);
    f.hero.sunScore[1]->SetCaption("120");
    f.layout.places.positions[1].anchorX = 999;
    f.layout.places.RestingTop = 1;
}

TEST(TableLayout, ResetTableTwiceLeavesWhatOnceLeaves)
{
    for (const double scale : {1.0, kSmallScale}) {
        SCOPED_TRACE(scale);
        TableFixture f(scale);
        MidHand(f);
        f.layout.ResetTable();
        const std::string once = Snapshot(f);
        f.layout.ResetTable();
        ExpectSameLines(Snapshot(f), once);

        // And what once leaves is the between-hands table of a fresh layout.
        TableFixture fresh(scale);
        ExpectSameLines(once, Snapshot(fresh));
    }
}

TEST(TableLayout, AfterResetNoPerHandElementShows)
{
    TableFixture f(1.0);
    MidHand(f);
    f.layout.ResetTable();
    auto& m = f.main;
    std::vector<const ui::Control*> hidden{&m.Time_Img, &m.Number, &m.imgDizhu, &m.imgFaPai};
    for (const auto* group : {&m.cardImage[0], &m.cardImage[1], &m.cardImage[2], &m.cardImage[3], &m.Speak,
             &m.Operation, &m.btnJiaofen, &m.tanOperation, &m.first, &m.shanImage, &m.imgDiPai, &m.imgCardMove})
        hidden.insert(hidden.end(), group->begin(), group->end());
    for (const ui::Label* score : m.Lab_Score)
        hidden.push_back(score);
    for (const ui::Control* c : hidden)
        EXPECT_FALSE(c->Visible()) << c->Name() << "(" << c->Index() << ")";
    for (const ui::ImageControl* card : m.cardImage[0])
        EXPECT_TRUE(card->Enabled());
    for (const ui::ImageControl* back : m.imgDiPai)
        EXPECT_EQ(back->GetPicture().ResourceId(), 18);
    for (const ui::Label* score : m.Lab_Score)
        EXPECT_EQ(score->Caption(), "0");
    // Before any hand is settled the records panel's totals are cleared.
    EXPECT_EQ(f.hero.sunScore[1]->Caption(), "");
    // The table's neighbours were asked for their part, bubbles first.
    EXPECT_EQ(f.neighbours.calls,
        (std::vector<std::string>{"close bubbles", "hide phrases", "clear hand flow", "clear reconnect"}));
    // Untouched: the panels and the ready marks belong to the session.
    EXPECT_TRUE(m.Tou[1]->Visible());
}

TEST(TableLayout, ResetKeepsTheRecordsTotalsOnceAHandIsSettled)
{
    TableFixture f(1.0);
    f.hero.sunScore[2]->SetCaption("-60");
    f.main.OK[2]->SetVisible(true);
    f.state.HandNumber = 1;
    f.layout.ResetTable();
    EXPECT_EQ(f.hero.sunScore[2]->Caption(), "-60");
    EXPECT_TRUE(f.main.OK[2]->Visible());
}

TEST(TableLayout, ResizeBringsTheTableForwardAndEndsTheHideMode)
{
    TableFixture f(1.0);
    f.state.QuickTimeout = true;
    f.state.HiddenMode = true;
    f.state.HiddenByHideKey = true;
    f.state.clock.PlayCountdownLength = 0;
    f.state.MissedTurns = 2;
    f.main.bombPlayer.SetVisible(true);
    f.main.form.UserResized(1024, 768);
    EXPECT_FALSE(f.state.QuickTimeout);
    EXPECT_FALSE(f.state.HiddenMode);
    EXPECT_FALSE(f.state.HiddenByHideKey);
    EXPECT_EQ(f.state.clock.PlayCountdownLength, 15);
    EXPECT_EQ(f.state.MissedTurns, 0);
    EXPECT_FALSE(f.main.form.Topmost());
    EXPECT_TRUE(f.main.bombPlayer.Visible());
    EXPECT_EQ(f.neighbours.calls, (std::vector<std::string>{"minimize hall", "settle bubbles"}));

    // Without the hide mode the countdown length is left as the login answer set it.
    f.neighbours.calls.clear();
    f.state.clock.PlayCountdownLength = 20;
    f.main.form.UserResized(1024, 768);
    EXPECT_EQ(f.state.clock.PlayCountdownLength, 20);

    f.neighbours.calls.clear();
    f.main.form.UserMinimized();
    EXPECT_FALSE(f.main.bombPlayer.Visible());
    EXPECT_EQ(f.neighbours.calls, (std::vector<std::string>{"hide bubbles", "stop sound"}));
}

} // namespace
} // namespace qfpy::table
