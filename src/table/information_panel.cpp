/*
 * Places and fills the player information panel. InformationPanelSpot turns the main window's and
 * the table surface's pixel positions into a screen spot for one position. InformationPanel::Show
 * writes that position's profile into the panel's rows and shows it. Show reads the profiles and
 * the UI scale from the shared table state on each call, so nothing needs setting up beyond
 * construction.
 */
#include "table/information_panel.h"

#include <array>
#include <cmath>
#include <string>

namespace qfpy::table {

namespace {

// The panel is placed in twips, 15 to the pixel.
constexpr double kTwipsPerPixel = 15.0;
// Below the top avatars, a third of the window per position; the own panel lower down.
constexpr double kTopRowFraction = 0.11;
constexpr double kOwnRowFraction = 0.42;
constexpr double kOwnRowFractionSmall = 0.3;
constexpr int kPositionsAcross = 3;

constexpr const char* kMale = "男";
constexpr const char* kFemale = "女";

int Pixels(double twips)
{
    // Rounds to the nearest pixel: 3000 twips give 200 and 22 twips give 1.
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

} // namespace

PanelSpot InformationPanelSpot(const forms::MainForm& table, int position, double uiScale)
{
    // Everything is summed in twips and converted back only at the end, so each coordinate is
    // rounded once.
    const double left = table.form.Left() * kTwipsPerPixel;
    const double top = table.form.Top() * kTwipsPerPixel;
    const double width = table.form.Width() * kTwipsPerPixel;
    const double height = table.form.Height() * kTwipsPerPixel;
    const double surfaceLeft = table.Pic1.Left() * kTwipsPerPixel;
    const double surfaceTop = table.Pic1.Top() * kTwipsPerPixel;
    if (position == 0) {
        // In a window 600 pixels high (9000 twips) at full scale, the own panel drops 0.42 × 9000
        // = 3780 twips, which is 252 pixels, below the surface's top.
        const double fraction = uiScale < 1.0 ? kOwnRowFractionSmall : kOwnRowFraction;
        return {Pixels(left + surfaceLeft), Pixels(top + surfaceTop + fraction * height)};
    }
    // Whole twips of the share, as the window's width in twips is whole.
    const auto across = static_cast<long long>(std::lround((position - 1) * width)) / kPositionsAcross;
    return {
        Pixels(left + surfaceLeft + static_cast<double>(across)), Pixels(top + surfaceTop + kTopRowFraction * height)};
}

InformationPanel::InformationPanel(
    const state::TableState& state, const forms::MainForm& main, forms::InformationForm& panel)
    : m_state(state)
    , m_main(main)
    , m_panel(panel)
{
}

void InformationPanel::Show(int position)
{
    // A panel that is already shown keeps its spot and rows, so hovering over another avatar does
    // not overwrite it.
    if (position < 0 || position >= forms::kPositions || m_panel.form.Visible())
        return;
    const state::PlayerProfile& profile = m_state.Profiles[static_cast<std::size_t>(position)];
    if (profile.nickname.empty())
        return;
    const PanelSpot spot = InformationPanelSpot(m_main, position, m_state.UiScale);
    m_panel.form.Move(spot.left, spot.top);
    // The order must follow the panel's Inf rows: nickname, sex, location, score, credit, logins,
    // disconnects, wins, losses. Any non-zero sex shows kMale.
    const std::array<std::string, forms::InformationForm::kRows> values{
        profile.nickname,
        profile.sex != 0 ? kMale : kFemale,
        profile.location,
        forms::NumberText(profile.score),
        forms::NumberText(profile.credit),
        std::to_string(profile.logins),
        std::to_string(profile.disconnects),
        std::to_string(profile.wins),
        std::to_string(profile.losses),
    };
    for (std::size_t row = 0; row < values.size(); ++row)
        m_panel.Inf[row]->SetCaption(values[row]);
    // The panel is shown only after it is moved and filled, so it never appears at its old spot
    // with old values.
    m_panel.form.Show();
}

void InformationPanel::Hide()
{
    m_panel.form.Hide();
}

} // namespace qfpy::table
