#pragma once

// What the session asks of the game above it, one small interface per role. The client wires
// each to the subsystem that owns it.

#include <cstdint>

#include "state/turn_clock.h"
#include "wire/views.h"

namespace qfpy::session {

// The dispatcher hands each game command to its owner as a typed view of the packet.
class GameCommands {
public:
    virtual ~GameCommands() = default;
    virtual void OnHandStart(const wire::DealView& deal) = 0; // command 1, a new hand
    virtual void OnBottomCards(const wire::DealView& deal) = 0; // command 1, sub-code 8
    virtual void OnShownHand(const wire::DealView& deal) = 0; // command 1, sub-code 33
    virtual void OnBidding(const wire::BiddingView& bidding) = 0; // command 2
    virtual void OnShowHandChoice(const wire::ShowChoiceRequestView& request) = 0; // command 5
    virtual void OnPlay(const wire::PlayView& play) = 0; // command 6
    virtual void OnSettlement(const wire::SettlementView& sheet) = 0; // command 9
    virtual void OnChat(const wire::ChatView& chat) = 0; // command 19
};

// A turn countdown ran out: one second after it showed 0, the pump hands it to its owner, who
// hides what it showed and sends the time-out answer the local turn calls for. The pump only
// keeps the ticking.
class CountdownActions {
public:
    virtual ~CountdownActions() = default;
    virtual void CountdownExpired(state::CountdownKind kind) = 0;
};

// The resets of the subsystems above the session, which the session calls when they happen;
// each subsystem clears only what it owns.
class TableResets {
public:
    virtual ~TableResets() = default;
    // `ResetTable`: the table back to its between-hands look, with the hand's per-hand values.
    virtual void ResetTable() = 0;
    // The hand reset (`ResetHandData`): every position's cards, the play to beat, the hints, the
    // finishing order and the profile count back to empty; no hand in progress.
    virtual void ResetHandData() = 0;
    // The table was left (the player, the hall, a lost link or the server ended it): everything
    // kept for this table goes: a settlement half received, the result sheets, the records
    // panel and its file, the running totals.
    virtual void TableLeft() = 0;
    // The link came back (command 29 accepted) while a hand was in progress.
    virtual void LinkRestoredInHand() { }
};

// Sounds the session starts and stops.
class SessionSounds {
public:
    virtual ~SessionSounds() = default;
    virtual void StartSound() = 0; // startup: open the device, the opening effect
    virtual void StopSound() = 0; // the window unloads
    virtual void PlayCountdownWarning() = 0;
    virtual void AssignVoices() = 0; // the third profile of a table arrived
};

// Bar buttons whose pictures the session changes, by entry of the button-bar image table.
enum class BarPicture : std::uint8_t {
    ChatNormal = 2,
    ChatLit = 3,
    Continue = 4,
};

// What the session draws on the table.
class TableDrawing {
public:
    virtual ~TableDrawing() = default;
    // Startup: the image tables for the scale, the frame, the two layout steps.
    virtual void LoadImageResources(bool smallScreen) = 0;
    virtual void PaintWindowFrame() = 0;
    virtual void LayoutTablePanels() = 0;
    virtual void LayoutTableCards() = 0;
    virtual void HideSpeechBubbles() = 0;
    // `button` is a forms::BarButton.
    virtual void ShowBarButton(int button, BarPicture picture) = 0;
    // Ready mark 0, 1 or 2 (by coins) of `position`, still hidden.
    virtual void LoadReadyMark(int position, int mark) = 0;
    // Portrait 0..19 in the position's avatar pictures of the table, score and records panels.
    virtual void ShowAvatar(int position, int portrait) = 0;
};

} // namespace qfpy::session
