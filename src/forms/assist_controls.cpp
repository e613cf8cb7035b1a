/*
 * Creates the assist controls as hidden children of the main form's Pic1 and places them in design
 * units of the full-size table, scaled by LayOut. The constructor only creates and styles them.
 * Until LayOut runs, they keep whatever place and size Add gave them.
 */
#include "forms/assist_controls.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace qfpy::forms {

namespace {

// Right of the local hand, above the location strip; the badge over the own avatar's corner.
constexpr int kButtonTop = 486;
constexpr int kTuoGuanLeft = 880;
constexpr int kJiPaiQiLeft = 950;
constexpr int kButtonWidth = 62;
constexpr int kButtonHeight = 25;
constexpr int kBadgeLeft = 12;
constexpr int kBadgeTop = 632;
constexpr int kBadgeWidth = 80;
constexpr int kBadgeHeight = 30;
// The panel: a title line and three bands of five columns, each a rank over its count.
constexpr int kPanelLeft = 872;
constexpr int kPanelTop = 516;
constexpr int kPanelWidth = 146;
constexpr int kTitleHeight = 18;
constexpr int kCellWidth = 28;
constexpr int kCellHeight = 15;
constexpr int kColumnsPerBand = 5;
// Fifteen columns in bands of five make three bands.
constexpr int kBands = kCounterColumns / kColumnsPerBand;
constexpr int kPanelInset = 3;
// Each band holds a rank row and a count row: 18 + 3 × 2 × 15 + 2 × 3 = 114 design units.
constexpr int kPanelHeight = kTitleHeight + kBands * 2 * kCellHeight + 2 * kPanelInset;
constexpr ui::Colour kPanelFace = 0x2A3A1C; // 0x00BBGGRR: a dark felt green
constexpr ui::Colour kTitleColour = 0x9AE2FF;
constexpr ui::Colour kRankColour = 0xFFFFFF;
constexpr ui::Colour kCountColour = 0x66E0FF;

// Indexed by column, so entry i captions JiPaiRank[i] above JiPaiCount[i]; the array bound ties
// its length to kCounterColumns.
const char* const kRankNames[kCounterColumns]
    = {"3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A", "2", "小", "大"};

// Adds a control of type T to the form inside the container and hides it before returning the
// reference the struct keeps.
template <class T> T& Hidden(ui::Form& form, const std::string& name, ui::Control* container)
{
    T& c = form.Add<T>(name, container);
    c.SetVisible(false);
    return c;
}

std::vector<ui::Label*> HiddenLabels(ui::Form& form, const std::string& name, ui::Control* container)
{
    auto labels = form.AddArray<ui::Label>(name, kCounterColumns, container);
    for (ui::Label* l : labels)
        l->SetVisible(false);
    return labels;
}

} // namespace

AssistControls::AssistControls(MainForm& main)
    : TuoGuan(Hidden<ui::ImageControl>(main.form, "TuoGuan", &main.Pic1))
    , TuoGuanBadge(Hidden<ui::ImageControl>(main.form, "TuoGuanBadge", &main.Pic1))
    , JiPaiQi(Hidden<ui::ImageControl>(main.form, "JiPaiQi", &main.Pic1))
    , JiPaiPanel(Hidden<ui::Label>(main.form, "JiPaiPanel", &main.Pic1))
    , JiPaiRank(HiddenLabels(main.form, "JiPaiRank", &main.Pic1))
    , JiPaiCount(HiddenLabels(main.form, "JiPaiCount", &main.Pic1))
    , JiPaiNote(Hidden<ui::Label>(main.form, "JiPaiNote", &main.Pic1))
{
    // Made opaque so its back colour is drawn as the panel face.
    JiPaiPanel.SetTransparent(false);
    JiPaiPanel.SetBackColour(kPanelFace);
    JiPaiPanel.SetForeColour(kTitleColour);
    JiPaiPanel.SetCaption("记牌器");
    JiPaiPanel.SetAlign(ui::Alignment::Center);
    JiPaiPanel.SetBold(true);
    for (int i = 0; i < kCounterColumns; ++i) {
        ui::Label& rank = *JiPaiRank[static_cast<std::size_t>(i)];
        rank.SetCaption(kRankNames[i]);
        rank.SetForeColour(kRankColour);
        rank.SetAlign(ui::Alignment::Center);
        ui::Label& count = *JiPaiCount[static_cast<std::size_t>(i)];
        count.SetForeColour(kCountColour);
        count.SetAlign(ui::Alignment::Center);
        count.SetBold(true);
    }
    JiPaiNote.SetForeColour(kCountColour);
    JiPaiNote.SetCaption("断线期间的出牌可能漏记，本局不再计数");
}

void AssistControls::LayOut(double scale)
{
    // Each coordinate is rounded once, after the design-unit sum, so at scale 0.8 the first cell's
    // left of 875 becomes exactly 700, not a sum of separately rounded parts.
    const auto s = [scale](int units) { return static_cast<int>(std::lround(units * scale)); };
    const int font = scale < 1.0 ? 8 : 9;
    TuoGuan.Move(s(kTuoGuanLeft), s(kButtonTop), s(kButtonWidth), s(kButtonHeight));
    TuoGuan.SetStretch(true);
    JiPaiQi.Move(s(kJiPaiQiLeft), s(kButtonTop), s(kButtonWidth), s(kButtonHeight));
    JiPaiQi.SetStretch(true);
    TuoGuanBadge.Move(s(kBadgeLeft), s(kBadgeTop), s(kBadgeWidth), s(kBadgeHeight));
    TuoGuanBadge.SetStretch(true);
    JiPaiPanel.Move(s(kPanelLeft), s(kPanelTop), s(kPanelWidth), s(kPanelHeight));
    JiPaiPanel.SetFontSize(font);
    // Centres the five columns in the panel: 872 + (146 − 5 × 28) / 2 = 875.
    const int left = kPanelLeft + (kPanelWidth - kColumnsPerBand * kCellWidth) / 2;
    for (int i = 0; i < kCounterColumns; ++i) {
        const int band = i / kColumnsPerBand;
        const int column = i % kColumnsPerBand;
        // Column i sits in band i / 5 at column i % 5. For i = 7 that is band 1, column 2: the
        // rank row is at top 516 + 3 + 18 + 30 = 567 and left 875 + 56 = 931, and the count row is
        // one cell lower at 582.
        const int top = kPanelTop + kPanelInset + kTitleHeight + band * 2 * kCellHeight;
        ui::Label& rank = *JiPaiRank[static_cast<std::size_t>(i)];
        rank.Move(s(left + column * kCellWidth), s(top), s(kCellWidth), s(kCellHeight));
        rank.SetFontSize(font);
        ui::Label& count = *JiPaiCount[static_cast<std::size_t>(i)];
        count.Move(s(left + column * kCellWidth), s(top + kCellHeight), s(kCellWidth), s(kCellHeight));
        count.SetFontSize(font);
    }
    // The note covers the area below the title: left 875, top 537, height 114 − 18 − 6 = 90. That
    // is the same area as the three bands, so it takes the place of the count cells.
    JiPaiNote.Move(s(kPanelLeft + kPanelInset), s(kPanelTop + kTitleHeight + kPanelInset),
        s(kPanelWidth - 2 * kPanelInset), s(kPanelHeight - kTitleHeight - 2 * kPanelInset));
    JiPaiNote.SetFontSize(font);
}

} // namespace qfpy::forms
