#pragma once

// Hands of four computer players with no network, through the same table code as the server.

#include <cstdint>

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

SimulationSummary Simulate(std::uint64_t hands, std::uint64_t seed);

} // namespace qfpy::server
