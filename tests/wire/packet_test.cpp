#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/gbk.h"
#include "wire/packet.h"

namespace qfpy::wire {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Gbk, ConvertsBothWays)
{
    const struct {
        const char* name;
        std::string utf8;
        Bytes gbk;
    } cases[] = {
        {"ascii", "abc 123", {'a', 'b', 'c', ' ', '1', '2', '3'}},
        {"chinese", "青枫", {0xC7, 0xE0, 0xB7, 0xE3}},
        {"mixed", "a中", {'a', 0xD6, 0xD0}},
        {"full-width punctuation", "！", {0xA3, 0xA1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
    }
}

TEST(Gbk, DefinedAnswersForWhatCannotBeConverted)
{
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), (Bytes{'a', '?', 'b'}));  // an emoji has no GBK code
    EXPECT_EQ(Utf8ToGbk("\xFF\xC3"), (Bytes{'?', '?'}));                    // malformed UTF-8
    EXPECT_EQ(GbkToUtf8(Bytes{'x', 0xD6}), "x?");                           // lead byte cut off
    EXPECT_EQ(GbkToUtf8(Bytes{0xFF, 0xFF, 'y'}), "?y");                     // undefined pair
    EXPECT_TRUE(IsSingleByteText("player_01"));
    EXPECT_FALSE(IsSingleByteText("玩家"));
    EXPECT_EQ(Utf8Length("a青枫"), 3u);
}

TEST(Packet, FieldsReadAndWriteLittleEndian)
{
    Packet p(Command::SeatAndProfile);
    EXPECT_EQ(p.CommandByte(), 20);
    p.WriteUInt64(80, 123456789012ull);
    EXPECT_DOUBLE_EQ(p.ReadUInt64AsDouble(80), 123456789012.0);
    p.WriteUInt32(152, 0xFFFFFFFEu);
    EXPECT_EQ(p.ReadInt32(152), -2);
    p.SetToken(0x1234);
    EXPECT_EQ(p.Byte(260), 0x34);
    EXPECT_EQ(p.Byte(261), 0x12);
    EXPECT_EQ(p.Token(), 0x1234);
    p.WriteBytes(16, Bytes{0x01, 0x0E, 0x00, 0x25});
    EXPECT_EQ(p.ReadCard(16), 0x25000E01u);
}

TEST(Packet, TextFieldsStopAtZeroAndAtTheFieldEnd)
{
    Packet p;
    EXPECT_EQ(p.WriteText(16, 8, "玩家abc"), 7u);
    EXPECT_EQ(p.ReadText(16, 16), "玩家abc");
    // A field too short for the last character drops it whole.
    EXPECT_EQ(p.WriteText(16, 5, "玩家abc"), 5u);
    EXPECT_EQ(p.WriteText(16, 3, "玩家"), 2u);
    EXPECT_EQ(p.Byte(18), 0);
    // Without a zero byte the field's end ends the text.
    p.WriteBytes(32, Bytes{'a', 'b', 'c', 'd'});
    EXPECT_EQ(p.ReadText(32, 3), "abc");
}

TEST(Packet, FieldsOutsideThePacketAreRefused)
{
    Packet p;
    EXPECT_THROW(p.Byte(272), FieldOutOfRange);
    EXPECT_THROW(p.ReadUInt64AsDouble(265), FieldOutOfRange);
    EXPECT_THROW(p.ReadText(200, 100), FieldOutOfRange);
    EXPECT_THROW(p.WriteBytes(270, Bytes{1, 2, 3}), FieldOutOfRange);
    EXPECT_THROW(Packet::FromBytes(Bytes(271)), FieldOutOfRange);
    EXPECT_NO_THROW(p.ReadUInt32(268));
}

}  // namespace
}  // namespace qfpy::wire
