// Hands of four computer players through the server's table code, no network. Target: at least
// 20,000 hands per second on one core (items_per_second below).
#include <benchmark/benchmark.h>

#include "game/simulation.h"

namespace {

constexpr std::uint64_t kHandsPerRun = 2000;

void BM_SimulateHands(benchmark::State& state)
{
    std::uint64_t seed = 1;
    std::uint64_t hands = 0;
    for (auto _ : state) {
        const auto summary = qfpy::server::Simulate(kHandsPerRun, seed++);
        if (summary.violations != 0)
            state.SkipWithError("rule violation");
        hands += summary.hands;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(hands));
}

BENCHMARK(BM_SimulateHands)->Unit(benchmark::kMillisecond);

} // namespace
