// One decision of the computer player on random hands of 25 to 33 cards, leading and
// following. Target: under 50 µs at the 99th percentile (the p99_us counter of
// BM_ChoosePlayPercentiles), so that the simulation keeps above 10,000 hands per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "rules/hand.h"
#include "strategy/strategy.h"

namespace {

using qfpy::rules::CardCode;
namespace rules = qfpy::rules;
namespace strategy = qfpy::strategy;

// With 4000 samples the percentile counters read index 2000 for p50 and 4000 * 99 / 100 = 3960 for
// p99.
constexpr int kSituations = 4000;

// A hand plus a decision drawn from other cards, used as the play to follow when leading is false.
struct Sample {
    std::vector<CardCode> hand;
    strategy::Decision last;
    bool leading = true;
    int landlord = 0;
};

std::vector<Sample> Samples()
{
    std::vector<CardCode> deck;
    for (int copy = 0; copy < 2; ++copy) {
        for (int rank = rules::kLowestRank; rank <= rules::kRankTwo; ++rank) {
            // Suit bits 1, 2, 4 and 8.
            for (int suit = 1; suit <= 8; suit *= 2)
                deck.push_back(rules::MakeCard(rank, suit, static_cast<int>(deck.size())));
        }
        deck.push_back(rules::MakeCard(rules::kRankSmallJoker, 0, static_cast<int>(deck.size())));
        deck.push_back(rules::MakeCard(rules::kRankBigJoker, 0, static_cast<int>(deck.size())));
    }
    std::mt19937 random(7);
    std::vector<Sample> samples;
    for (int i = 0; i < kSituations; ++i) {
        std::shuffle(deck.begin(), deck.end(), random);
        Sample s;
        // random() % 9 is 0..8, so hands hold 25 to 33 cards.
        const long size = 25 + static_cast<long>(random() % 9);
        s.hand.assign(deck.begin(), deck.begin() + size);
        rules::SortHand(s.hand);
        // Cards 50–74 of the shuffled deck; hands take at most the first 33, so the two never
        // share a card.
        std::vector<CardCode> other(deck.begin() + 50, deck.begin() + 75);
        rules::SortHand(other);
        strategy::Situation lead;
        lead.hand = other;
        // The old strategy, given only this hand, picks the play that samples which do not lead
        // must follow.
        s.last = strategy::ChoosePlay(strategy::Kind::Old, lead);
        // Even samples lead, odd ones follow.
        s.leading = i % 2 == 0;
        s.landlord = static_cast<int>(random() % 4);
        samples.push_back(std::move(s));
    }
    return samples;
}

strategy::Situation SituationOf(const Sample& sample)
{
    strategy::Situation s;
    s.hand = sample.hand;
    s.landlord = sample.landlord;
    s.leading = sample.leading;
    if (!sample.leading) {
        s.lastType = sample.last.type;
        s.lastCards = sample.last.Cards();
        // 1 + landlord % 3 maps landlords 0, 1, 2, 3 to 1, 2, 3, 1, so the last player is never
        // the landlord.
        s.lastPlayer = 1 + sample.landlord % 3;
    }
    return s;
}

void BM_ChoosePlay(benchmark::State& state)
{
    const auto samples = Samples();
    std::size_t i = 0;
    for (auto _ : state) {
        // The Situation is built inside the timed loop, so copying the hand is part of each
        // timing.
        const strategy::Situation s = SituationOf(samples[i++ % samples.size()]);
        benchmark::DoNotOptimize(strategy::ChoosePlay(strategy::Kind::New, s));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChoosePlay);

// Every sample timed on its own; the counters are the 50th, 99th percentile and the slowest.
void BM_ChoosePlayPercentiles(benchmark::State& state)
{
    const auto samples = Samples();
    std::vector<double> micros(samples.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const strategy::Situation s = SituationOf(samples[i]);
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(strategy::ChoosePlay(strategy::Kind::New, s));
            // Each iteration overwrites every entry, so the counters come from the last pass over
            // the samples.
            micros[i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
    }
    // Sorting puts the slowest sample last, which becomes max_us.
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}
BENCHMARK(BM_ChoosePlayPercentiles)->Unit(benchmark::kMillisecond);

void BM_ChooseBid(benchmark::State& state)
{
    const auto samples = Samples();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(strategy::ChooseBid(strategy::Kind::New, samples[i++ % samples.size()].hand, 0));
}
BENCHMARK(BM_ChooseBid);

} // namespace
