#pragma once

// The table's shared variables, by the names the game uses: what several subsystems read and
// write (the session, the hand flow, the table, chat and sound). Plain data and its reset
// routines; one Client owns it and hands it to every subsystem by reference.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "rules/card.h"
#include "rules/compare.h"
#include "rules/hint.h"
#include "state/profile.h"
#include "state/turn_clock.h"

namespace qfpy::state {

inline constexpr int kPositions = 4;

// Play time-outs in a row after which the table hides itself as the hide key does (the login
// answer sets the limit again).
inline constexpr int kTimeoutsBeforeHiding = 2;

// One table position's player and hand. Slots 0..count-1 of `cards` are the cards in display
// order; 0 <= count <= 33. For positions 1..3 the codes are known only once revealed. Which
// picture control shows a slot belongs to the table's layout, not here.
struct PlayerRecord {
    std::string name;
    // SeatBit of the player at this position; position 0 holds the local seat, which every
    // outgoing packet copies into byte 6.
    std::uint8_t seat = 0;
    // A player occupies the position (counted in SeatedCount).
    bool seated = false;
    std::array<rules::CardCode, rules::kMaxHandCards> cards{};
    std::int16_t count = 0;

    // Slots 0..count-1, with a broken count clamped to the 33 slots.
    std::span<const rules::CardCode> Hand() const;
    std::span<rules::CardCode> Hand();
};

// Indexed by RelativePosition; 0 is the local player.
using PlayerRecords = std::array<PlayerRecord, kPositions>;

struct TableState {
    // --- session flags ---------------------------------------------------------------------
    bool SpectatorMode = false;
    bool AwaitingLogin = false;
    bool SessionActive = false;
    bool HandInProgress = false;
    bool TableCleared = false;
    bool Reconnected = false;
    bool AwaitingMyAction = false;
    bool PlayAllowed = false;
    bool MyPlayTurn = false;
    // The hide key (F1): short time-outs, and the table hidden.
    bool QuickTimeout = false;
    bool HiddenMode = false;
    // Play time-outs in a row, the limit after which the table hides itself, and whether it
    // has been hidden by the hide key since the window was last resized.
    int MissedTurns = 0;
    int TimeoutLimit = kTimeoutsBeforeHiding;
    bool HiddenByHideKey = false;

    // 1.0 on screens of at least 1024 x 768, 0.78125 on smaller ones: every table position is
    // given for a 1024 x 768 design table and multiplied by it.
    double UiScale = 1.0;

    // --- players -----------------------------------------------------------------------------
    int SeatedCount = 0;
    // Command 20s counted since the hand data was last reset.
    int ProfileCounter = 0;
    std::array<PlayerRecord, kPositions> PlayerRecords{};
    std::array<PlayerProfile, kPositions> Profiles{};

    // --- the hand ----------------------------------------------------------------------------
    rules::LastPlayRecord LastPlay;
    rules::HintList Hints;
    std::array<double, kPositions> CumulativeScore{};
    TurnClock clock;
    // Hands settled at this table so far; 0 until the first settlement.
    int HandNumber = 0;
    // The settlement sheet is up: the right-hand player's face-up row sits lower meanwhile.
    bool SettlementShown = false;

    // --- chat --------------------------------------------------------------------------------
    // The line the chat input hands to the send path; emptied when it is sent.
    std::string OutgoingChatText;

    std::uint8_t LocalSeat() const { return PlayerRecords[0].seat; }

    // Forgets the player at `position` (name, seat, profile); the count is the caller's.
    void ForgetPlayer(int position);
    // The hand's own data: every position's cards, the last play and the hints.
    void ResetHandData();
};

}  // namespace qfpy::state
