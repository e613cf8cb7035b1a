#pragma once

// The player information panel: a player's profile next to his avatar while the mouse is over
// it.

#include "forms/main_form.h"
#include "state/table_state.h"

namespace qfpy::table {

// Where the panel goes for position 0..3, pixels of the screen; `table` is the main window.
struct PanelSpot {
    int left = 0;
    int top = 0;
};
PanelSpot InformationPanelSpot(const forms::MainForm& table, int position, double uiScale);

class InformationPanel {
public:
    InformationPanel(const state::TableState& state, const forms::MainForm& main, forms::InformationForm& panel);

    // Shows the profile of `position`, only when the panel is hidden and the position's player
    // has a nickname; a panel that is shown is left as it is.
    void Show(int position);
    void Hide();

private:
    const state::TableState& m_state;
    const forms::MainForm& m_main;
    forms::InformationForm& m_panel;
};

} // namespace qfpy::table
