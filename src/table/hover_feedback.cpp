/*
 * Wires mouse-move handlers on the main form's buttons, avatars and surrounding surfaces in the
 * constructor, and lighting and unlighting then happen only through those callbacks. Entering a
 * button lights it once, setting its flag and keeping its hover and normal picture ids in a Lit;
 * moving over a surface calls Restore, which puts the normal picture back only if the button still
 * shows the hover picture. The bid buttons share one flag and one kept id, so at most one of them
 * is lit. Avatar moves show the information panel, and the table and bar surfaces hide it.
 */
#include "table/hover_feedback.h"

#include <cstddef>

namespace qfpy::table {

namespace {

// Bar buttons 0..2 use picture pairs 0..2; pair 3 is the continue button, which takes the
// place of start, so buttons 3..8 use pairs 4..9. Each pair is (normal, hover).
constexpr int kFirstButtonAfterContinue = 3;
// The hover entry of pair k is 2k + 1, so 5 is the hover entry of pair 2 and 7 that of pair 3.
constexpr int kStartHover = 5;
constexpr int kContinueHover = 7;
// Play buttons 0..2 have three pictures each (normal, hover, disabled), 3..5 two.
constexpr int kLargePlayButtons = 3;
// Show-hand choice: show, then pass.
constexpr std::array<int, 2> kShowChoiceNormal{218, 184};
constexpr std::array<int, 2> kShowChoiceHover{219, 185};
// Phrase tabs: list 1 and list 2.
constexpr std::array<int, 2> kPhraseTabNormal{516, 517};
constexpr std::array<int, 2> kPhraseTabHover{518, 519};

// An index outside the table gives 0 instead of reading past it.
template <std::size_t N> int Entry(const std::array<int, N>& table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return 0;
    return table[static_cast<std::size_t>(index)];
}

} // namespace

HoverFeedback::HoverFeedback(const state::TableState& state, forms::MainForm& main,
    const platform::ResourceStore& resources, const ImageTables& tables, InformationPanel& panel)
    : m_state(state)
    , m_main(main)
    , m_resources(resources)
    , m_tables(tables)
    , m_panel(panel)
{
    auto& m = m_main;
    // Each lambda captures its button number by value, so every button reports its own number.
    for (int b = 0; b < forms::kBarButtons; ++b)
        m.AnNiu[static_cast<std::size_t>(b)]->onMouseMove = [this, b](const ui::MouseEvent&) { BarEnter(b); };
    for (std::size_t n = 0; n < m.Operation.size(); ++n)
        m.Operation[n]->onMouseMove = [this, n](const ui::MouseEvent&) { PlayEnter(static_cast<int>(n)); };
    for (std::size_t k = 0; k < m.btnJiaofen.size(); ++k)
        m.btnJiaofen[k]->onMouseMove = [this, k](const ui::MouseEvent&) { BidEnter(static_cast<int>(k)); };
    for (std::size_t i = 0; i < m.tanOperation.size(); ++i)
        m.tanOperation[i]->onMouseMove = [this, i](const ui::MouseEvent&) {
            Enter(*m_main.tanOperation[i], m_showChoiceHover[i], m_showChoice[i], kShowChoiceHover[i],
                kShowChoiceNormal[i]);
        };
    ui::ImageControl* tabs[] = {&m.imgword1, &m.imgword2};
    for (std::size_t i = 0; i < 2; ++i)
        tabs[i]->onMouseMove = [this, tab = tabs[i], i](const ui::MouseEvent&) {
            Enter(*tab, m_phraseTabHover[i], m_phraseTab[i], kPhraseTabHover[i], kPhraseTabNormal[i]);
        };
    for (int p = 0; p < forms::kPositions; ++p)
        m.Tou[static_cast<std::size_t>(p)]->onMouseMove = [this, p](const ui::MouseEvent&) { m_panel.Show(p); };

    m.Pic1.onMouseMove = [this](const ui::MouseEvent&) { OverTable(); };
    m.imgDilan.onMouseMove = [this](const ui::MouseEvent&) { OverBottomBar(); };
    m.imgDinglan.onMouseMove = [this](const ui::MouseEvent&) { OverTopBar(); };
    m.imgLocation.onMouseMove = [this](const ui::MouseEvent&) { OverTabStrip(); };
}

// The flag makes repeated moves inside a lit button do nothing, so the hover picture loads once
// per entry.
void HoverFeedback::Enter(ui::ImageControl& button, bool& flag, Lit& lit, int hover, int normal)
{
    if (flag)
        return;
    flag = true;
    lit = {hover, normal};
    LoadGifInto(m_resources, button, hover);
}

void HoverFeedback::Restore(ui::ImageControl& button, bool& flag, Lit& lit)
{
    if (!flag)
        return;
    flag = false;
    // A picture loaded since the button lit up (the chat button's blink, the continue button
    // after its click) is the button's own and stays.
    if (button.GetPicture().ResourceId() == lit.hover)
        LoadGifInto(m_resources, button, lit.normal);
}

void HoverFeedback::BarEnter(int button)
{
    const auto b = static_cast<std::size_t>(button);
    // Button 1 gets hover 3 and normal 2; button 4 skips pair 3 and gets hover 2 x 4 + 2 + 1 = 11
    // and normal 10, from pair 5.
    int hover = (button < kFirstButtonAfterContinue ? 2 * button : 2 * button + 2) + 1;
    if (button == forms::kBarStart)
        hover = m_state.HandNumber < 1 && !m_main.StartButtonClicked ? kStartHover : kContinueHover;
    Enter(*m_main.AnNiu[b], m_main.AnNiuHover[b], m_bar[b], Entry(m_tables.BarButtonRes, hover),
        Entry(m_tables.BarButtonRes, hover - 1));
}

void HoverFeedback::PlayEnter(int button)
{
    const auto n = static_cast<std::size_t>(button);
    // Button 1 gets normal 3 and hover 4; button 4, past the three-picture buttons, gets normal 2
    // x 4 + 3 = 11 and hover 12.
    const int normal = button < kLargePlayButtons ? 3 * button : 2 * button + 3;
    Enter(*m_main.Operation[n], m_playHover[n], m_play[n], Entry(m_tables.PlayButtonRes, normal + 1),
        Entry(m_tables.PlayButtonRes, normal));
}

void HoverFeedback::BidEnter(int button)
{
    // While one bid button is lit, entering another does nothing until the mouse crosses the table
    // surface.
    if (!m_noBidHovered)
        return;
    const auto k = static_cast<std::size_t>(button);
    const int choice = m_state.BidButtonValue[k];
    m_noBidHovered = false;
    m_bidButton = button;
    // The picture follows the choice armed on the button: choice 2 gives entry 5.
    m_bidHoverId = Entry(m_tables.BidButtonRes, 2 * choice + 1);
    LoadGifInto(m_resources, *m_main.btnJiaofen[k], m_bidHoverId);
}

void HoverFeedback::RestoreBarAndPlayButtons()
{
    for (std::size_t b = 0; b < m_bar.size(); ++b)
        Restore(*m_main.AnNiu[b], m_main.AnNiuHover[b], m_bar[b]);
    for (std::size_t n = 0; n < m_play.size(); ++n)
        Restore(*m_main.Operation[n], m_playHover[n], m_play[n]);
}

void HoverFeedback::OverTable()
{
    RestoreBarAndPlayButtons();
    if (!m_noBidHovered) {
        ui::ImageControl& button = *m_main.btnJiaofen[static_cast<std::size_t>(m_bidButton)];
        // The normal picture is the one before the hover picture; a button armed with another
        // choice since keeps the picture it was given.
        if (button.GetPicture().ResourceId() == m_bidHoverId)
            LoadGifInto(m_resources, button, m_bidHoverId - 1);
        m_noBidHovered = true;
    }
    for (std::size_t i = 0; i < m_showChoice.size(); ++i)
        Restore(*m_main.tanOperation[i], m_showChoiceHover[i], m_showChoice[i]);
    m_panel.Hide();
}

void HoverFeedback::OverBottomBar()
{
    RestoreBarAndPlayButtons();
    m_panel.Hide();
}

// The top bar only hides the panel; lit buttons stay lit.
void HoverFeedback::OverTopBar()
{
    m_panel.Hide();
}

// The phrase tabs are put back only here, not by the table surface or the bars.
void HoverFeedback::OverTabStrip()
{
    ui::ImageControl* tabs[] = {&m_main.imgword1, &m_main.imgword2};
    for (std::size_t i = 0; i < m_phraseTab.size(); ++i)
        Restore(*tabs[i], m_phraseTabHover[i], m_phraseTab[i]);
}

} // namespace qfpy::table
