#pragma once

// What a player at the table knows when it must act, and its answer. Seats are counted in turn
// order from the player who acts: 0 is that player, 1 the one who plays after it, then 2 and 3.

#include <array>
#include <cstdint>
#include <span>

#include "rules/card.h"
#include "rules/classify.h"

namespace qfpy::strategy {

inline constexpr int kSeats = rules::kSeats;

struct Situation {
    std::span<const rules::CardCode> hand; // hand order
    // Turn-order index of the landlord (0: the player itself).
    int landlord = 0;
    // Cards each seat still holds, by turn-order index.
    std::array<int, kSeats> cardsLeft{
        rules::kMaxHandCards, rules::kMaxHandCards, rules::kMaxHandCards, rules::kMaxHandCards};
    // Nothing to beat: the player leads a new trick.
    bool leading = true;
    rules::PlayType lastType = rules::PlayType::Invalid;
    std::span<const rules::CardCode> lastCards; // key order
    // Turn-order index of the seat whose play is to beat (1..3); -1 when leading.
    int lastPlayer = -1;
    // Cards played so far this hand by anyone, the player included, counted by rank.
    std::array<std::uint8_t, rules::kRankSlots> played{};
    // The landlord's cards still in his hand when he showed it (empty otherwise).
    std::span<const rules::CardCode> shownHand;

    bool IsLandlord() const { return landlord == 0; }
    bool IsPartner(int seat) const { return seat != landlord && landlord != 0 && seat != 0; }
    bool IsOpponent(int seat) const { return seat != 0 && !IsPartner(seat); }
    bool PartnerLeads() const { return !leading && lastPlayer > 0 && IsPartner(lastPlayer); }
    // Fewest cards any opponent still holds.
    int OpponentFewest() const;
};

struct Decision {
    bool pass = true;
    rules::PlayType type = rules::PlayType::Invalid;
    // Key order, ready to send: CardId of each is what goes on the wire.
    std::array<rules::CardCode, rules::kMaxPlayCards> cards{};
    std::uint8_t count = 0;

    std::span<const rules::CardCode> Cards() const& { return std::span<const rules::CardCode>(cards).first(count); }
};

// Puts the chosen cards of `d` in key order, classifies them and checks them against the play to
// beat; when they may go out they become the play in `out`.
bool CompletePlay(Decision d, const Situation& s, bool jokerBomb, Decision& out);

} // namespace qfpy::strategy
