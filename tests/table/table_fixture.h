#pragma once

// A table on the virtual platform: the state, the main window and the records panel, laid out
// at a chosen scale, with the neighbours of the layout recording what they were asked.

#include <algorithm>
#include <string>
#include <vector>

#include "forms/main_form.h"
#include "support/virtual_platform.h"
#include "table/hand_controls.h"
#include "table/image_tables.h"
#include "table/table_layout.h"

namespace qfpy::table::testing {

inline constexpr double kSmallScale = 0.78125;

// Every id of the numbered picture set, as stand-in bytes: the model only asks whether an id
// exists. `missing` ids are left out.
inline void AddPictureSet(test::FakeResources& resources, const std::vector<int>& missing = {})
{
    constexpr int kFirstId = 3;
    constexpr int kLastId = 841;
    for (int id = kFirstId; id <= kLastId; ++id)
        if (std::find(missing.begin(), missing.end(), id) == missing.end())
            resources.Add("GIF", id, {'G', 'I', 'F'});
}

struct Neighbours final : ResetNeighbours, WindowNeighbours, FaceLoadFailure {
    std::vector<std::string> calls;

    void CloseSpeechBubbles() override { calls.push_back("close bubbles"); }
    void HidePhraseWindow() override { calls.push_back("hide phrases"); }
    void ClearHandFlow() override { calls.push_back("clear hand flow"); }
    void ClearReconnect() override { calls.push_back("clear reconnect"); }
    void HideSpeechBubbles() override { calls.push_back("hide bubbles"); }
    void StopSound() override { calls.push_back("stop sound"); }
    void MinimizeHallWindow() override { calls.push_back("minimize hall"); }
    void SettleSpeechBubbles() override { calls.push_back("settle bubbles"); }
    void ShowFaceError(const std::string& text) override { calls.push_back("box " + text); }
    void MinimizeTableRestoreHall() override { calls.push_back("back to hall"); }
};

struct TableFixture {
    explicit TableFixture(double scale, const std::vector<int>& missing = {})
    {
        AddPictureSet(platform.resources, missing);
        state.UiScale = scale;
        tables = BuildImageTables(scale < 1.0);
        layout.LayoutTablePanels();
        layout.LayoutTableCards();
        layout.ResetTable();
        neighbours.calls.clear();
        // As the client wires the main window.
        main.form.onResize = [this] { layout.WindowResized(); };
        main.form.onMinimize = [this] { layout.WindowMinimized(); };
    }

    // Gives position p the cards, slot i shown by control i.
    void Deal(int p, const std::vector<rules::CardCode>& cards)
    {
        auto& record = state.PlayerRecords[static_cast<std::size_t>(p)];
        for (std::size_t i = 0; i < cards.size(); ++i) {
            record.cards[i] = cards[i];
            layout.places.positions[static_cast<std::size_t>(p)].CardSlot[i] = static_cast<std::int16_t>(i);
        }
        record.count = static_cast<std::int16_t>(cards.size());
    }

    test::VirtualPlatform platform;
    state::TableState state;
    forms::MainForm main;
    forms::HeroForm hero;
    ImageTables tables;
    Neighbours neighbours;
    TableLayout layout{state, main, hero, platform.resources, tables, neighbours, neighbours};
    HandControls hands{state, main, layout.places, platform.resources, tables, neighbours};
};

} // namespace qfpy::table::testing
