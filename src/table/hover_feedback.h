#pragma once

// Image buttons that answer the mouse: entering a button shows its hover picture; leaving it is
// noticed only when the mouse moves over a surrounding area (the table surface, a bar, the
// phrase tab strip), which puts the normal pictures back. The avatars open the player
// information panel the same way, and the surfaces close it.

#include <array>

#include "forms/main_form.h"
#include "platform/platform.h"
#include "state/table_state.h"
#include "table/image_tables.h"
#include "table/information_panel.h"

namespace qfpy::table {

class HoverFeedback {
public:
    // `tables` must stay the picture tables of the running scale (they are read at each move).
    HoverFeedback(const state::TableState& state, forms::MainForm& main, const platform::ResourceStore& resources,
        const ImageTables& tables, InformationPanel& panel);
    HoverFeedback(const HoverFeedback&) = delete;
    HoverFeedback& operator=(const HoverFeedback&) = delete;

    // True while no bid button shows its hover picture.
    bool NoBidButtonHovered() const { return m_noBidHovered; }

private:
    // The hover picture a lit button got and the normal picture it stands in for.
    struct Lit {
        int hover = 0;
        int normal = 0;
    };

    void Enter(ui::ImageControl& button, bool& flag, Lit& lit, int hover, int normal);
    void Restore(ui::ImageControl& button, bool& flag, Lit& lit);
    void BarEnter(int button);
    void PlayEnter(int button);
    void BidEnter(int button);
    // What the mouse over each surrounding area puts back.
    void OverTable();
    void OverBottomBar();
    void OverTopBar();
    void OverTabStrip();
    void RestoreBarAndPlayButtons();

    const state::TableState& m_state;
    forms::MainForm& m_main;
    const platform::ResourceStore& m_resources;
    const ImageTables& m_tables;
    InformationPanel& m_panel;

    // Hover flags (the bar's are MainForm::AnNiuHover) and what each lit button shows.
    std::array<Lit, forms::kBarButtons> m_bar{};
    std::array<bool, 6> m_playHover{};
    std::array<Lit, 6> m_play{};
    std::array<bool, 2> m_showChoiceHover{};
    std::array<Lit, 2> m_showChoice{};
    std::array<bool, 2> m_phraseTabHover{};
    std::array<Lit, 2> m_phraseTab{};
    bool m_noBidHovered = true;
    int m_bidButton = 0;
    int m_bidHoverId = 0;
};

} // namespace qfpy::table
