#include "table/hand_layout.h"

#include <cmath>

namespace qfpy::table {

namespace {

inline constexpr double kRestingTopUnits = 565.0;
inline constexpr double kRaiseFraction = 5.0; // raised by height / 5

// A fan of n cards spans (0.11 n + 0.39) card widths of 90 units; cards overlap with a step of
// 0.22 of a card width.
inline constexpr double kFanWidthPerCard = 0.11;
inline constexpr double kFanWidthBase = 0.39;
inline constexpr double kFanCardUnits = 90.0;
inline constexpr double kFanStep = 0.22;

// The local fan is pushed right by 50 units on scaled (small) screens.
inline constexpr double kLocalScaledShift = 50.0;
// Position 3's face-up row starts 100 units right of its anchor fan.
inline constexpr double kRightRowShift = 100.0;
// Position 2's row is centred on x = 500 and lies 105 units above its anchor.
inline constexpr double kTopRowCentre = 500.0;
inline constexpr double kTopRowLift = 105.0;
// Position 3's row drops by 54 units while the settlement sheet is shown.
inline constexpr double kSettlementDrop = 54.0;

// SpaceSideHand rows: first row at 90 units, 28 units between rows, 15 units between cards,
// left edges 20 (position 1) and 820 (position 3).
inline constexpr double kSideRowTop = 90.0;
inline constexpr double kSideRowStep = 28.0;
inline constexpr double kSideCardStep = 15.0;
inline constexpr double kLeftRowLeft = 20.0;
inline constexpr double kRightRowLeft = 820.0;

inline constexpr int kLocal = 0;
inline constexpr int kLeft = 1;
inline constexpr int kTop = 2;
inline constexpr int kRight = 3;

bool IsSide(int position)
{
    return position == kLeft || position == kRight;
}

} // namespace

int RestingTop(double sy)
{
    return static_cast<int>(std::trunc(kRestingTopUnits * sy));
}

double RaisedTop(int restingTop, double controlHeight)
{
    return restingTop - controlHeight / kRaiseFraction;
}

double FanHalfWidth(int n)
{
    return (kFanWidthPerCard * n + kFanWidthBase) * kFanCardUnits;
}

double LocalHandLeft(double anchorX, int n, int i, double controlWidth, double sx)
{
    return anchorX - FanHalfWidth(n) * sx + kFanStep * i * controlWidth * sx;
}

double ArrangeHandAnchorX(int position, double anchorX, int n, double sx)
{
    const double half = FanHalfWidth(n) * sx;
    if (IsSide(position) && anchorX - half < 0.0) {
        return std::round(half);
    }
    return anchorX;
}

double ArrangeHandLeft(int position, double anchorX, int n, int i, double controlWidth, double sx)
{
    const double half = FanHalfWidth(n) * sx;
    switch (position) {
    case kLocal: {
        const double left = LocalHandLeft(anchorX, n, i, controlWidth, sx);
        return sx != 1.0 ? left + kLocalScaledShift * sx : left;
    }
    case kLeft:
        return anchorX - half + kFanStep * i * kSideCardWidth * sx;
    case kRight:
        return anchorX - half + kFanStep * i * kSideCardWidth * sx + kRightRowShift * sx;
    case kTop:
        return kTopRowCentre * sx - half + kFanStep * i * kSideCardWidth * sx;
    default:
        return anchorX;
    }
}

double ArrangeHandTop(int position, double anchorY, double sy, bool settlementShown)
{
    switch (position) {
    case kRight:
        return settlementShown ? anchorY + kSettlementDrop : anchorY;
    case kTop:
        return anchorY - kTopRowLift * sy;
    default:
        return anchorY;
    }
}

SideCardPlace SpaceSideHandPlace(int position, int i, double sx, double sy)
{
    SideCardPlace place;
    place.row = i / kSideRowCards;
    const double rowLeft = std::round((position == kRight ? kRightRowLeft : kLeftRowLeft) * sx);
    place.top = std::round((kSideRowTop + kSideRowStep * place.row) * sy);
    place.left = rowLeft + kSideCardStep * (i - kSideRowCards * place.row) * sx;
    return place;
}

} // namespace qfpy::table
