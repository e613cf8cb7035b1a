#include "rules/hand.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace qfpy::rules {

namespace {

inline constexpr int kJokerBombCards = 4;

// `codeAt` yields a reference to the code of slot i.
template <typename CodeAt> void ExchangePasses(int n, CodeAt codeAt)
{
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (Rank(codeAt(i)) < Rank(codeAt(j))) {
                std::swap(codeAt(i), codeAt(j));
            }
        }
    }
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (Rank(codeAt(i)) == Rank(codeAt(j)) && SuitBit(codeAt(i)) < SuitBit(codeAt(j))) {
                std::swap(codeAt(i), codeAt(j));
            }
        }
    }
}

// Ranks below this take the fast path; every real card's rank (3..17) does.
inline constexpr int kFastRanks = 32;
// Positions are bits of one 64-bit mask.
inline constexpr std::size_t kFastMaxCards = 64;

// The rank pass, "for i, for j > i: if Rank(i) < Rank(j) swap", computed to the same result
// without its inner scan. In step i the card at i is carried right and swapped with every
// later card whose rank beats the highest rank carried so far (the running records): i takes
// the last record, each record position the previous record's card, the first record position
// the old card at i. With atLeast[v] the positions after i holding a rank of v or more, the
// record for each rank v above the carried one is the lowest such position, f(v); f rises with
// v, its distinct values are the records, and after the step exactly f(v) has left atLeast[v]
// (it now holds the record below it).
void RankPassFast(CardCode* codes, int n)
{
    std::array<std::uint64_t, kFastRanks + 1> atLeast{};
    for (int p = 0; p < n; ++p)
        atLeast[static_cast<std::size_t>(Rank(codes[p]))] |= std::uint64_t{1} << p;
    for (int v = kFastRanks - 1; v >= 0; --v)
        atLeast[static_cast<std::size_t>(v)] |= atLeast[static_cast<std::size_t>(v + 1)];
    for (int i = 0; i + 1 < n; ++i) {
        const std::uint64_t after = ~std::uint64_t{0} << i << 1;
        CardCode carried = codes[i];
        int previous = i;
        for (int v = Rank(carried) + 1; v < kFastRanks; ++v) {
            std::uint64_t& mask = atLeast[static_cast<std::size_t>(v)];
            const std::uint64_t positions = mask & after;
            if (positions == 0)
                break;
            const int p = std::countr_zero(positions);
            mask &= ~(std::uint64_t{1} << p);
            const bool record = p != previous;
            const CardCode there = codes[p];
            codes[p] = record ? carried : there;
            carried = record ? there : carried;
            previous = p;
        }
        codes[i] = carried;
    }
}

// Both passes on codes whose ranks are below kFastRanks and whose count fits a mask; false
// (nothing changed) for anything else.
bool SortHandFast(std::span<CardCode> codes)
{
    const std::size_t n = codes.size();
    if (n > kFastMaxCards)
        return false;
    for (CardCode code : codes) {
        if (Rank(code) >= kFastRanks)
            return false;
    }
    RankPassFast(codes.data(), static_cast<int>(n));
    // The suit pass only ever exchanges cards of one rank, and after the rank pass each rank is
    // one short block (eight cards at most in two decks): the literal pass, block by block.
    std::size_t start = 0;
    while (start < n) {
        std::size_t end = start + 1;
        while (end < n && Rank(codes[end]) == Rank(codes[start]))
            ++end;
        for (std::size_t i = start; i + 1 < end; ++i) {
            for (std::size_t j = i + 1; j < end; ++j) {
                if (SuitBit(codes[i]) < SuitBit(codes[j]))
                    std::swap(codes[i], codes[j]);
            }
        }
        start = end;
    }
    return true;
}

} // namespace

void SortHandByPasses(std::span<CardCode> codes)
{
    ExchangePasses(
        static_cast<int>(codes.size()), [&](int i) -> CardCode& { return codes[static_cast<std::size_t>(i)]; });
}

void SortHand(std::span<CardCode> codes)
{
    // Already in hand order: neither pass would exchange anything.
    const auto before
        = [](CardCode a, CardCode b) { return Rank(a) < Rank(b) || (Rank(a) == Rank(b) && SuitBit(a) < SuitBit(b)); };
    if (std::adjacent_find(codes.begin(), codes.end(), before) == codes.end())
        return;
    if (!SortHandFast(codes))
        SortHandByPasses(codes);
}

bool HoldsJokerBomb(std::span<const CardCode> hand)
{
    if (hand.size() < kJokerBombCards) {
        return false;
    }
    return std::all_of(hand.begin(), hand.begin() + kJokerBombCards, IsJoker);
}

} // namespace qfpy::rules
