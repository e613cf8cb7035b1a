// SortHand on 33-card hands (a landlord's hand after the bottom cards), against the literal
// two exchange passes it must equal. Target: at most 200 ns per 33-card hand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "rules/hand.h"

namespace {

using qfpy::rules::CardCode;
namespace rules = qfpy::rules;

constexpr int kHands = 256;

std::vector<std::vector<CardCode>> Hands()
{
    std::vector<CardCode> deck;
    for (int id = 0; id < rules::kDeckCards; ++id) {
        const int k = id % 54;
        deck.push_back(k < 52 ? rules::MakeCard(rules::kRankThree + k / 4, 1 << (k % 4), id)
                              : rules::MakeCard(k == 52 ? rules::kRankSmallJoker : rules::kRankBigJoker, 0, id));
    }
    std::mt19937 random(1);
    std::vector<std::vector<CardCode>> hands;
    for (int h = 0; h < kHands; ++h) {
        std::shuffle(deck.begin(), deck.end(), random);
        hands.emplace_back(deck.begin(), deck.begin() + rules::kMaxHandCards);
    }
    return hands;
}

template <void (*Sort)(std::span<CardCode>)> void BM_Sort33(benchmark::State& state)
{
    const auto hands = Hands();
    std::vector<CardCode> work(rules::kMaxHandCards);
    std::size_t h = 0;
    for (auto _ : state) {
        std::copy(hands[h].begin(), hands[h].end(), work.begin());
        Sort(work);
        benchmark::DoNotOptimize(work.data());
        h = (h + 1) % hands.size();
    }
}

void SortFast(std::span<CardCode> c)
{
    rules::SortHand(c);
}
void SortPasses(std::span<CardCode> c)
{
    rules::SortHandByPasses(c);
}

// A hand that is already in hand order, as the server's hands and most selections are.
void BM_SortSorted33(benchmark::State& state)
{
    auto hands = Hands();
    for (auto& h : hands)
        rules::SortHand(h);
    std::vector<CardCode> work(rules::kMaxHandCards);
    std::size_t h = 0;
    for (auto _ : state) {
        std::copy(hands[h].begin(), hands[h].end(), work.begin());
        rules::SortHand(work);
        benchmark::DoNotOptimize(work.data());
        h = (h + 1) % hands.size();
    }
}

BENCHMARK(BM_Sort33<SortFast>)->Name("SortHand/33");
BENCHMARK(BM_SortSorted33)->Name("SortHand/33-in-hand-order");
BENCHMARK(BM_Sort33<SortPasses>)->Name("SortHandByPasses/33");

} // namespace
