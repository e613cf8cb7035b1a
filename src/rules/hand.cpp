#include "rules/hand.h"

#include <algorithm>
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

} // namespace

void SortHand(std::span<CardCode> codes)
{
    ExchangePasses(
        static_cast<int>(codes.size()), [&](int i) -> CardCode& { return codes[static_cast<std::size_t>(i)]; });
}

bool HoldsJokerBomb(std::span<const CardCode> hand)
{
    if (hand.size() < kJokerBombCards) {
        return false;
    }
    return std::all_of(hand.begin(), hand.begin() + kJokerBombCards, IsJoker);
}

} // namespace qfpy::rules
