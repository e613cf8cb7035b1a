#pragma once

namespace qfpy::table {

// Arithmetic of the hand arrangements, apart from the controls they move. All lengths are in
// pixels of the 1024 x 768 design table times the layout scale sx (horizontal) or sy
// (vertical); the table layer applies the results to its picture controls.

// Full-size hand card rest line: 565 design units down, truncated to whole pixels.
int RestingTop(double sy);

// A raised (selected) card sits a fifth of its own height above the rest line.
double RaisedTop(int restingTop, double controlHeight);

// Half the width of a fan of n cards in design units: (0.11 n + 0.39) x 90. A fan is centred
// on its anchor with this much to the left of the anchor.
double FanHalfWidth(int n);

// Left of card i of the local fan of n cards, as laid out after a play.
double LocalHandLeft(double anchorX, int n, int i, double controlWidth, double sx);

// Face-up rows of the other positions use cards of this size (design units).
inline constexpr double kSideCardWidth = 80.0;
inline constexpr double kSideCardHeight = 108.0;

// For positions 1 and 3 the row may not start left of the window edge: the anchor is moved to
// the fan's half width, rounded to whole units. Other positions keep their anchor.
double ArrangeHandAnchorX(int position, double anchorX, int n, double sx);

// Left of card i of n when a whole position is arranged face up. `anchorX` is the anchor after
// ArrangeHandAnchorX; position 0 uses `controlWidth`, the others kSideCardWidth.
double ArrangeHandLeft(int position, double anchorX, int n, int i, double controlWidth, double sx);

// Top of the face-up row of positions 1..3 (position 0 keeps its tops: the callers set them).
// Position 3 sits lower while the settlement is shown.
double ArrangeHandTop(int position, double anchorY, double sy, bool settlementShown);

// Side hands shown face up after a shown hand or the settlement: rows of eleven overlapping
// cards for positions 1 and 3 (position 2 keeps the places ArrangeHand gave it).
inline constexpr int kSideRowCards = 11;

struct SideCardPlace {
    int row = 0;
    double left = 0.0;
    double top = 0.0;
};

SideCardPlace SpaceSideHandPlace(int position, int i, double sx, double sy);

} // namespace qfpy::table
