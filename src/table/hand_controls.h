#pragma once

// The card controls of the hands: raising and lowering the own cards (the control's top is the
// selection), collecting and removing the raised cards, and the arrangements that sort a
// position's cards, reload their faces and lay them out.

#include <array>
#include <cstdint>
#include <string>

#include "forms/main_form.h"
#include "platform/platform.h"
#include "rules/card.h"
#include "state/table_state.h"
#include "table/image_tables.h"
#include "table/position_layout.h"

namespace qfpy::table {

// Where a card that has no face takes the table: a message, and back to the hall.
class FaceLoadFailure {
public:
    virtual ~FaceLoadFailure() = default;
    // A modal box with one OK button.
    virtual void ShowFaceError(const std::string& text) = 0;
    // Minimizes the table window and restores the hall window.
    virtual void MinimizeTableRestoreHall() = 0;
};

// The raised cards of the own hand in slot order. Every raised card is taken, up to the whole
// hand: a legal play can be 33 cards long.
struct Selection {
    int n = 0;
    std::array<rules::CardCode, rules::kMaxHandCards> codes{};
    std::array<std::int16_t, rules::kMaxHandCards> cardSlots{};
};

// Card-control arrays: 0 is the own hand, 1..3 the other positions.
inline constexpr int kOwnCards = 0;

class HandControls {
public:
    HandControls(state::TableState& state, forms::MainForm& main, TablePlaces& places,
        const platform::ResourceStore& resources, const ImageTables& tables, FaceLoadFailure& failure);
    HandControls(const HandControls&) = delete;
    HandControls& operator=(const HandControls&) = delete;

    // Full-size face `faceIndex` into control `cardSlot` of card array `array` (0..3). An index
    // with no face minimizes the table and restores the hall; nothing is loaded then. Returns
    // whether the face index was good.
    bool LoadCardFace(int array, int cardSlot, int faceIndex);
    // The same with the small faces, for positions 1..3; a bad index is also reported in a box.
    bool LoadSmallCardFace(int array, int cardSlot, int faceIndex);

    // Moves the control to a fifth of its height above the rest line, or onto it.
    void RaiseCard(ui::Control& card);
    void LowerCard(ui::Control& card);
    Selection CollectSelection() const;
    // Takes every raised card out of the own hand; codes and their controls move together.
    void RemovePlayedCards();
    // The own hand as a fan centred on the position's anchor, tops as they are.
    void LayOutLocalHand();

    // Sort position p's first n cards into hand order, reload their faces and lay them out:
    // full-size faces face up (any position), small faces for the side players (1 and 3), and
    // the side players' face-up rows of eleven (pictures as they are).
    void ArrangeHand(int p, int n);
    void ArrangeSideHand(int p, int n);
    void SpaceSideHand(int p, int n);

    // The control showing slot `slot` of position p, or nullptr for a cleared or broken slot.
    ui::ImageControl* SlotControl(int p, int slot) const;

    // What the hand does with the card controls, by card array (0 the own hand, 1..3 the
    // others) and control index 0..32; indexes outside the arrays are ignored.
    // Stretched, moved to (left, top) pixels (and sized, when a size is given), face
    // `faceIndex` (full size) loaded; shown or not as it was.
    void PutCard(int array, int index, int left, int top, int faceIndex);
    void PutCard(int array, int index, int left, int top, int width, int height, int faceIndex);
    // Shown in front, or hidden.
    void ShowCard(int array, int index, bool visible);
    void StretchCard(int array, int index);
    int CardLeft(int array, int index) const;
    int CardTop(int array, int index) const;
    int CardWidth(int array, int index) const;
    // Slot `slot` of position p's hand shown in front (a cleared slot shows nothing).
    void ShowSlot(int p, int slot);
    // The own hand's slot raised above the rest line, or lowered onto it.
    void RaiseSlot(int slot);
    void LowerSlot(int slot);
    // A click on own card control `index`: a resting card rises, a raised one comes down.
    // Returns whether it is raised now.
    bool ToggleCard(int index);

private:
    bool Raised(const ui::Control& card) const;
    ui::ImageControl* Card(int array, int index) const;
    // Slots of position p that exist, n clamped to the record's 33.
    int SlotCount(int n) const;
    void HideSlots(int p, int n);
    void SortSlots(int p, int n);

    state::TableState& m_state;
    forms::MainForm& m_main;
    TablePlaces& m_places;
    const platform::ResourceStore& m_resources;
    const ImageTables& m_tables;
    FaceLoadFailure& m_failure;
};

} // namespace qfpy::table
