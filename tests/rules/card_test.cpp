/*
 * Tests the card code helpers: reading fields out of packed packet bytes, which rank and suit
 * pairs are valid, the seat helpers SeatIndex and RelativePosition, the face index and its
 * validity rule, and the text notation from card_literals. Most tests run a table of cases, each
 * under SCOPED_TRACE, so a failing row shows its own name or value.
 */
#include <gtest/gtest.h>

#include "card_literals.h"
#include "rules/card.h"

namespace qfpy::rules {
namespace {

using testing::CardFrom;
using testing::CardsFrom;
using testing::CardText;

// The low byte is 0x34, yet SuitBit reads 4. So the 0x30 bits are not part of the suit field, and
// the 0x77 byte is ignored in the same way.
TEST(CardCode, FieldsAreTheBitFieldsOfTheFourPacketBytes)
{
    // bytes as read from a packet: suit 4, junk nibble 0x30, rank 12, junk byte 0x77, id 200
    const CardCode code = 0x04u + 0x30u + (12u << 8) + (0x77u << 16) + (200u << 24);
    EXPECT_EQ(SuitBit(code), 4);
    EXPECT_EQ(Rank(code), 12);
    EXPECT_EQ(CardId(code), 200); // a top byte above 127 still reads as bits 24-31
    // MakeCard leaves the junk bits at zero, so OR-ing them back in rebuilds the exact packet
    // value.
    EXPECT_EQ(MakeCard(12, 4, 200) | 0x30u | (0x77u << 16), code);
}

// The two copies of a face are told apart only by CardId, so the code comparison must see them as
// different.
TEST(CardCode, TwoDecksDifferOnlyInCardId)
{
    const CardCode first = CardFrom("9H#10");
    const CardCode second = CardFrom("9H#64");
    EXPECT_NE(first, second);
    EXPECT_EQ(Rank(first), Rank(second));
    EXPECT_EQ(SuitBit(first), SuitBit(second));
    EXPECT_EQ(CardId(second), 64);
}

// The valid ranks here run from 3 through 17. A normal card needs exactly one suit bit. A joker is
// valid with suit 0, and the big joker also with suit 1 but not with suit 2.
TEST(CardCode, ValidCardsHaveARankAndAOneHotSuit)
{
    const struct {
        const char* name;
        CardCode code;
        bool valid;
    } cases[] = {
        {"three of diamonds", MakeCard(3, 1), true},
        {"two of spades", MakeCard(15, 8), true},
        {"small joker, suit 0", MakeCard(16, 0), true},
        {"big joker, suit 1", MakeCard(17, 1), true},
        {"big joker, suit 2", MakeCard(17, 2), false},
        {"ordinary card with no suit", MakeCard(9, 0), false},
        {"two suit bits", MakeCard(9, 3), false},
        {"rank below 3", MakeCard(2, 1), false},
        {"rank above the big joker", MakeCard(18, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidCard(c.code), c.valid);
    }
}

// Only the highest set bit counts: 8 gives 3, 3 gives 1, and 0 and 1 both give 0.
TEST(SeatIndex, CountsHalvingsOfSeatAndSuitBits)
{
    const struct {
        std::uint16_t v;
        int want;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 2}, {8, 3}, {3, 1}, {0xFFFF, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(SeatIndex(c.v), c.want);
    }
}

// Seats are the bits 1, 2, 4 and 8, taken in a ring. From mine = 4, seat 1 is two steps on (4 to 8
// to 1), and seat 2 is three steps on. Bytes that are not seats still give a result from 0 to 3.
TEST(RelativePosition, CountsSeatsOnwardFromTheLocalOne)
{
    const struct {
        const char* name;
        std::uint8_t seat;
        std::uint8_t mine;
        int want;
    } cases[] = {
        {"own seat", 4, 4, 0},
        {"next higher bit", 8, 4, 1},
        {"two on", 1, 4, 2},
        {"wraps from 8 to 1", 1, 8, 1},
        {"one before", 2, 4, 3},
        {"garbage byte stays in 0..3", 0x80, 8, 0},
        {"garbage local seat stays in 0..3", 1, 0x80, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RelativePosition(c.seat, c.mine), c.want);
    }
}

// The index is the rank plus 16 times the suit's row. For example the ace of suit 8 is 14 + 3*16 =
// 62. Jokers with suit 0 or 1 land on their own rank.
TEST(CardFaceIndex, RankIsTheColumnAndSuitTheRow)
{
    const struct {
        const char* name;
        CardCode code;
        int index;
        bool valid;
    } cases[] = {
        {"three of suit 1", MakeCard(3, 1), 3, true},
        {"ace of suit 8", MakeCard(14, 8), 14 + 48, true},
        {"two of suit 4", MakeCard(15, 4), 15 + 32, true},
        {"small joker, suit 0", MakeCard(16, 0), 16, true},
        {"big joker, suit 1", MakeCard(17, 1), 17, true},
        {"big joker, suit 4: row 2 column 1", MakeCard(17, 4), 17 + 32, false},
        {"small joker, suit 8: row 3 column 0", MakeCard(16, 8), 16 + 48, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardFaceIndex(c.code), c.index);
        EXPECT_EQ(IsValidFaceIndex(CardFaceIndex(c.code)), c.valid);
    }
}

// 18 and 80 (row 5, column 0) pass. Column 2 fails in row 0 and in row 2. Indexes of 128 and
// above, and negative ones, fail.
TEST(IsValidFaceIndex, BoundsAndTheRowsThatStartAtColumnZero)
{
    EXPECT_TRUE(IsValidFaceIndex(18)); // the further face after the jokers
    EXPECT_TRUE(IsValidFaceIndex(80)); // row 5: in range of the rule, past the tables
    EXPECT_FALSE(IsValidFaceIndex(2));
    EXPECT_FALSE(IsValidFaceIndex(34)); // row 2, column 2
    EXPECT_FALSE(IsValidFaceIndex(128));
    EXPECT_FALSE(IsValidFaceIndex(-13));
}

// "2" has no suit, so it reads as the spade two with rank 15. "1H" has no rank 1, "5X" has no suit
// X, and 256 does not fit the id byte, so all three throw.
TEST(CardLiterals, ReadAndWriteCards)
{
    EXPECT_EQ(CardFrom("10C"), MakeCard(10, 2));
    EXPECT_EQ(CardFrom("TC"), MakeCard(10, 2));
    EXPECT_EQ(CardFrom("2"), MakeCard(15, 8));
    EXPECT_EQ(CardFrom("BJ#7"), MakeCard(17, 0, 7));
    // The double space collapses, so the text written back has single spaces.
    EXPECT_EQ(testing::CardsText(CardsFrom("5H  5S 4D SJ AC#3")), "5H 5S 4D SJ AC#3");
    EXPECT_EQ(CardText(MakeCard(9, 3)), "<rank 9 suit 3 id 0>");
    EXPECT_THROW(CardFrom("1H"), std::invalid_argument);
    EXPECT_THROW(CardFrom("5X"), std::invalid_argument);
    EXPECT_THROW(CardFrom("5H#256"), std::invalid_argument);
}

} // namespace
} // namespace qfpy::rules
