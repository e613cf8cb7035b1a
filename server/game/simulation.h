#pragma once

// Hands of four computer players with no network, through the same table code as the server.

#include <array>
#include <cstdint>

#include "strategy/strategy.h"

namespace qfpy::server {

struct SimulationSummary {
    std::uint64_t hands = 0;
    std::uint64_t landlordWins = 0;
    std::uint64_t bombs = 0;
    std::uint64_t redeals = 0;
    std::uint64_t violations = 0; // refused answers of computer players, failed self-checks
    double seconds = 0;

    double LandlordWinRate() const { return hands ? static_cast<double>(landlordWins) / hands : 0; }
    double BombsPerHand() const { return hands ? static_cast<double>(bombs) / hands : 0; }
    double HandsPerSecond() const { return seconds > 0 ? hands / seconds : 0; }
};

SimulationSummary Simulate(std::uint64_t hands, std::uint64_t seed, strategy::Kind kind = strategy::Kind::New);

} // namespace qfpy::server

namespace qfpy::server {

// Two strategies on the same deals: each deal is played twice, first with `first` in seats 0
// and 2 and `second` in seats 1 and 3, then with the seats swapped. Scores are the settlement's
// totals before tax at a stake of 1, per seat.
struct DuelSide {
    double scoreSum = 0; // over every seat-hand this side played
    std::uint64_t seatHands = 0;
    std::uint64_t landlordHands = 0;
    std::uint64_t landlordWins = 0;
    std::uint64_t farmerHands = 0; // seat-hands as a farmer
    std::uint64_t farmerWins = 0;

    double MeanScore() const { return seatHands ? scoreSum / static_cast<double>(seatHands) : 0; }
    double LandlordWinRate() const
    {
        return landlordHands ? static_cast<double>(landlordWins) / static_cast<double>(landlordHands) : 0;
    }
    double FarmerWinRate() const
    {
        return farmerHands ? static_cast<double>(farmerWins) / static_cast<double>(farmerHands) : 0;
    }
};

struct DuelSummary {
    std::uint64_t deals = 0;
    std::uint64_t hands = 0;
    std::array<DuelSide, 2> sides{};
    // Per deal, the first side's mean score per seat and hand less the second's: its mean and
    // the half width of its 95 % interval.
    double difference = 0;
    double halfWidth = 0;
    double meanAbsoluteScore = 0; // per seat and hand, both sides
    std::uint64_t redeals = 0;
    std::uint64_t violations = 0;
    double seconds = 0;

    double HandsPerSecond() const { return seconds > 0 ? static_cast<double>(hands) / seconds : 0; }
};

DuelSummary Duel(std::uint64_t deals, std::uint64_t seed, strategy::Kind first, strategy::Kind second);

} // namespace qfpy::server
