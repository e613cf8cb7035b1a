#include "game/simulation.h"

#include <chrono>

#include "game/table.h"

namespace qfpy::server {

namespace {

// Computer players need none of the packets, and nothing is stored.
class NullOutput final : public TableOutput {
public:
    void Send(int, int, const wire::Packet&) override { }
    CommitResult CommitHand(const SettledHand&) override { return CommitResult::Stored; }
    void Log(int, int, std::string_view) override { }
    void SeatClosed(int, int) override { }
};

} // namespace

SimulationSummary Simulate(std::uint64_t hands, std::uint64_t seed)
{
    TableConfig config;
    config.bots = kSeatCount;
    config.botsPlayAlone = true;
    config.botChat = false;
    config.botDelayMs = 0;
    config.botThinkMs = 0;
    config.dealMs = 0;
    config.botReadyMs = 0;
    config.startLimitMs = 0;
    config.readyLimitMs = 0;
    NullOutput output;
    Table table(1, config, output, seed);

    const auto start = std::chrono::steady_clock::now();
    std::int64_t now = 0;
    table.SeatComputerPlayers(now);
    SimulationSummary summary;
    while (table.Stats().hands < hands) {
        if (table.Step(now))
            continue;
        const auto next = table.NextEvent();
        if (!next) {
            // A table that waits for nothing can never finish a hand.
            ++summary.violations;
            break;
        }
        now = *next;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const TableStats& stats = table.Stats();
    summary.hands = stats.hands;
    summary.landlordWins = stats.landlordWins;
    summary.bombs = stats.bombs;
    summary.redeals = stats.redeals;
    summary.violations += stats.violations;
    summary.seconds = elapsed.count();
    return summary;
}

} // namespace qfpy::server
