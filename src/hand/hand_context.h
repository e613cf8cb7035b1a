#pragma once

// What the hand flow works with: the table it draws on (the shared state, the table window,
// the card controls), and the small interfaces it asks of its neighbours (the session's send
// path and hall link, the sound, the local turn).

#include <cmath>
#include <cstdint>
#include <vector>

#include "forms/main_form.h"
#include "platform/platform.h"
#include "rules/card.h"
#include "sound/sound_files.h"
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
    // `ResetTable` and `ResetHandData`: the table and the hand cleared for a new hand, each
    // subsystem its own part.
    virtual void ResetTable() = 0;
    virtual void ResetHandData() = 0;
};

// The effects the hand plays, by name. The sound plays them only while effects are on, at the
// volume the hand's effects use.
class HandSounds {
public:
    virtual ~HandSounds() = default;
    virtual void PlayEffect(sound::Effect effect) = 0;
};

// What the plays shown from the server ask of the local turn.
class LocalTurn {
public:
    virtual ~LocalTurn() = default;
    // The server gave the local player the play turn; the play buttons are armed and the hints
    // reset.
    virtual void TurnOpened() = 0;
    // The server played cards for the local seat (its turn limit ran out while the link was
    // down): those of them the hand still holds leave it, as for any other seat.
    virtual void PlayedForUs(const wire::PlayView& play) = 0;
};

// The table the hand draws on: the shared state, the table window and its picture tables, and
// the card controls, which the hand moves only through `controls`. Every part of the hand takes
// it, and besides it only the collaborators it uses.
struct HandTable {
    state::TableState& state;
    forms::MainForm& main;
    table::TablePlaces& places;
    table::HandControls& controls;
    const table::ImageTables& tables;
    const platform::ResourceStore& resources;

    // Table position of a seat byte (its low four bits).
    int PositionOf(std::uint8_t seatByte) const
    {
        return rules::RelativePosition(static_cast<std::uint8_t>(seatByte & wire::kSeatBitsMask), state.LocalSeat());
    }
    // Design units to pixels at the table's scale, rounded.
    int Scaled(double designUnits) const;
    // Whether a game action (bid, show choice, play, pass) can go out now. While the link is
    // down in a hand (from the loss until the reconnect is answered) it cannot, and the system
    // line says so, so the player acts again once the table is back.
    bool ActionCanGoOut() const;
    // Resource `id` into the control when it exists (the control keeps its picture otherwise).
    void LoadGif(ui::Control& control, int id) const;
    // A speech bubble's picture into `bubble`, which takes the picture's size at the table's
    // scale: the bubbles differ in size, and small screens draw them squeezed.
    void LoadBubble(ui::ImageControl& bubble, int id) const;
    bool SmallScreen() const { return state.UiScale < 1.0; }
};

// Starts the bomb animation (840, or 841 for the four jokers) on `bombPlayer`, hidden while it
// loads; `loops` as the caller's step says.
void PlayBombAnimation(const HandTable& view, table::ucAniGIF& animation, bool jokerBomb, int loops);

// Pixels, rounded.
inline int Pixels(double value)
{
    return static_cast<int>(std::lround(value));
}

// The countdowns whose clock stands beside the player it waits for.
enum class ClockSpot : std::uint8_t { Bidding, ShowChoice, Play };

// `CountdownPlace`: the turn clock beside `position` for the countdown of `spot`, its digits
// 48 x 5 design units into it.
void CountdownPlace(const HandTable& context, int position, ClockSpot spot);
// Shows `Countdown` in green on the clock, both in front.
void ShowClock(const HandTable& context);
// Hides the clock and its digits.
void HideClock(const HandTable& context);

// Shows or hides every control of a list.
void ShowAll(const std::vector<ui::ImageControl*>& controls, bool visible);

} // namespace qfpy::hand
