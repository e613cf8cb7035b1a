#pragma once

// A table in the middle of a hand, built as startup and the hand flow would build it: fitted to
// a screen, laid out, reset, with a dealt hand fanned at the bottom, the three opponents' fans,
// their bid bubbles and ready marks, the play buttons, the bottom cards, the turn clock and a
// face-up row at the top.

#include "forms/main_form.h"
#include "platform/platform.h"
#include "state/table_state.h"
#include "table/hand_controls.h"
#include "table/image_tables.h"
#include "table/table_layout.h"

namespace qfpy::table::testing {

// Neighbours that have nothing to do: the scene has no bubbles windows, sound or hall.
struct QuietNeighbours final : ResetNeighbours, WindowNeighbours, FaceLoadFailure {
    void CloseSpeechBubbles() override { }
    void HidePhraseWindow() override { }
    void ClearHandFlow() override { }
    void ClearReconnect() override { }
    void HideSpeechBubbles() override { }
    void StopSound() override { }
    void MinimizeHallWindow() override { }
    void SettleSpeechBubbles() override { }
    void ShowFaceError(const std::string&) override { }
    void MinimizeTableRestoreHall() override { }
};

struct TableScene {
    TableScene(const platform::ResourceStore& pictures, platform::ScreenSize screen, int handCards, int topRowCards);
    TableScene(const TableScene&) = delete;
    TableScene& operator=(const TableScene&) = delete;

    // Visible picture controls of the table other than the own hand.
    int OtherVisiblePictures() const;

    state::TableState state;
    forms::MainForm main;
    forms::HeroForm hero;
    ImageTables tables;
    QuietNeighbours neighbours;
    TableLayout layout;
    HandControls hands;
};

} // namespace qfpy::table::testing
