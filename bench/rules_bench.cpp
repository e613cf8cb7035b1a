// Timings of the card rules over realistic inputs: selections from singles to 33-card runs and
// airplanes with near-misses among them, and hints for dealt 25- and 33-card hands against
// plays the other players could make. Inputs are built before timing; each timed call gets a
// fresh copy where the call reorders its cards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <string_view>
#include <vector>

#include "rules/classify.h"
#include "rules/compare.h"
#include "rules/hand.h"
#include "rules/hint.h"

namespace {

using qfpy::rules::CardCode;
using qfpy::rules::PlayType;
namespace rules = qfpy::rules;

// Suit bits are 1 << s for s in 0..3, that is 1, 2, 4 and 8.
constexpr int kSuits = 4;
// Deals returns exactly this many cases; every loop below wraps its index to 0 after the last one.
constexpr int kCases = 512;

// "6 6 6 5 5 5 4 4 3 3" (ranks as numbers, 14 = A, 15 = 2, 16/17 jokers), suits cycling so
// that equal ranks differ as in a real hand.
std::vector<CardCode> Ranks(std::string_view text)
{
    std::vector<CardCode> cards;
    int suit = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        // Digits accumulate in decimal: "15" gives 1 * 10 + 5 = 15.
        int rank = 0;
        while (at < text.size() && text[at] != ' ')
            rank = rank * 10 + (text[at++] - '0');
        // Ranks above kRankTwo get suit bit 0 and leave the cycle alone, so "17 16 9 9" gives
        // suits 0, 0, 1 and 2.
        const int suitBit = rank > rules::kRankTwo ? 0 : 1 << (suit++ % kSuits);
        cards.push_back(rules::MakeCard(rank, suitBit));
    }
    rules::SortHand(cards);
    return cards;
}

// Selections a player submits, and near-misses of each shape.
const std::vector<std::vector<CardCode>>& SelectionMix()
{
    // Built once on the first call; later calls return the same vector.
    static const std::vector<std::vector<CardCode>> mix = [] {
        const char* texts[] = {
            "3",
            "15",
            "17",
            "9 9",
            "17 16",
            "13 13 13",
            "13 13 12",
            "5 5 4 4 4",
            "5 5 5 4 3",
            "15 15 15 15",
            "17 17 16 16",
            "7 7 7 7 7",
            "7 7 7 7 7 7 7 7",
            "14 14 13 13 12 12",
            "5 5 5 5 4 4",
            "9 9 8 8 7 7 6 6",
            "9 9 8 8 6 6 5 5",
            "12 12 11 11 10 10 9 9 8 8 7 7 6 6 5 5 4 4 3 3",
            "14 14 13 13 12 12 11 11 10 10 9 9 8 8 7 7 6 6 5 5 4 4 3 3",
            "14 14 14 13 13 13",
            "6 6 5 5 5 4 4 4 3",
            "8 8 8 7 7 7 6 6 6 5 5 5",
            "8 8 8 7 7 7 6 6 6 5 5 4",
            "6 6 6 5 5 5 4 4 3 3",
            "6 6 5 5 5 4 4 4 3 3",
            "6 6 6 6 6 5 5 5 5 5",
            "6 6 6 5 5 5 4 4 4 4",
            "13 13 13 12 12 12 11 11 11 9 9 7 7 5 5",
            "14 12 11 9 9 9 8 8 8 6 5 5 4 4 3",
            "14 14 14 13 13 13 12 12 12 11 11 11 10 10 10 8 8 6 6 5 5 4 4 3 3",
            "14 14 14 13 13 13 12 12 12 11 11 11 10 10 10 9 9 9 8 8 7 7 6 6 5 5 4 4 3 3",
            "14 14 14 13 13 13 12 12 12 11 11 11 10 10 10 9 9 9 8 8 8 7 7 7 6 6 6 5 5 5 4 4 4",
            "14 14 14 13 13 13 12 12 12 11 11 11 10 10 10 9 9 9 8 8 8 7 7 7 6 6 6 5 5 5 4 4 3",
            "7 7 7 6 6 6 5 5 5 4 4",
            "9 9 9 9 9 9 9 8",
        };
        std::vector<std::vector<CardCode>> out;
        for (const char* t : texts)
            out.push_back(Ranks(t));
        return out;
    }();
    return mix;
}

// Two copies of every card; the third MakeCard argument is the card's position in the deck, so no
// two cards share it even when rank and suit match.
std::vector<CardCode> Deck()
{
    std::vector<CardCode> deck;
    for (int copy = 0; copy < 2; ++copy) {
        for (int rank = rules::kLowestRank; rank <= rules::kRankTwo; ++rank) {
            for (int s = 0; s < kSuits; ++s)
                deck.push_back(rules::MakeCard(rank, 1 << s, static_cast<int>(deck.size())));
        }
        deck.push_back(rules::MakeCard(rules::kRankSmallJoker, 0, static_cast<int>(deck.size())));
        deck.push_back(rules::MakeCard(rules::kRankBigJoker, 0, static_cast<int>(deck.size())));
    }
    return deck;
}

// A hand plus the play it has to follow; lastType stays Invalid only until RandomLastPlay
// succeeds.
struct FollowCase {
    std::vector<CardCode> hand;
    PlayType lastType = PlayType::Invalid;
    std::vector<CardCode> last;
};

// Takes k cards of `rank` from a sorted set of cards.
bool Take(const std::vector<CardCode>& from, int rank, int k, std::vector<CardCode>& out)
{
    for (const CardCode c : from) {
        if (k > 0 && rules::Rank(c) == rank) {
            out.push_back(c);
            --k;
        }
    }
    return k == 0;
}

// A play of a random shape that the other players' cards can make, classified.
bool RandomLastPlay(const std::vector<CardCode>& others, std::mt19937& rng, FollowCase& c)
{
    // Both bounds are inclusive.
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<CardCode> out;
    bool ok = true;
    // Consecutive ranks going down from a random top; the top is at least kLowestRank + length -
    // 1, so the lowest rank is never below kLowestRank (length 3 gives top ≥ kLowestRank + 2). The
    // run stops at the first rank the other cards lack.
    const auto run = [&](int length, int per) {
        const int top = pick(rules::kLowestRank + length - 1, rules::kHighestRunRank);
        for (int r = top; r > top - length && ok; --r)
            ok = Take(others, r, per, out);
    };
    // Eight shapes: one, two or three of a rank, runs of 3–8 pairs or 2–4 triples, a triple with a
    // pair, a run of triples with as many pairs, and 4–6 cards of one rank.
    switch (pick(1, 8)) {
    case 1:
        ok = Take(others, pick(3, 17), 1, out);
        break;
    case 2:
        ok = Take(others, pick(3, 17), 2, out);
        break;
    case 3:
        ok = Take(others, pick(3, 15), 3, out);
        break;
    case 4:
        run(pick(3, 8), 2);
        break;
    case 5:
        run(pick(2, 4), 3);
        break;
    case 6:
        ok = Take(others, pick(3, 15), 3, out) && Take(others, pick(3, 17), 2, out);
        break;
    case 7: {
        const int t = pick(2, 4);
        run(t, 3);
        for (int i = 0; i < t && ok; ++i)
            ok = Take(others, pick(3, 15), 2, out);
        break;
    }
    default:
        ok = Take(others, pick(3, 15), pick(4, 6), out);
        break;
    }
    // On a miss the caller draws again, so out is dropped.
    if (!ok)
        return false;
    rules::SortHand(out);
    c.lastType = rules::ClassifyPlay(out, false);
    c.last = out;
    // last and lastType are written even for an Invalid play; the next attempt overwrites them.
    return c.lastType != PlayType::Invalid;
}

std::vector<FollowCase> Deals(int handSize)
{
    std::vector<FollowCase> cases;
    // Seeded with the hand size, so each size gets the same cases on every run and the two sizes
    // get different ones.
    std::mt19937 rng(static_cast<std::mt19937::result_type>(handSize));
    while (static_cast<int>(cases.size()) < kCases) {
        auto deck = Deck();
        std::shuffle(deck.begin(), deck.end(), rng);
        FollowCase c;
        // The first handSize cards of the shuffled deck are the hand; the rest are the cards the
        // other players may play from.
        c.hand.assign(deck.begin(), deck.begin() + handSize);
        std::vector<CardCode> others(deck.begin() + handSize, deck.end());
        rules::SortHand(c.hand);
        rules::SortHand(others);
        // Retries draw from the same generator, so every retry shifts all later cases.
        while (!RandomLastPlay(others, rng, c)) { }
        cases.push_back(std::move(c));
    }
    return cases;
}

// The dealt hints' proposals and one-card mutations of them: what computer players classify.
std::vector<std::vector<CardCode>> DealtSelections()
{
    std::vector<std::vector<CardCode>> out;
    // A fixed seed keeps the near-misses the same from run to run.
    std::mt19937 rng(7);
    for (const FollowCase& c : Deals(rules::kMaxHandCards)) {
        rules::HintList hints;
        rules::ComputeFollowHints(c.hand, c.lastType, c.last, hints);
        for (const auto& option : hints.Options()) {
            std::vector<CardCode> sel(option.Cards().begin(), option.Cards().end());
            rules::SortHand(sel);
            out.push_back(sel);
            // Replaces a random position with a random card of the hand, which may equal the card
            // replaced or one already selected.
            sel[rng() % sel.size()] = c.hand[rng() % c.hand.size()]; // a near-miss
            rules::SortHand(sel);
            out.push_back(sel);
        }
    }
    return out;
}

void ClassifyOver(benchmark::State& state, const std::vector<std::vector<CardCode>>& selections)
{
    // Every selection must fit in kMaxPlayCards cards; std::copy writes past nothing only then.
    std::array<CardCode, rules::kMaxPlayCards> buffer{};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& sel = selections[i];
        std::copy(sel.begin(), sel.end(), buffer.begin());
        const PlayType type = rules::ClassifyPlay(std::span<CardCode>(buffer).first(sel.size()), false);
        benchmark::DoNotOptimize(type);
        benchmark::DoNotOptimize(buffer);
        // Each selection gets an equal share of the iterations over a long run.
        i = i + 1 == selections.size() ? 0 : i + 1;
    }
    // One item is one classification.
    state.SetItemsProcessed(state.iterations());
}

void BM_ClassifyPlay_ShapeMix(benchmark::State& state)
{
    ClassifyOver(state, SelectionMix());
}
BENCHMARK(BM_ClassifyPlay_ShapeMix);

void BM_ClassifyPlay_DealtProposalsAndNearMisses(benchmark::State& state)
{
    // Static, so the deals and their hints are computed once rather than on every run of this
    // benchmark.
    static const auto selections = DealtSelections();
    ClassifyOver(state, selections);
}
BENCHMARK(BM_ClassifyPlay_DealtProposalsAndNearMisses);

void BM_BeatsLastPlay(benchmark::State& state)
{
    // Only the last plays are used; the hand size changes only which plays can be drawn.
    static const auto cases = Deals(rules::kDealtCards);
    std::size_t i = 0;
    for (auto _ : state) {
        const FollowCase& a = cases[i];
        // Each case's play is judged against the next case's, and the last case against the first.
        const FollowCase& b = cases[(i + 1) % cases.size()];
        benchmark::DoNotOptimize(rules::BeatsLastPlay(a.last, a.lastType, b.last, b.lastType));
        i = i + 1 == cases.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BeatsLastPlay);

void BM_ComputeFollowHints(benchmark::State& state)
{
    const auto cases = Deals(static_cast<int>(state.range(0)));
    rules::HintList hints;
    std::size_t i = 0;
    for (auto _ : state) {
        const FollowCase& c = cases[i];
        // The list is reused; Reset clears the previous case's hints before the call fills it
        // again.
        hints.Reset();
        rules::ComputeFollowHints(c.hand, c.lastType, c.last, hints);
        benchmark::DoNotOptimize(hints.HintCount);
        // Makes the writes into hints count as observed, so the call cannot be dropped.
        benchmark::ClobberMemory();
        i = i + 1 == cases.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputeFollowHints)->Arg(rules::kDealtCards)->Arg(rules::kMaxHandCards);

void BM_ComputeLeadHints(benchmark::State& state)
{
    // Deals also draws last plays, but only the hands are used here.
    const auto cases = Deals(static_cast<int>(state.range(0)));
    rules::HintList hints;
    std::size_t i = 0;
    for (auto _ : state) {
        rules::ComputeLeadHints(cases[i].hand, hints);
        benchmark::DoNotOptimize(hints.HintCount);
        benchmark::ClobberMemory();
        i = i + 1 == cases.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputeLeadHints)->Arg(rules::kDealtCards)->Arg(rules::kMaxHandCards);

void BM_SortHand(benchmark::State& state)
{
    // Deals returns sorted hands, so each is shuffled again with seed 3 to give SortHand a random
    // order.
    const auto cases = Deals(static_cast<int>(state.range(0)));
    std::vector<std::vector<CardCode>> shuffled;
    std::mt19937 rng(3);
    for (const auto& c : cases) {
        shuffled.push_back(c.hand);
        std::shuffle(shuffled.back().begin(), shuffled.back().end(), rng);
    }
    // Sized for the larger argument, kMaxHandCards; each timed sort works on the first hand.size()
    // cards.
    std::array<CardCode, rules::kMaxHandCards> buffer{};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& hand = shuffled[i];
        std::copy(hand.begin(), hand.end(), buffer.begin());
        rules::SortHand(std::span<CardCode>(buffer).first(hand.size()));
        benchmark::DoNotOptimize(buffer);
        i = i + 1 == shuffled.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SortHand)->Arg(rules::kDealtCards)->Arg(rules::kMaxHandCards);

} // namespace
