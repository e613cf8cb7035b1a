#pragma once

// What the hand flow works with: the table's shared state and windows, the card controls, and
// the small interfaces it asks of its neighbours (the session's send path and hall link, the
// sound, the local turn).

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "forms/main_form.h"
#include "platform/platform.h"
#include "rules/card.h"
#include "state/table_state.h"
#include "table/ani_gif.h"
#include "table/hand_controls.h"
#include "table/image_tables.h"
#include "table/position_layout.h"
#include "wire/packet.h"
#include "wire/views.h"

namespace qfpy::hand {

// What the hand asks of the session.
class HandLink {
public:
    virtual ~HandLink() = default;
    // Stamps and queues a packet; the pump writes it.
    virtual void SendPacket(const wire::Packet& packet) = 0;
    // Tells the hall that a hand started (when its window exists).
    virtual void AnnounceHandStart() = 0;
    // No keep-alive packets while a hand runs.
    virtual void StopKeepAlive() = 0;
    // The table cleared for a new hand (the table layout's reset).
    virtual void ResetTable() = 0;
};

// The effects the hand plays. Paths are relative to the program's folder; the sound plays them
// only while effects are on, and then sets the volume the hand's effects use.
class HandSounds {
public:
    virtual ~HandSounds() = default;
    virtual void PlayEffect(std::string_view path) = 0;
};

inline constexpr std::string_view kDealSound = "\\..\\common\\pk\\sys010.wav";
inline constexpr std::string_view kPlaySound = "\\..\\common\\pk\\sys070.wav";
inline constexpr std::string_view kSmallBombSound = "\\..\\common\\pk\\sys040.wav";
inline constexpr std::string_view kBigBombSound = "\\..\\common\\pk\\sys060.wav";
inline constexpr std::string_view kChoiceSound = "\\..\\common\\pk\\sys080.wav";
inline constexpr std::string_view kHandWonSound = "\\..\\common\\pk\\sys121.wav";
inline constexpr std::string_view kHandLostSound = "\\..\\common\\pk\\sys150.wav";

// What the plays shown from the server ask of the local turn.
class LocalTurn {
public:
    virtual ~LocalTurn() = default;
    // The server gave the local player the play turn; the play buttons are armed and the hints
    // reset.
    virtual void TurnOpened() = 0;
};

struct HandContext {
    platform::Platform& platform;
    state::TableState& state;
    forms::MainForm& main;
    forms::ExitDialog& exitDialog;
    table::TablePlaces& places;
    table::HandControls& controls;
    const table::ImageTables& tables;
    table::ucAniGIF& bombAnimation;
    HandLink& link;
    HandSounds& sounds;
    LocalTurn& turn;
    // The result sheets and the running table of the hands played.
    forms::ScoreForm& score;
    forms::HeroForm& hero;

    // Table position of a seat byte (its low four bits).
    int PositionOf(std::uint8_t seatByte) const
    {
        return rules::RelativePosition(static_cast<std::uint8_t>(seatByte & wire::kSeatBitsMask), state.LocalSeat());
    }
    // Design units to pixels at the table's scale, rounded.
    int Scaled(double designUnits) const;
    // Resource `id` into the control when it exists (the control keeps its picture otherwise).
    void LoadGif(ui::Control& control, int id) const;
    // A speech bubble's picture into `bubble`, which takes the picture's size at the table's
    // scale: the bubbles differ in size, and small screens draw them squeezed.
    void LoadBubble(ui::ImageControl& bubble, int id) const;
    bool SmallScreen() const { return state.UiScale < 1.0; }
    // Starts the bomb animation (840, or 841 for the four jokers) on `bombPlayer`, hidden
    // while it loads; `loops` as the caller's step says.
    void PlayBombAnimation(bool jokerBomb, int loops) const;
};

// Pixels, rounded.
inline int Pixels(double value)
{
    return static_cast<int>(std::lround(value));
}

// The clock's digits: green, and red below 6 seconds.
inline constexpr ui::Colour kCountdownGreen = 0xFF00;
inline constexpr ui::Colour kCountdownRed = 0xFF;

// Puts the turn clock at (left, top) pixels, its digits 48 x 5 design units into it.
void PlaceClock(const HandContext& context, int left, int top);
// Shows `Countdown` in green on the clock, both in front.
void ShowClock(const HandContext& context);
// Hides the clock and its digits.
void HideClock(const HandContext& context);

// Shows or hides every control of a list.
void ShowAll(const std::vector<ui::ImageControl*>& controls, bool visible);

} // namespace qfpy::hand
