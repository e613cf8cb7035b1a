#include "rules/hand.h"

#include <algorithm>
#include <utility>

namespace qfpy::rules {

namespace {

inline constexpr int kJokerBombCards = 4;

int ClampedCount(int n)
{
    return std::clamp(n, 0, kMaxHandCards);
}

// Both SortHand forms share the passes; `codeAt` yields a reference to the code of slot i.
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

void SortHand(PlayerRecord& record, int n)
{
    ExchangePasses(ClampedCount(n), [&](int i) -> CardCode& { return record.cards[static_cast<std::size_t>(i)].code; });
}

bool HoldsJokerBomb(std::span<const CardCode> hand)
{
    if (hand.size() < kJokerBombCards) {
        return false;
    }
    return std::all_of(hand.begin(), hand.begin() + kJokerBombCards, IsJoker);
}

bool HoldsJokerBomb(const PlayerRecord& local)
{
    // Slots from count upward may hold stale codes of played cards: the count guards them.
    if (local.count < kJokerBombCards) {
        return false;
    }
    return std::all_of(
        local.cards.begin(), local.cards.begin() + kJokerBombCards, [](const HandEntry& e) { return IsJoker(e.code); });
}

bool IsCardInHand(const PlayerRecord& local, int controlIndex)
{
    const auto slots = HandSlots(local);
    return std::any_of(slots.begin(), slots.end(), [&](const HandEntry& e) { return e.CardSlot == controlIndex; });
}

std::span<const HandEntry> HandSlots(const PlayerRecord& record)
{
    return std::span<const HandEntry>(record.cards).first(static_cast<std::size_t>(ClampedCount(record.count)));
}

} // namespace qfpy::rules
