#pragma once

// Bomb points and the settlement of a hand, as numbers; the table turns them into packets.

#include <array>
#include <cstdint>

#include "rules/card.h"
#include "rules/classify.h"
#include "wire/views.h"

namespace qfpy::server {

inline constexpr int kSeatCount = rules::kSeats;
inline constexpr int kTaxPercent = 3;
inline constexpr int kPercent = 100;
inline constexpr int kLandlordShare = 3; // the landlord wins or loses three farmers' stakes
inline constexpr int kShownMultiplier = 2;
// Bombs of five or more cards and the four jokers score; from the ninth on they score nothing.
inline constexpr int kBombCap = 8;

// Bomb points of one hand, in points (bid × weight), per seat index. Zero-sum.
struct BombLedger {
    std::array<std::int64_t, kSeatCount> points{};
    int scoringBombs = 0;
    bool capReached = false;

    // A bomb of `type` by `seat` with the standing bid `bid`.
    void Add(int seat, rules::PlayType type, int bid);
};

struct SettlementInput {
    int landlord = 0; // seat index
    bool landlordWon = false;
    int bid = 0; // 10, 20 or 30
    std::uint32_t roomValue = 1;
    bool shown = false;
    BombLedger bombs;
    std::array<std::int64_t, kSeatCount> coins{}; // before the hand
};

struct SeatSettlement {
    std::int64_t total = 0; // signed, before tax: hand score × multiplier + bomb points × room
    std::uint64_t totalBeforeTax = 0; // |total|
    std::uint64_t finalTotal = 0; // winners: after the 3 % tax; losers: what they pay (≤ coins)
    wire::HandResult result = wire::HandResult::Draw;
    bool sideWon = false;
    std::int64_t coinsAfter = 0; // never below 0
};

std::array<SeatSettlement, kSeatCount> SettleHand(const SettlementInput& in);

} // namespace qfpy::server
