#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "rules/card.h"

namespace qfpy::rules {

// Combination code shared with the server; travels in byte 18 of a play. Values above
// TripleRunWithPairRun are bombs, ranked by size and then by rank.
enum class PlayType : std::uint8_t {
    Invalid = 0,
    Single = 1,
    Pair = 2,
    Triple = 3,
    PairRun = 4, // 3..12 pairs of consecutive ranks, top at most A
    TripleRun = 5, // 2..11 triples of consecutive ranks, top at most A
    TripleWithPair = 6, // a triple and a pair of another rank
    TripleRunWithPairs = 7, // t >= 2 consecutive triples and t pairs
    TripleRunWithPairRun = 8, // as 7, with the pairs of consecutive ranks too
    Bomb4 = 9,
    Bomb5 = 10,
    Bomb6 = 11,
    Bomb7 = 12,
    Bomb8 = 13,
    JokerBomb = 14, // both big and both small jokers
};

inline constexpr int kPlayTypeCount = 15;

// A byte from the wire names a play type only when it is 0..14.
constexpr bool IsPlayTypeCode(int code)
{
    return code >= 0 && code < kPlayTypeCount;
}

constexpr bool IsBomb(PlayType type)
{
    return type > PlayType::TripleRunWithPairRun;
}

// "Single", "Bomb4", ...: for messages, logs and test output.
// Bomb points: a bomb of weight k gains its player 3k times the bid from the three others, each
// losing k times the bid. Five cards weigh 1, six 2, seven 4, eight and the four jokers 8; a
// bomb of four cards and every other play 0. The client's running scores and sheets and the
// server's settlement read this one table.
constexpr int BombWeight(PlayType type)
{
    switch (type) {
    case PlayType::Bomb5:
        return 1;
    case PlayType::Bomb6:
        return 2;
    case PlayType::Bomb7:
        return 4;
    case PlayType::Bomb8:
    case PlayType::JokerBomb:
        return 8;
    default:
        return 0;
    }
}
inline constexpr int kBombGainFactor = 3;

std::string_view PlayTypeName(PlayType type);

// The classified selection: its type and, once a classification succeeded, its cards in key
// order. An Invalid result leaves the cards of the previous one in place.
struct CurrentPlay {
    PlayType type = PlayType::Invalid;
    std::uint8_t count = 0;
    std::array<CardCode, kMaxPlayCards> cards{};

    std::span<const CardCode> Cards() const
    {
        return std::span<const CardCode>(cards).first(BoundedCount(count, cards.size()));
    }
};

// `cards` is a selection in hand order; on success it is reordered in place into key order (the
// card that decides a comparison first: the top of a run, the triple of a triple with a pair,
// the top triple of an airplane). While the hand keeps all four jokers no joker may be played
// except in the four-joker bomb, so the caller says whether it does (HoldsJokerBomb).
// Empty selections, more than 33 cards, and any card that is not IsValidCard give Invalid.
PlayType ClassifyPlay(std::span<CardCode> cards, bool handHoldsJokerBomb);

// The same, recording the result in `current` as the submission path does.
PlayType ClassifyPlay(std::span<CardCode> cards, bool handHoldsJokerBomb, CurrentPlay& current);

// The shape tests ClassifyPlay composes; each takes cards in hand order and reads ranks only.

// One rank throughout. The four jokers (big, big, small, small) count as one set, and so do
// two small or two big jokers. Sets of 0 or 1 card are trivially of one rank.
bool AllSameRank(std::span<const CardCode> cards);

// At least three pairs of consecutive ranks, the top pair at most an ace.
bool IsPairRun(std::span<const CardCode> cards);

// At least two triples of consecutive ranks, the top triple at most an ace, no other card.
bool IsTripleRun(std::span<const CardCode> cards);

// Airplane with pairs: t = n/5 >= 2 triples of consecutive ranks (top at most A), each of a
// rank present exactly three times, and t pairs of t other ranks, each present exactly twice.
// Ten cards that are two five-card sets of neighbouring ranks also pass, as two triples with a
// pair of each rank; that path sets `fiveRunMarker`. While the hand keeps all four jokers no
// joker may appear. On success the cards are reordered: triples from the highest, then the
// other cards in hand order. On failure they are left as they were.
bool IsTripleRunWithPairs(std::span<CardCode> cards, bool handHoldsJokerBomb, bool& fiveRunMarker);

// Called on the reordered airplane: its t pairs descend by one rank each (a pair of big jokers
// above a pair of small jokers counts). Always true after the five-card-set path.
bool PairsAreConsecutive(std::span<const CardCode> cards, bool fiveRunMarker);

} // namespace qfpy::rules
