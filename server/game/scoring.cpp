/*
 * Settles a hand's coins. BombLedger::Add is called for each play and accumulates every seat's
 * bomb points, up to kBombCap scoring bombs. SettleHand then combines bid, room value, the
 * shown-hand multiplier and those points for each seat. It taxes a winning total and caps a losing
 * one at the seat's coins.
 */
#include "game/scoring.h"

#include <algorithm>

namespace qfpy::server {

void BombLedger::Add(int seat, rules::PlayType type, int bid)
{
    // Plays with weight 0 are not bombs and leave the ledger untouched.
    const int weight = rules::BombWeight(type);
    if (weight == 0)
        return;
    // capReached is set when the cap is reached and on every bomb after it; those later bombs
    // score nothing.
    if (scoringBombs >= kBombCap) {
        capReached = true;
        return;
    }
    ++scoringBombs;
    capReached = scoringBombs >= kBombCap;
    // The bomber gains kBombGainFactor times what each other seat loses.
    const std::int64_t loss = static_cast<std::int64_t>(weight) * bid;
    for (int s = 0; s < kSeatCount; ++s)
        points[static_cast<std::size_t>(s)] += s == seat ? rules::kBombGainFactor * loss : -loss;
}

std::array<SeatSettlement, kSeatCount> SettleHand(const SettlementInput& in)
{
    std::array<SeatSettlement, kSeatCount> out{};
    const std::int64_t stake = static_cast<std::int64_t>(in.bid) * in.roomValue;
    const std::int64_t multiplier = in.shown ? kShownMultiplier : 1;
    for (int s = 0; s < kSeatCount; ++s) {
        const auto i = static_cast<std::size_t>(s);
        SeatSettlement& seat = out[i];
        const bool landlord = s == in.landlord;
        seat.sideWon = landlord == in.landlordWon;
        // The landlord's hand score is kLandlordShare stakes, each farmer's one stake; the sign
        // follows whether the seat's side won.
        const std::int64_t handScore = (landlord ? kLandlordShare * stake : stake) * (seat.sideWon ? 1 : -1);
        // The shown multiplier scales only the hand score; bomb points are scaled by the room
        // value alone.
        seat.total = handScore * multiplier + in.bombs.points[i] * static_cast<std::int64_t>(in.roomValue);
        seat.totalBeforeTax = static_cast<std::uint64_t>(seat.total < 0 ? -seat.total : seat.total);
        const std::int64_t coins = std::max<std::int64_t>(in.coins[i], 0);
        if (seat.total > 0) {
            seat.result = wire::HandResult::Won;
            // Integer division rounds the tax down.
            const std::uint64_t tax = seat.totalBeforeTax * kTaxPercent / kPercent;
            seat.finalTotal = seat.totalBeforeTax - tax;
            seat.coinsAfter = coins + static_cast<std::int64_t>(seat.finalTotal);
        } else if (seat.total < 0) {
            seat.result = wire::HandResult::Lost;
            // A loss is capped at the coins held, with negative coins treated as 0, so coinsAfter
            // never goes below zero.
            seat.finalTotal = std::min<std::uint64_t>(seat.totalBeforeTax, static_cast<std::uint64_t>(coins));
            seat.coinsAfter = coins - static_cast<std::int64_t>(seat.finalTotal);
        } else {
            seat.result = wire::HandResult::Draw;
            seat.coinsAfter = coins;
        }
    }
    return out;
}

} // namespace qfpy::server
