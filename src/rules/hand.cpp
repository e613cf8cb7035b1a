#include "rules/hand.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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

// The fast routine below rests on what the two passes do to cards that compare equal.
//
// The rank pass, seen from one rank r. Call the cards of rank r "R" and those of a higher rank
// "H"; lower cards never decide anything about R or H cards. Step i ("for j > i: if Rank(i) <
// Rank(j) swap") carries the card at i to the right and exchanges it with each later card that
// beats everything carried so far: every such record moves on to the next record's position and
// the last record, the first highest card, lands at i. Write the cards of rank r or more at
// positions i..n-1 in position order as a word over R and H, and consider one step:
// - It starts with H: that H is a record and beats every R, so no R is one and no R moves. The
//   later records are Hs and move onto places of Hs; the first H's place goes to a lower card
//   or is slot i itself, and slot i ends with an H. Without slot i the word loses its first H.
// - It starts with R, say R1 R^a H1 rest: R1 is a record (everything before it is lower); the
//   next record is H1 (nothing between beats r), so R1 takes H1's position and the a Rs between
//   stay; the later records are Hs, moving onto places of Hs or slot i, which ends with an H.
//   R1's old place goes to a lower card or is slot i. Without slot i: R^a R1 rest.
// - It has no H: the first R lands at i and no other R moves.
// So the order in which the Rs reach their block is that of a queue fed by reading the word of
// the whole hand once: an R joins at the back; an H turns the queue by one (front to back) when
// it is not empty. With h the number of H cards read while the queue holds j cards, that is a
// turn by h mod j.
//
// The suit pass only exchanges cards of one rank, which now stand in one block, and visits the
// pairs of a block in the same order as the rank pass visits the pairs of a hand; it is the same
// exchange sort on the block with the suit field as key. So the same queue, fed by the block
// with "R" = suit s and "H" = higher suit, orders the cards of suit s. With at most two of them,
// A before B in the block, every H after B exchanges them: they end swapped exactly when an odd
// number of higher suits follow B in the block.
//
// Everything else about the result is the plain order: rank descending, suit descending. The
// routine takes the hands of two decks: ranks 3..17, a one-hot suit (a joker's 0 or 1), at most
// two cards per rank and suit, at most kFastMaxCards cards; others go to the literal passes.

// A hand's keys: 4 x rank place (0 = big joker .. 14 = the 3) + suit place (0 = highest suit),
// so hand order is ascending key. Key 63 stands for any code outside the shape.
inline constexpr std::size_t kRankPlaces = kHighestRank - kLowestRank + 1;
inline constexpr std::size_t kSuitPlaces = 4;
inline constexpr std::size_t kKeySlots = 64;
inline constexpr std::uint8_t kNoKey = kKeySlots - 1;
// Positions are bits of one 64-bit mask.
inline constexpr std::size_t kFastMaxCards = 64;
// A rank's queue holds at most 2 x 4 cards, one nibble each (suit place x 2 + copy).
inline constexpr std::size_t kQueueCards = 2 * kSuitPlaces;
inline constexpr unsigned kLaneBits = 4;

// The key lookup reads the rank's low five bits and the suit field: code & kKeyIndexMask. A
// rank of 32 or more (any of kHighRankBits) is outside the shape and checked apart.
inline constexpr CardCode kKeyIndexMask = 0x1F0F;
inline constexpr CardCode kHighRankBits = 0xE000;

constexpr std::array<std::uint8_t, kKeyIndexMask + 1> MakeKeys()
{
    std::array<std::uint8_t, kKeyIndexMask + 1> keys{};
    for (auto& key : keys)
        key = kNoKey;
    for (int rank = kLowestRank; rank <= kHighestRank; ++rank) {
        const int rankPlace = kHighestRank - rank;
        const auto set = [&](int suit, int suitPlace) {
            keys[MakeCard(rank, suit) & kKeyIndexMask]
                = static_cast<std::uint8_t>(rankPlace * static_cast<int>(kSuitPlaces) + suitPlace);
        };
        if (rank > kRankTwo) {
            set(1, 2);
            set(0, 3);
        } else {
            set(8, 0);
            set(4, 1);
            set(2, 2);
            set(1, 3);
        }
    }
    return keys;
}
inline constexpr auto kKeys = MakeKeys();

// The queue is kept as a ring of j nibbles with its front at nibble f (below). kFronts[j][x] =
// x mod j (0 for j = 0), for x up to the highest count plus the queue's size.
inline constexpr std::size_t kFrontColumns = 128;
static_assert(kFastMaxCards + kQueueCards <= kFrontColumns);
constexpr std::array<std::uint8_t, (kQueueCards + 1) * kFrontColumns> MakeFronts()
{
    std::array<std::uint8_t, (kQueueCards + 1) * kFrontColumns> fronts{};
    for (std::size_t j = 1; j <= kQueueCards; ++j)
        for (std::size_t x = 0; x < kFrontColumns; ++x)
            fronts[j * kFrontColumns + x] = static_cast<std::uint8_t>(x % j);
    return fronts;
}
inline constexpr auto kFronts = MakeFronts();

// Bits set in v (no population-count instruction is assumed).
inline unsigned CountBits(std::uint64_t v)
{
    v -= (v >> 1) & 0x5555'5555'5555'5555U;
    v = (v & 0x3333'3333'3333'3333U) + ((v >> 2) & 0x3333'3333'3333'3333U);
    v = (v + (v >> 4)) & 0x0F0F'0F0F'0F0F'0F0FU;
    return static_cast<unsigned>((v * 0x0101'0101'0101'0101U) >> 56);
}

// One rank's queue as a ring of nibbles: in queue order it runs from the front nibble up and
// round. The front is nibble (above - base) mod size, where `above` counts the higher-ranked
// cards read so far, so every one of them turns the queue by one. A card joins the back by
// going in at the front nibble, which pushes the front one nibble up; base is then set so that
// (above - base) names that nibble.
struct RankRing {
    std::uint64_t nibbles = 0;
    unsigned size = 0;
    unsigned base = 0;
};

inline unsigned RingFront(const RankRing& ring, unsigned above)
{
    return kFronts[ring.size * kFrontColumns + (above - ring.base)];
}

// The queue from its front, front in the lowest nibble.
inline std::uint64_t RingQueue(const RankRing& ring, unsigned above)
{
    const unsigned shift = RingFront(ring, above) * kLaneBits;
    const unsigned bits = ring.size * kLaneBits;
    return ((ring.nibbles >> shift) | (ring.nibbles << (bits - shift))) & ((std::uint64_t{1} << bits) - 1);
}

// Which copy of a doubled key ends first after the suit pass (0 or 1), given its rank's queue
// (`size` nibbles, front lowest).
inline unsigned FirstCopy(std::uint64_t block, unsigned size, unsigned suitPlace)
{
    constexpr std::uint64_t kLaneTop = 0x8888'8888;
    constexpr std::uint64_t kLaneOnes = 0x1111'1111;
    const std::uint64_t used = kLaneTop & ((std::uint64_t{1} << (size * kLaneBits)) - 1);
    const std::uint64_t suitTwice = std::uint64_t{suitPlace} * 2;
    // Nibble top bits: the two copies (nibble >> 1 equals the suit place), and the cards of a
    // higher suit (nibble below 2 x suit place). No nibble borrows from or carries into the next.
    const std::uint64_t masked = (block ^ (suitTwice * kLaneOnes)) & (6 * kLaneOnes);
    const std::uint64_t copies = ~(masked + 6 * kLaneOnes) & used;
    const std::uint64_t higher = ~((block | kLaneTop) - suitTwice * kLaneOnes) & used;
    const int first = std::countr_zero(copies);
    const int last = 63 - std::countl_zero(copies);
    // Parity of the higher suits after the later copy, folded into bit 0.
    std::uint64_t after = higher >> last;
    after ^= after >> 16;
    after ^= after >> 8;
    after ^= after >> 4;
    return static_cast<unsigned>(((block >> (first - 3)) ^ after) & 1U);
}

// The whole order of the two passes for hands of the shape above; false (nothing changed) for
// anything else.
bool SortHandFast(std::span<CardCode> codes)
{
    const std::size_t n = codes.size();
    if (n > kFastMaxCards)
        return false;
    // Both copies of a key side by side, at key x 2 + copy, in their final order once the doubled
    // keys are settled.
    std::array<CardCode, 2 * kKeySlots> byKey;
    // Of each rank place's cards (and of kNoKey's place, 15). The compiler clears it with one
    // string store; clearing it with separate 8- or 16-byte stores measured far slower, as the
    // loop's or-into-memory then stalls on them.
    std::array<std::uint64_t, kKeySlots / kSuitPlaces> positions{};
    std::array<std::uint8_t, kFastMaxCards> keyAt; // key x 2 + copy, by position
    // Keys read at all, keys read an odd number of times, and every code or-ed together. The
    // loop has no branch: a third copy only overwrites scratch slots, and the checks come after.
    std::uint64_t seen = 0;
    std::uint64_t odd = 0;
    CardCode allCodes = 0;
    std::uint64_t position = 1;
    for (std::size_t p = 0; p < n; ++p, position <<= 1) {
        const CardCode code = codes[p];
        const unsigned key = kKeys[code & kKeyIndexMask];
        const std::uint64_t bit = std::uint64_t{1} << key;
        const auto slot = static_cast<unsigned>(key * 2 + ((odd & bit) != 0));
        odd ^= bit;
        seen |= bit;
        allCodes |= code;
        byKey[slot] = code;
        positions[slot >> 3] |= position;
        keyAt[p] = static_cast<std::uint8_t>(slot);
    }
    // At most two copies of every key: then the keys read twice are the even ones, and the
    // counts add up to n; a key read three times or more counts one or two.
    const std::uint64_t twice = seen & ~odd;
    if ((seen >> kNoKey) != 0 || (allCodes & kHighRankBits) != 0 || CountBits(seen) + CountBits(twice) != n)
        return false;

    if (twice != 0) {
        // Rank places holding a doubled key, and the cards of those ranks.
        std::uint64_t doubledPlaces = twice | (twice >> 1);
        doubledPlaces = (doubledPlaces | (doubledPlaces >> 2)) & 0x1111'1111'1111'1111U;
        // higherThan[q]: positions of the cards ranked above place q.
        std::array<std::uint64_t, kRankPlaces> higherThan;
        std::uint64_t higher = 0;
        for (std::size_t q = 0; q < kRankPlaces; ++q) {
            higherThan[q] = higher;
            higher |= positions[q];
        }
        // Each such rank's queue, fed in dealt order.
        for (; doubledPlaces != 0; doubledPlaces &= doubledPlaces - 1) {
            const auto lowKey = static_cast<unsigned>(std::countr_zero(doubledPlaces));
            const std::size_t place = lowKey >> 2;
            // The first two cards: a queue of one never turns, so the first needs no count; the
            // second goes in at nibble 0 and pushes the first, the front, to nibble 1.
            std::uint64_t left = positions[place];
            const unsigned firstNibble = keyAt[static_cast<std::size_t>(std::countr_zero(left))] & 7U;
            left &= left - 1;
            const unsigned secondAbove = CountBits(higherThan[place] & (left ^ (left - 1)));
            RankRing ring{(std::uint64_t{firstNibble} << kLaneBits)
                    | (keyAt[static_cast<std::size_t>(std::countr_zero(left))] & 7U),
                2, secondAbove - 1};
            for (left &= left - 1; left != 0; left &= left - 1) {
                // Up to and including the card, which is not above its own rank.
                const std::uint64_t upTo = left ^ (left - 1);
                const unsigned keyCopy = keyAt[static_cast<std::size_t>(std::countr_zero(left))];
                const unsigned above = CountBits(higherThan[place] & upTo);
                const unsigned front = RingFront(ring, above);
                const unsigned shift = front * kLaneBits;
                const std::uint64_t behind = ring.nibbles & (~std::uint64_t{0} << shift);
                ring.nibbles += behind * 15 + (std::uint64_t{keyCopy & 7U} << shift);
                ++ring.size;
                ring.base = above - front - 1;
            }
            const std::uint64_t block = RingQueue(ring, CountBits(higherThan[place]));
            for (std::uint64_t keys = (twice >> lowKey) & 0xF; keys != 0; keys &= keys - 1) {
                const unsigned key = lowKey + static_cast<unsigned>(std::countr_zero(keys));
                const unsigned first = FirstCopy(block, ring.size, key & 3U);
                const CardCode firstCode = byKey[key * 2 + first];
                byKey[key * 2 + 1] = byKey[key * 2 + (first ^ 1U)];
                byKey[key * 2] = firstCode;
            }
        }
    }

    // Every key present writes both slots and moves on by its count: a single key's second
    // slot is overwritten by the next key.
    std::array<CardCode, kFastMaxCards + 1> out;
    std::size_t o = 0;
    for (std::uint64_t left = seen; left != 0; left &= left - 1) {
        const auto key = static_cast<unsigned>(std::countr_zero(left));
        std::memcpy(&out[o], &byKey[key * 2], 2 * sizeof(CardCode));
        o += 1 + ((twice >> key) & 1U);
    }
    std::memcpy(codes.data(), out.data(), n * sizeof(CardCode));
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
    // Rank above suit, as one number: bits 8-15 and 0-3.
    constexpr CardCode kOrderBits = kByteMask << kRankShift | kSuitMask;
    const auto before = [](CardCode a, CardCode b) { return (a & kOrderBits) < (b & kOrderBits); };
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
