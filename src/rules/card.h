#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qfpy::rules {

// One card exactly as it travels in packets, four bytes least significant first:
//   bits 0-3   SuitBit  one-hot suit 1, 2, 4 or 8 (a joker carries 0 or 1)
//   bits 4-7   carried unchanged, never read
//   bits 8-15  Rank     3..17, see the constants below
//   bits 16-23 carried unchanged, never read
//   bits 24-31 CardId   which physical card; the only byte sent back to the server
// Two cards of one suit and rank from the two decks differ only in CardId.
using CardCode = std::uint32_t;

inline constexpr int kRankThree = 3;
inline constexpr int kRankJack = 11;
inline constexpr int kRankQueen = 12;
inline constexpr int kRankKing = 13;
inline constexpr int kRankAce = 14;
inline constexpr int kRankTwo = 15;
inline constexpr int kRankSmallJoker = 16;
inline constexpr int kRankBigJoker = 17;

// Lowest and highest rank a card can have; arrays indexed by rank are kRankSlots long.
inline constexpr int kLowestRank = kRankThree;
inline constexpr int kHighestRank = kRankBigJoker;
inline constexpr int kRankSlots = kHighestRank + 1;
// Runs of pairs or triples never climb past the ace.
inline constexpr int kHighestRunRank = kRankAce;

// Two decks with jokers; every player gets 25, the landlord also the 8 bottom cards, so no
// hand, and no legal play, is ever larger than 33 cards.
inline constexpr int kDeckCards = 108;
inline constexpr int kDealtCards = 25;
inline constexpr int kBottomCards = 8;
inline constexpr int kMaxHandCards = kDealtCards + kBottomCards;
inline constexpr int kMaxPlayCards = kMaxHandCards;

// A count field read as a length within a buffer of `capacity`: the fields are plain public
// values, so a broken one must still not reach past the buffer.
constexpr std::size_t BoundedCount(long long count, std::size_t capacity)
{
    return count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), capacity);
}

inline constexpr unsigned kSuitMask = 0x0Fu;
inline constexpr unsigned kRankShift = 8;
inline constexpr unsigned kCardIdShift = 24;
inline constexpr unsigned kByteMask = 0xFFu;

// Plain bit fields for any code. For codes whose CardId is below 128 (all the server deals)
// they equal the remainders of signed division that a reader working on a signed 32-bit value
// would take; above that, the bit fields are the defined answer.
constexpr int Rank(CardCode code)
{
    return static_cast<int>((code >> kRankShift) & kByteMask);
}
constexpr int SuitBit(CardCode code)
{
    return static_cast<int>(code & kSuitMask);
}
constexpr int CardId(CardCode code)
{
    return static_cast<int>((code >> kCardIdShift) & kByteMask);
}

constexpr CardCode MakeCard(int rank, int suitBit, int cardId = 0)
{
    return (static_cast<CardCode>(cardId) & kByteMask) << kCardIdShift
        | (static_cast<CardCode>(rank) & kByteMask) << kRankShift | (static_cast<CardCode>(suitBit) & kSuitMask);
}

// Every joker test of the rules is "rank above the 2".
constexpr bool IsJoker(CardCode code)
{
    return Rank(code) > kRankTwo;
}

// A card the rules can reason about: rank 3..17 and a one-hot suit, or for a joker a suit field
// of 0 or 1 (the two values that give a joker a picture). Anything else classifies as Invalid.
constexpr bool IsValidCard(CardCode code)
{
    const int rank = Rank(code);
    const int suit = SuitBit(code);
    if (rank < kLowestRank || rank > kHighestRank) {
        return false;
    }
    if (rank > kRankTwo) {
        return suit == 0 || suit == 1;
    }
    return suit == 1 || suit == 2 || suit == 4 || suit == 8;
}

// Number of times v can be halved while it is above 1: 1 -> 0, 2 -> 1, 4 -> 2, 8 -> 3, and
// 0 -> 0. Serves seat bits and suit bits alike; a value that is not a power of two gives the
// index of its highest bit (3 -> 1).
constexpr std::uint8_t SeatIndex(std::uint16_t v)
{
    std::uint8_t index = 0;
    while (v > 1) {
        v /= 2;
        ++index;
    }
    return index;
}

inline constexpr int kSeats = 4;

// Exactly one of the four seat bits 1, 2, 4, 8.
constexpr bool IsSeatBit(std::uint8_t value)
{
    return value == 1 || value == 2 || value == 4 || value == 8;
}

// Table position of `seat` as the local player sees it: 0 is the local player at the bottom,
// then 1 left, 2 top, 3 right in seat order. Always 0..3, also for bytes that are no seat bit.
constexpr int RelativePosition(std::uint8_t seat, std::uint8_t mySeat)
{
    const int diff = static_cast<int>(SeatIndex(seat)) + kSeats - static_cast<int>(SeatIndex(mySeat));
    return ((diff % kSeats) + kSeats) % kSeats;
}

// Picture index: column = rank, row = suit index (a suit field of 0 also gives row 0).
inline constexpr int kFaceColumns = 16;
inline constexpr int kFaceIndexLimit = 127;
// The face tables hold 64 pictures, rows 0..3; indexes 64..127 pass IsValidFaceIndex but have
// no picture, so the face loaders also bound by this.
inline constexpr int kFaceTableSize = 64;

constexpr int CardFaceIndex(CardCode code)
{
    return Rank(code) + kFaceColumns * SeatIndex(static_cast<std::uint16_t>(SuitBit(code)));
}

// Columns 0..2 hold no face except in rows 1 and 5 (16..18 are the two jokers and one more
// face). A negative index is never valid.
constexpr bool IsValidFaceIndex(int i)
{
    constexpr int kFirstFaceColumn = 3;
    constexpr int kJokerRow = 1;
    constexpr int kSecondJokerRow = 5;
    if (i < 0 || i > kFaceIndexLimit) {
        return false;
    }
    const int row = i / kFaceColumns;
    return i % kFaceColumns >= kFirstFaceColumn || row == kJokerRow || row == kSecondJokerRow;
}

} // namespace qfpy::rules
