#pragma once

// The table's geometry: every table element placed at its spot on the 1024 x 768 design table,
// scaled to the screen, and the reset that returns the table to its between-hands look. Also
// what the main window does when it is resized or minimized.

#include "forms/main_form.h"
#include "platform/platform.h"
#include "state/table_state.h"
#include "table/image_tables.h"
#include "table/position_layout.h"

namespace qfpy::table {

// What the table's reset asks of the subsystems beside it.
class ResetNeighbours {
public:
    virtual ~ResetNeighbours() = default;
    // Unloads every open speech bubble window.
    virtual void CloseSpeechBubbles() = 0;
    virtual void HidePhraseWindow() = 0;
    // The hand flow's per-hand values: the bid countdown, bid round, bubble position, shown
    // hand, the played cards and previous trick, play counts, bomb tally, running score, the
    // sheet flag and every position's card count.
    virtual void ClearHandFlow() = 0;
    // The reconnect attempts and the reconnect window's seconds.
    virtual void ClearReconnect() = 0;
};

// What the main window's resize handling asks of the subsystems beside it.
class WindowNeighbours {
public:
    virtual ~WindowNeighbours() = default;
    // The window was minimized: bubbles hidden.
    virtual void HideSpeechBubbles() = 0;
    virtual void StopSound() = 0;
    // Any other resize: the hall goes down (the process ends when there is no hall).
    virtual void MinimizeHallWindow() = 0;
    // Any other resize: every bubble's fade stops, it turns fully transparent, hides, and is
    // made topmost.
    virtual void SettleSpeechBubbles() = 0;
};

class TableLayout {
public:
    // `tables` must stay the picture tables of the running scale (they are read at each call).
    TableLayout(state::TableState& state, forms::MainForm& main, forms::HeroForm& hero,
        const platform::ResourceStore& resources, const ImageTables& tables, ResetNeighbours& resetNeighbours,
        WindowNeighbours& windowNeighbours);
    TableLayout(const TableLayout&) = delete;
    TableLayout& operator=(const TableLayout&) = delete;

    // Startup, after the picture tables: avatars, name, coin and level labels, the button bar,
    // ready and finishing marks, and the fixed elements of the bars (location, phrase tabs,
    // ticker, chat, advertisement frame, bubbles, turn clock). The start button starts pressed.
    void LayoutTablePanels();
    // Startup, once the connection is under way: the card controls of every position, the
    // moving and bottom cards, the play, bid and show-hand buttons, the fans; the play-button
    // and bottom-card pictures; the fan size tables.
    void LayoutTableCards();
    // Between hands and whenever a hand is abandoned: every per-hand element hidden and put
    // back, the anchors and rest line written, the hand's per-hand values cleared.
    void ResetTable();

    // The main window's resize handler, and its minimize handler.
    void WindowResized();
    void WindowMinimized();

    TablePlaces places;

private:
    // Design units to pixels, rounded to the nearest pixel.
    int X(double designUnits) const;
    int Y(double designUnits) const;
    bool SmallScreen() const;
    void PlaceAnchors();
    void PlaceScoreLabels();
    void LoadBottomCardBacks();

    state::TableState& m_state;
    forms::MainForm& m_main;
    forms::HeroForm& m_hero;
    const platform::ResourceStore& m_resources;
    const ImageTables& m_tables;
    ResetNeighbours& m_resetNeighbours;
    WindowNeighbours& m_windowNeighbours;
};

} // namespace qfpy::table
