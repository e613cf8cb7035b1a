#include "hand/hand_context.h"

#include <cmath>
#include <string>

#include "table/image_resource.h"

namespace qfpy::hand {

namespace {

// The digits sit this far into the clock picture (design units).
constexpr double kDigitsRight = 48;
constexpr double kDigitsDown = 5;

} // namespace

int HandContext::Scaled(double designUnits) const
{
    return static_cast<int>(std::lround(designUnits * state.UiScale));
}

void HandContext::PlayBombAnimation(bool jokerBomb, int loops) const
{
    constexpr int kBombAnimation = 840;
    constexpr int kJokerBombAnimation = 841;
    main.bombPlayer.SetVisible(false);
    const auto bytes = platform.Resources().Resource("GIF", jokerBomb ? kJokerBombAnimation : kBombAnimation);
    main.bombPlayer.SetVisible(true);
    bombAnimation.SetLoops(loops);
    if (bytes)
        bombAnimation.LoadAnimatedGIF_Array(*bytes);
}

void HandContext::LoadGif(ui::Control& control, int id) const
{
    table::LoadGifInto(platform.Resources(), control, id);
}

void HandContext::LoadBubble(ui::ImageControl& bubble, int id) const
{
    const auto bytes = platform.Resources().Resource("GIF", id);
    if (!bytes)
        return;
    LoadGif(bubble, id);
    if (const auto size = table::GifPictureSize(*bytes)) {
        bubble.Move(bubble.Left(), bubble.Top(), Scaled(size->width), Scaled(size->height));
        bubble.SetStretch(SmallScreen());
    }
}

void PlaceClock(const HandContext& context, int left, int top)
{
    context.main.Time_Img.SetLeft(left);
    context.main.Time_Img.SetTop(top);
    context.main.Number.SetLeft(left + context.Scaled(kDigitsRight));
    context.main.Number.SetTop(top + context.Scaled(kDigitsDown));
}

void ShowClock(const HandContext& context)
{
    auto& clock = context.main.Time_Img;
    auto& digits = context.main.Number;
    digits.SetCaption(std::to_string(context.state.clock.Countdown));
    digits.SetForeColour(kCountdownGreen);
    clock.SetVisible(true);
    digits.SetVisible(true);
    clock.BringToFront();
    digits.BringToFront();
}

} // namespace qfpy::hand

namespace qfpy::hand {

void HideClock(const HandContext& context)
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
