#include "hand/hand_context.h"

#include <array>
#include <cmath>
#include <string>

#include "table/image_resource.h"

namespace qfpy::hand {

namespace {

// The digits sit this far into the clock picture (design units).
constexpr double kDigitsRight = 48;
constexpr double kDigitsDown = 5;

constexpr int kTopPlayer = 2;
constexpr int kLastCard = rules::kMaxHandCards - 1;

// Where the clock stands, by countdown and position (design units). The side players' clocks
// stand at the window's edges, by the clock's width.
enum class Edge : std::uint8_t { None, Left, Right };
struct ClockPlace {
    double left;
    double top;
    Edge edge;
};
constexpr double kSideTop = 210;
constexpr double kLeftEdgeFraction = 0.2;
constexpr double kRightEdgeFraction = 1.2;
constexpr double kTableWidth = 1024;
constexpr std::array<std::array<ClockPlace, state::kPositions>, 3> kClockSpots{{
    // Bidding.
    {{{825, 525, Edge::None}, {0, kSideTop, Edge::Left}, {600, 100, Edge::None}, {0, kSideTop, Edge::Right}}},
    // The show-hand choice.
    {{{825, 525, Edge::None}, {0, kSideTop, Edge::Left}, {825, 525, Edge::None}, {825, 525, Edge::None}}},
    // Plays.
    {{{875, 550, Edge::None}, {0, kSideTop, Edge::Left}, {600, 100, Edge::None}, {0, kSideTop, Edge::Right}}},
}};
// Over a top player's shown hand: the choice's clock this far right of his last card, the
// play's at this left.
constexpr double kPastTopHand = 80;
constexpr double kTopPlayShown = 800;

} // namespace

bool HandTable::ActionCanGoOut() const
{
    if (state.SessionActive)
        return true;
    if (state.HandInProgress)
        main.Sysmsg[0]->AddItem("与服务器的连接已断开，这一步没有发出，请在重新连接后再操作！");
    return false;
}

int HandTable::Scaled(double designUnits) const
{
    return static_cast<int>(std::lround(designUnits * state.UiScale));
}

void PlayBombAnimation(const HandTable& view, table::ucAniGIF& animation, bool jokerBomb, int loops)
{
    constexpr int kBombAnimation = 840;
    constexpr int kJokerBombAnimation = 841;
    view.main.bombPlayer.SetVisible(false);
    const int id = jokerBomb ? kJokerBombAnimation : kBombAnimation;
    const auto bytes = view.resources.Resource("GIF", id);
    // The same frames drawn at twice the size, for finer screens.
    const auto fine = view.resources.Resource("GIF2X", id);
    view.main.bombPlayer.SetVisible(true);
    // Over everything on the table: the cards just played and the fans.
    view.main.bombPlayer.BringToFront();
    animation.SetLoops(loops);
    if (bytes)
        animation.LoadAnimatedGIF_Array(*bytes, fine.value_or(std::span<const std::uint8_t>()));
}

void HandTable::LoadGif(ui::Control& control, int id) const
{
    table::LoadGifInto(resources, control, id);
}

void HandTable::LoadBubble(ui::ImageControl& bubble, int id) const
{
    const auto bytes = resources.Resource("GIF", id);
    if (!bytes)
        return;
    LoadGif(bubble, id);
    if (const auto size = table::GifPictureSize(*bytes)) {
        bubble.Move(bubble.Left(), bubble.Top(), Scaled(size->width), Scaled(size->height));
        bubble.SetStretch(SmallScreen());
    }
}

void CountdownPlace(const HandTable& context, int position, ClockSpot spot)
{
    const auto& clock = context.main.Time_Img;
    const ClockPlace& place = kClockSpots.at(static_cast<std::size_t>(spot)).at(static_cast<std::size_t>(position));
    const bool topHandShown = position == kTopPlayer && context.state.ShownHandPosition == kTopPlayer;
    int left = context.Scaled(place.left);
    const int top = context.Scaled(place.top);
    switch (place.edge) {
    case Edge::None:
        break;
    case Edge::Left:
        // Not scaled: a fifth of the clock's width from the window's left edge.
        left = Pixels(kLeftEdgeFraction * clock.Width());
        break;
    case Edge::Right:
        left = Pixels(kTableWidth * context.state.UiScale - kRightEdgeFraction * clock.Width());
        break;
    }
    // Over a top player's shown hand the clock moves to the right of it.
    if (topHandShown && spot == ClockSpot::ShowChoice)
        left = context.controls.CardLeft(kTopPlayer, kLastCard) + context.Scaled(kPastTopHand);
    else if (topHandShown && spot == ClockSpot::Play)
        left = context.Scaled(kTopPlayShown);
    context.main.Time_Img.SetLeft(left);
    context.main.Time_Img.SetTop(top);
    context.main.Number.SetLeft(left + context.Scaled(kDigitsRight));
    context.main.Number.SetTop(top + context.Scaled(kDigitsDown));
}

void ShowClock(const HandTable& context)
{
    auto& clock = context.main.Time_Img;
    auto& digits = context.main.Number;
    digits.SetCaption(std::to_string(context.state.clock.Countdown));
    digits.SetForeColour(forms::kCountdownGreen);
    clock.SetVisible(true);
    digits.SetVisible(true);
    clock.BringToFront();
    digits.BringToFront();
}

} // namespace qfpy::hand

namespace qfpy::hand {

void HideClock(const HandTable& context)
{
    context.main.Time_Img.SetVisible(false);
    context.main.Number.SetVisible(false);
}

void ShowAll(const std::vector<ui::ImageControl*>& controls, bool visible)
{
    for (ui::ImageControl* control : controls)
        control->SetVisible(visible);
}

} // namespace qfpy::hand
