/*
 * Records the play to beat and decides whether a classified selection may follow it. Record keeps
 * each card's rank and suit. MayPlay accepts any valid selection when leading and otherwise defers
 * to BeatsLastPlay, which compares type, size and key rank.
 */
#include "rules/compare.h"

#include <algorithm>

namespace qfpy::rules {

void LastPlayRecord::Record(PlayType type, std::span<const CardCode> cards)
{
    const std::size_t n = std::min<std::size_t>(cards.size(), kMaxPlayCards);
    LastPlayType = type;
    LastPlayCount = static_cast<std::uint8_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        // MakeCard keeps only rank and suit, dropping the card id. Slots past n keep old codes,
        // which Cards() hides through the count.
        LastPlayCards[i] = MakeCard(Rank(cards[i]), SuitBit(cards[i]));
    }
}

bool BeatsLastPlay(std::span<const CardCode> sel, PlayType selType, std::span<const CardCode> last, PlayType lastType)
{
    const auto inBounds
        = [](std::span<const CardCode> cards) { return !cards.empty() && cards.size() <= kMaxPlayCards; };
    if (selType == PlayType::Invalid || !IsPlayTypeCode(static_cast<int>(selType))
        || !IsPlayTypeCode(static_cast<int>(lastType)) || !inBounds(sel)) {
        return false;
    }
    const bool sameSize = sel.size() == last.size();
    if (selType == lastType && sameSize) {
        // Only the key card's rank counts, so suits never decide. last is checked for a card
        // before last[0] is read.
        return inBounds(last) && Rank(sel[0]) > Rank(last[0]);
    }
    if (selType == PlayType::TripleRunWithPairRun && lastType == PlayType::TripleRunWithPairs) {
        return sameSize && inBounds(last) && Rank(sel[0]) > Rank(last[0]);
    }
    // Bomb values lie above 8, so a bomb beats any non-bomb, and Bomb6 (11) beats Bomb5 (10).
    // Equal bomb types were settled above by rank.
    return IsBomb(selType) && selType > lastType;
}

bool MayPlay(std::span<const CardCode> sel, PlayType selType, const LastPlayRecord& last)
{
    if (selType == PlayType::Invalid) {
        return false;
    }
    if (last.LastPlayType == PlayType::Invalid) {
        return !sel.empty() && sel.size() <= kMaxPlayCards;
    }
    return BeatsLastPlay(sel, selType, last.Cards(), last.LastPlayType);
}

bool MayPlay(const CurrentPlay& selection, const LastPlayRecord& last)
{
    return MayPlay(selection.Cards(), selection.type, last);
}

} // namespace qfpy::rules
