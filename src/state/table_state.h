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

// Cards lying on the table, per position: the indexes of the picture controls (into that
// position's card array) that show them. 34 entries, one more than a hand holds.
inline constexpr int kTrickEntries = rules::kMaxHandCards + 1;

struct TrickCards {
    std::array<std::array<std::int16_t, kTrickEntries>, kPositions> index{};
    std::array<std::int16_t, kPositions> count{};
};

// Bombs of five to eight cards played this hand, by size (0 = five cards), rank row (1 an ace,
// 2 a two, otherwise the rank 3..13) and position; and who played the four jokers.
inline constexpr int kBombSizes = 4;
inline constexpr int kBombRows = 17;

struct BombTally {
    std::array<std::array<std::array<std::int16_t, kPositions>, kBombRows>, kBombSizes> bombs{};
    std::array<std::int16_t, kPositions> jokerBomb{};
};

// The four bid buttons' choices: 0 = 10 points, 1 = 20, 2 = 30, 3 = no bid.
inline constexpr int kBidButtons = 4;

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

    // Bumped by every reset (of the table, of the hand's data, of the session) and every
    // leave. A routine that waits (and so lets events run) notes it before the wait and stops
    // when it changed meanwhile: the table it was drawing is gone.
    std::uint64_t TableGeneration = 0;

    // 1.0 on screens of at least 1024 x 768, 0.78125 on smaller ones: every table position is
    // given for a 1024 x 768 design table and multiplied by it.
    double UiScale = 1.0;

    // --- players -----------------------------------------------------------------------------
    int SeatedCount = 0;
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

    // Points of the standing bid (0, 10, 20, 30); after the bidding the final bid. Kept from
    // hand to hand: every bidding step sets it.
    int StandingBid = 0;
    // Bidding steps (command 2) since the table was reset.
    int BidRound = 0;
    // The landlord's position once the bidding is over; -1 before.
    int Landlord = -1;
    std::array<int, kBidButtons> BidButtonValue{};
    // The landlord's show-hand buttons are up and not yet answered.
    bool ShowChoicePending = false;
    // A landlord showed his hand, at ShownHandPosition. LastCardIndex[p] is the last card
    // control of position p: the plays of a shown hand take their pictures from the end.
    bool HandShown = false;
    int ShownHandPosition = 0;
    std::array<int, kPositions> LastCardIndex{};
    // The position whose bubble is up (bids and plays).
    int BubblePosition = 0;
    // Command 6s this hand.
    int PlayCount = 0;
    // Cards each other position has played this hand: its next played card uses that slot.
    std::array<int, kPositions> PlayedSoFar{};
    // The current trick on the table and the trick before it.
    TrickCards PlayedCards;
    TrickCards PreviousTrick;
    BombTally Bombs;
    // Bomb points of the hand per position, shown in the score labels at the settlement.
    std::array<std::int32_t, kPositions> RunningScore{};
    // Players who have emptied their hands, in order (0..3).
    int FinishOrder = 0;
    // The local player leads the trick: no pass.
    bool MustLead = false;
    // The previous-trick view may be opened (false while it is shown).
    bool LastRoundReady = false;

    // --- chat --------------------------------------------------------------------------------
    // The line the chat input hands to the send path; emptied when it is sent.
    std::string OutgoingChatText;

    std::uint8_t LocalSeat() const { return PlayerRecords[0].seat; }

    // Forgets the player at `position` (name, seat, profile); the count is the caller's.
    void ForgetPlayer(int position);
};

} // namespace qfpy::state
