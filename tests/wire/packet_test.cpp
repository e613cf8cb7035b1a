#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/gbk.h"
#include "wire/packet.h"
#include "wire/utf8.h"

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
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                        "b"),
        (Bytes{'a', '?', 'b'})); // an emoji has no GBK code
    EXPECT_EQ(Utf8ToGbk("\xFF\xC3"), (Bytes{'?', '?'})); // malformed UTF-8
    EXPECT_EQ(GbkToUtf8(Bytes{'x', 0xD6}), "x?"); // lead byte cut off
    EXPECT_EQ(GbkToUtf8(Bytes{0xA1, 0x7F, 'y'}), "?\x7Fy"); // no trail byte: lead alone
    EXPECT_EQ(GbkToUtf8(Bytes{0xD6, '=', ']'}), "?=]"); // ASCII after a stray lead
    EXPECT_TRUE(IsSingleByteText("player_01"));
    EXPECT_FALSE(IsSingleByteText("玩家"));
}

// Code page 936 as Windows reads it: 0x80 alone is the euro sign and 0xFF alone U+F8F5.
TEST(Gbk, SingleHighBytesOfCodePage936)
{
    EXPECT_EQ(GbkToUtf8(Bytes{0x80, 'A'}),
        "\u20AC"
        "A");
    EXPECT_EQ(Utf8ToGbk("\u20AC"
                        "A"),
        (Bytes{0x80, 'A'}));
    EXPECT_EQ(GbkToUtf8(Bytes{0x80, '='}), "\u20AC=");
    EXPECT_EQ(GbkToUtf8(Bytes{0xFF}), "\uF8F5");
    EXPECT_EQ(Utf8ToGbk("\uF8F5"), Bytes{0xFF});
}

// Every byte pair with a high first byte (and every single high byte): decoding and encoding
// agree, so what was decoded encodes back to the same bytes unless a byte was unreadable ("?"),
// and decoding what was encoded gives the same text again.
TEST(Gbk, EveryPairRoundTrips)
{
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int next = 0; next <= 0xFF; ++next) {
            const Bytes bytes{static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(next)};
            const std::string text = GbkToUtf8(bytes);
            const Bytes again = Utf8ToGbk(text);
            if (text.find('?') == std::string::npos) {
                ASSERT_EQ(again, bytes) << std::hex << lead << " " << next;
            }
            ASSERT_EQ(GbkToUtf8(again), text) << std::hex << lead << " " << next;
        }
    }
}

TEST(Utf8, CharactersAndPrefixes)
{
    EXPECT_EQ(Utf8Length("a青枫"), 3u);
    EXPECT_EQ(Utf8Length("a\xFF\xE9\x9D"), 4u); // each byte of malformed text is a character
    EXPECT_EQ(Utf8Prefix("青枫牌苑", 2), "青枫");
    EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
    EXPECT_EQ(Utf8Prefix("\xFF\xFFx", 2), "\xFF\xFF");
    EXPECT_EQ(Utf8SequenceAt("青", 0), 3u);
    EXPECT_EQ(Utf8SequenceAt("\xE9\x9D", 0), 0u);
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

} // namespace
} // namespace qfpy::wire
