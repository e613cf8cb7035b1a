/*
 * Decides which combination a selection of cards forms and puts it into key order. ClassifyPlay
 * screens the selection (1 to 33 cards, each IsValidCard). ClassifyByCount then uses the card
 * count to choose which shapes to try, through AllSameRank, IsPairRun, IsTripleRun, TripleWithPair
 * and the airplane pair IsTripleRunWithPairs then PairsAreConsecutive. Only TripleWithPair and
 * IsTripleRunWithPairs reorder the span, and only on success. The run tests expect ranks
 * descending as in hand order. A fiveRunMarker flag lives for one classification and carries the
 * ten-card five-set case from the airplane test to the pair check.
 */
#include "rules/classify.h"

#include <algorithm>

namespace qfpy::rules {

namespace {

inline constexpr std::size_t kPairCards = 2;
inline constexpr std::size_t kTripleCards = 3;
inline constexpr std::size_t kAirplaneUnit = 5; // one triple and one pair
inline constexpr std::size_t kMinRunLinks = 2; // runs of triples have at least two
inline constexpr std::size_t kMinPairRunCards = 6;
inline constexpr std::size_t kMinTripleRunCards = 6;
inline constexpr std::size_t kFiveSetAirplaneCards = 10;
inline constexpr std::size_t kFiveSet = 5;

int RankAt(std::span<const CardCode> cards, std::size_t i)
{
    return Rank(cards[i]);
}

// The airplane's checks after it has been recognised: the top triple is at most an ace (so no 2
// or joker leads it), and while all four jokers are kept, no joker rides along as a pair.
bool AirplaneCardsAllowed(std::span<const CardCode> cards, int topTripleRank, bool handHoldsJokerBomb)
{
    // Callers pass the rank of the top triple here. An ace (14) passes; a 2 (15) or a joker
    // leading the triples fails.
    if (topTripleRank > kHighestRunRank) {
        return false;
    }
    // By this point the triples are at most aces, so any joker found can only sit in a pair.
    return !(handHoldsJokerBomb && std::any_of(cards.begin(), cards.end(), IsJoker));
}

// Ten cards: five of one rank directly above five of the next lower rank.
bool IsTwoFiveSets(std::span<const CardCode> cards)
{
    if (cards.size() != kFiveSetAirplaneCards) {
        return false;
    }
    // Positions 1..4 must match position 0 and positions 6..9 must match position 5. For example,
    // 8 8 8 8 8 7 7 7 7 7 passes, while 8 8 8 8 8 6 6 6 6 6 fails at the last test.
    for (std::size_t i = 1; i < kFiveSet; ++i) {
        if (RankAt(cards, i) != RankAt(cards, 0) || RankAt(cards, kFiveSet + i) != RankAt(cards, kFiveSet)) {
            return false;
        }
    }
    return RankAt(cards, 0) == RankAt(cards, kFiveSet) + 1;
}

PlayType Airplane(std::span<CardCode> cards, bool handHoldsJokerBomb, bool& fiveRunMarker)
{
    // On success the cards come back triples first, which PairsAreConsecutive needs in order to
    // find the pairs at position 3t.
    if (!IsTripleRunWithPairs(cards, handHoldsJokerBomb, fiveRunMarker)) {
        return PlayType::Invalid;
    }
    return PairsAreConsecutive(cards, fiveRunMarker) ? PlayType::TripleRunWithPairRun : PlayType::TripleRunWithPairs;
}

// Five cards that are not one rank: AAA BB keeps its order, AA BBB becomes BBB AA so the key
// card is a card of the triple.
PlayType TripleWithPair(std::span<CardCode> cards, bool handHoldsJokerBomb)
{
    const auto c = [&](std::size_t i) { return RankAt(cards, i); };
    // The caller has already taken the all-one-rank case, so at most one of these holds: 9 9 9 4 4
    // is tripleFirst and 9 9 4 4 4 is tripleLast.
    const bool tripleFirst = c(0) == c(1) && c(1) == c(2) && c(3) == c(4);
    const bool tripleLast = c(0) == c(1) && c(2) == c(3) && c(3) == c(4);
    if (!tripleFirst && !tripleLast) {
        return PlayType::Invalid;
    }
    // In either shape one end belongs to the triple and the other to the pair, so checking both
    // ends catches a joker in either part.
    if (handHoldsJokerBomb && (c(0) > kRankTwo || c(4) > kRankTwo)) {
        return PlayType::Invalid;
    }
    if (tripleLast) {
        // Moves the first two cards to the end: 9 9 4 4 4 becomes 4 4 4 9 9.
        std::rotate(cards.begin(), cards.begin() + kPairCards, cards.end());
    }
    return PlayType::TripleWithPair;
}

PlayType ClassifyByCount(std::span<CardCode> cards, bool j, bool& fiveRunMarker)
{
    const std::size_t n = cards.size();
    const auto c = [&](std::size_t i) { return RankAt(cards, i); };
    const auto pairRun = [&] { return IsPairRun(cards) ? PlayType::PairRun : PlayType::Invalid; };
    const auto tripleRun = [&] { return IsTripleRun(cards) ? PlayType::TripleRun : PlayType::Invalid; };
    // The second test is a callable and runs only when the first gives Invalid. This keeps
    // Airplane, which reorders the cards on success, from running after a run has already matched.
    const auto either = [](PlayType first, auto second) { return first != PlayType::Invalid ? first : second(); };

    switch (n) {
    case 1:
        // j is handHoldsJokerBomb. While all four jokers are held, a single card of rank above the
        // 2 is refused.
        return j && c(0) > kRankTwo ? PlayType::Invalid : PlayType::Single;
    case 2:
        // A pair is one rank, so its first card stands for both. A big and a small joker (17 and
        // 16) make no pair.
        if (j && c(0) > kRankTwo) {
            return PlayType::Invalid;
        }
        return AllSameRank(cards) ? PlayType::Pair : PlayType::Invalid;
    case 3:
        return c(0) == c(1) && c(1) == c(2) ? PlayType::Triple : PlayType::Invalid;
    case 4:
        if (!AllSameRank(cards)) {
            return PlayType::Invalid;
        }
        // AllSameRank accepts 17 17 16 16 as one set. Only jokers rank above the 2, so that set is
        // the only one that reaches JokerBomb.
        return c(0) > kRankTwo ? PlayType::JokerBomb : PlayType::Bomb4;
    case 5:
        return AllSameRank(cards) ? PlayType::Bomb5 : TripleWithPair(cards, j);
    case 6:
        if (AllSameRank(cards)) {
            return PlayType::Bomb6;
        }
        // Six cards not of one rank can be three pairs (9 9 8 8 7 7) or two triples (9 9 9 8 8 8).
        return either(pairRun(), tripleRun);
    case 7:
        return AllSameRank(cards) ? PlayType::Bomb7 : PlayType::Invalid;
    case 8:
        return AllSameRank(cards) ? PlayType::Bomb8 : pairRun();
    case 9:
    case 21:
    case 27:
    case 33:
        // Only triple runs have these sizes: 3, 7, 9 or 11 triples. Eleven triples, ace down to 4,
        // make 33 cards.
        return tripleRun();
    case 10:
    case 20:
        // Five or ten pairs, or an airplane of two or four triples with their pairs.
        return either(pairRun(), [&] { return Airplane(cards, j, fiveRunMarker); });
    case 12:
    case 18:
    case 24:
        // Four, six or eight triples, or six, nine or twelve pairs. Twelve pairs (ace down to 3)
        // is the longest pair run.
        return either(tripleRun(), pairRun);
    case 14:
    case 16:
    case 22:
        // Seven, eight or eleven pairs; no other shape has these sizes.
        return pairRun();
    case 15:
    case 30:
        // Five or ten triples, or an airplane of three or six links.
        return either(tripleRun(), [&] { return Airplane(cards, j, fiveRunMarker); });
    case 25:
        // Neither a pair run nor a triple run can have 25 cards.
        return Airplane(cards, j, fiveRunMarker);
    default:
        // Sizes such as 11, 13 or 32 fit no shape.
        return PlayType::Invalid;
    }
}

} // namespace

std::string_view PlayTypeName(PlayType type)
{
    // The table is in enum order so the value indexes it; its 15 entries match kPlayTypeCount.
    static constexpr std::array<std::string_view, kPlayTypeCount> kNames = {
        "Invalid",
        "Single",
        "Pair",
        "Triple",
        "PairRun",
        "TripleRun",
        "TripleWithPair",
        "TripleRunWithPairs",
        "TripleRunWithPairRun",
        "Bomb4",
        "Bomb5",
        "Bomb6",
        "Bomb7",
        "Bomb8",
        "JokerBomb",
    };
    const auto index = static_cast<std::size_t>(type);
    // A value outside 0..14, such as one cast from an unchecked byte, reads as Unknown.
    return index < kNames.size() ? kNames[index] : std::string_view("Unknown");
}

PlayType ClassifyPlay(std::span<CardCode> cards, bool handHoldsJokerBomb)
{
    // After these checks, each case of ClassifyByCount reads only positions below its own size.
    if (cards.empty() || cards.size() > kMaxPlayCards || !std::all_of(cards.begin(), cards.end(), IsValidCard)) {
        return PlayType::Invalid;
    }
    // Belongs to this one classification: only the five-card-set airplane path sets it.
    bool fiveRunMarker = false;
    return ClassifyByCount(cards, handHoldsJokerBomb, fiveRunMarker);
}

PlayType ClassifyPlay(std::span<CardCode> cards, bool handHoldsJokerBomb, CurrentPlay& current)
{
    const PlayType type = ClassifyPlay(cards, handHoldsJokerBomb);
    current.type = type;
    if (type != PlayType::Invalid) {
        current.count = static_cast<std::uint8_t>(cards.size());
        // A successful result has at most 33 cards, so the copy fits current.cards and the count
        // fits its byte.
        std::copy(cards.begin(), cards.end(), current.cards.begin());
    }
    return type;
}

bool AllSameRank(std::span<const CardCode> cards)
{
    const std::size_t n = cards.size();
    if (n <= 1) {
        return true;
    }
    const auto c = [&](std::size_t i) { return RankAt(cards, i); };
    constexpr std::size_t kJokerBombCards = 4;
    // This matches 17 17 16 16 in hand order: the first pair must be big jokers, and the second
    // any pair above the 2. A mixed 17 16 pair is no set.
    if (n == kJokerBombCards && c(0) > kRankSmallJoker && c(1) == c(0) && c(2) > kRankTwo && c(3) == c(2)) {
        return true;
    }
    return std::all_of(cards.begin(), cards.end(), [&](CardCode card) { return Rank(card) == c(0); });
}

bool IsPairRun(std::span<const CardCode> cards)
{
    const std::size_t n = cards.size();
    // Keeping the top rank at or below the ace keeps 2s and jokers out, because the remaining
    // ranks descend from it.
    if (n < kMinPairRunCards || n % kPairCards != 0 || RankAt(cards, 0) > kHighestRunRank) {
        return false;
    }
    for (std::size_t i = 0; i < n; i += kPairCards) {
        if (RankAt(cards, i) != RankAt(cards, i + 1)) {
            return false;
        }
    }
    // Each card must be exactly one rank above the card two places later, so ranks fall by one per
    // pair. For example, 9 9 8 8 7 7 passes and 9 9 7 7 6 6 fails at i = 0.
    for (std::size_t i = 0; i + kPairCards < n; ++i) {
        if (RankAt(cards, i) != RankAt(cards, i + kPairCards) + 1) {
            return false;
        }
    }
    return true;
}

bool IsTripleRun(std::span<const CardCode> cards)
{
    const std::size_t n = cards.size();
    if (n < kMinTripleRunCards || n % kTripleCards != 0 || RankAt(cards, 0) > kHighestRunRank) {
        return false;
    }
    for (std::size_t i = 0; i < n; i += kTripleCards) {
        if (RankAt(cards, i) != RankAt(cards, i + 1) || RankAt(cards, i + 1) != RankAt(cards, i + 2)) {
            return false;
        }
    }
    // This works like the pair test with a stride of three: 9 9 9 8 8 8 checks 9 against 8 + 1
    // three times.
    for (std::size_t i = 0; i + kTripleCards < n; ++i) {
        if (RankAt(cards, i) != RankAt(cards, i + kTripleCards) + 1) {
            return false;
        }
    }
    return true;
}

bool IsTripleRunWithPairs(std::span<CardCode> cards, bool handHoldsJokerBomb, bool& fiveRunMarker)
{
    const std::size_t n = cards.size();
    // Each link is one triple and one pair, five cards. At least two links are needed, and 30
    // cards is the most within 33.
    if (n < kAirplaneUnit * kMinRunLinks || n % kAirplaneUnit != 0 || n > kMaxPlayCards) {
        return false;
    }

    // This runs before the counting, because five of one rank would fail the counting, which
    // accepts only counts of 0, 2 and 3.
    if (IsTwoFiveSets(cards)) {
        if (!AirplaneCardsAllowed(cards, RankAt(cards, 0), handHoldsJokerBomb)) {
            return false;
        }
        // c0 c1 c2 c5 c6 c7 | c3 c4 c8 c9: the two triples, then a pair of each rank.
        const std::array<CardCode, kFiveSetAirplaneCards> old
            = {cards[0], cards[1], cards[2], cards[3], cards[4], cards[5], cards[6], cards[7], cards[8], cards[9]};
        // For example, 8 8 8 8 8 7 7 7 7 7 becomes 8 8 8 7 7 7 8 8 7 7.
        constexpr std::array<std::size_t, kFiveSetAirplaneCards> kOrder = {0, 1, 2, 5, 6, 7, 3, 4, 8, 9};
        for (std::size_t i = 0; i < kFiveSetAirplaneCards; ++i) {
            cards[i] = old[kOrder[i]];
        }
        fiveRunMarker = true;
        return true;
    }

    // The range check guards the array index for callers that skip the screening done by
    // ClassifyPlay.
    std::array<std::uint8_t, kRankSlots> count{};
    for (const CardCode card : cards) {
        const int rank = Rank(card);
        if (rank < kLowestRank || rank > kHighestRank) {
            return false;
        }
        ++count[static_cast<std::size_t>(rank)];
    }
    // For example, with 15 cards t = 3: triples of 9, 10 and J with pairs of 4, 6 and K pass,
    // since topTriple is J, lowTriple is 9 and the span is 3.
    const std::size_t t = n / kAirplaneUnit;
    std::size_t triples = 0;
    std::size_t pairs = 0;
    int topTriple = 0;
    // These start values are replaced by any real triple, since 0 lies below every rank and
    // kRankSlots above it.
    int lowTriple = kRankSlots;
    for (int rank = kLowestRank; rank <= kHighestRank; ++rank) {
        const std::size_t k = count[static_cast<std::size_t>(rank)];
        if (k == kTripleCards) {
            ++triples;
            topTriple = std::max(topTriple, rank);
            lowTriple = std::min(lowTriple, rank);
        } else if (k == kPairCards) {
            ++pairs;
        } else if (k != 0) {
            return false; // singles, four or more of a rank: no part of an airplane
        }
    }
    // t distinct triple ranks spanning exactly t ranks are consecutive; 3t + 2t = n leaves no
    // room for any other card.
    if (triples != t || pairs != t || static_cast<std::size_t>(topTriple - lowTriple + 1) != t) {
        return false;
    }
    if (!AirplaneCardsAllowed(cards, topTriple, handHoldsJokerBomb)) {
        return false;
    }
    // Triples first, then the pairs, each group in the order given (hand order).
    std::array<CardCode, kMaxPlayCards> pairCards{};
    std::size_t front = 0;
    std::size_t back = 0;
    // Writing cards[front] in place never overwrites an unread card, because front never exceeds
    // the index of the card just read. The pairs wait in pairCards.
    for (const CardCode card : cards) {
        if (count[static_cast<std::size_t>(Rank(card))] == kTripleCards) {
            cards[front++] = card;
        } else {
            pairCards[back++] = card;
        }
    }
    std::copy_n(pairCards.begin(), back, cards.begin() + static_cast<std::ptrdiff_t>(front));
    return true;
}

bool PairsAreConsecutive(std::span<const CardCode> cards, bool fiveRunMarker)
{
    // The five-set reorder leaves pairs of ranks r and r - 1 at positions 6 and 8, so they are
    // consecutive by construction.
    if (fiveRunMarker) {
        return true;
    }
    const std::size_t t = cards.size() / kAirplaneUnit;
    if (t < kMinRunLinks) {
        return false;
    }
    // Pairs start after the 3t triple cards and descend in hand order, so each pair must be one
    // rank above the next. With t = 2, card 6 is checked against card 8.
    const std::size_t firstPair = kTripleCards * t;
    for (std::size_t i = 0; i + 1 < t; ++i) {
        const std::size_t at = firstPair + kPairCards * i;
        if (RankAt(cards, at) != RankAt(cards, at + kPairCards) + 1) {
            return false;
        }
    }
    return true;
}

} // namespace qfpy::rules
