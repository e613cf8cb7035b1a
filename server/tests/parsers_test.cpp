/*
 * Unit tests for three parsers. Login keys must match one exact colon-separated form with a
 * 64-character lower-case hex MAC. Config text is read as key = value lines, with errors reported
 * by line number. The packet intake cuts fixed-size packets out of arbitrary reads and refuses a
 * read that would go past its waiting limit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/config_file.h"
#include "game/intake.h"
#include "game/login_key.h"

namespace qfpy::server {
namespace {

// A valid MAC: 64 lower-case hex digits, the only form the parser takes.
const std::string kMac(64, 'a');

TEST(LoginKey, ParsesOnlyTheExactForm)
{
    const auto key = ParseLoginKey("player_1:12:3:1800000000:" + kMac);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->account, "player_1");
    EXPECT_EQ(key->table, 12);
    EXPECT_EQ(key->seat, 3);
    EXPECT_EQ(key->expiry, 1800000000u);
    // The signed text is the key without its final colon and MAC.
    EXPECT_EQ(key->SignedText(), "player_1:12:3:1800000000");
    EXPECT_EQ(key->Format(), "player_1:12:3:1800000000:" + kMac);
    EXPECT_LE(key->Format().size(), 228u);

    const std::string bad[] = {
        "",
        "p:1:0:5", // no MAC
        "p:1:0:5:" + kMac + ":x", // a sixth field
        ":1:0:5:" + kMac, // empty account
        "player_name_too_long:1:0:5:" + kMac, // 20 characters
        "pl ayer:1:0:5:" + kMac, // space
        "p:0:0:5:" + kMac, // table 0
        "p:65536:0:5:" + kMac, // table too high
        "p:01:0:5:" + kMac, // leading zero
        "p:1:4:5:" + kMac, // seat 4
        "p:1:-1:5:" + kMac, // sign
        "p:1:0:99999999999999999999:" + kMac, // expiry beyond 64 bits
        "p:1:0:5:" + std::string(63, 'a'), // short MAC
        "p:1:0:5:" + std::string(64, 'A'), // upper-case hex
        "p:1:0:5:" + std::string(64, 'g'),
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseLoginKey(text));
    }
    // Strings of different lengths never match.
    EXPECT_TRUE(SameMac("abc", "abc"));
    EXPECT_FALSE(SameMac("abc", "abd"));
    EXPECT_FALSE(SameMac("abc", "ab"));
}

TEST(ConfigFile, KeyValueLinesAndErrorsByLine)
{
    const ConfigFile ok = ParseConfig("# comment\n\nport = 7021\n  listen=0.0.0.0  \r\npage_address = http://a/?x=1\n");
    EXPECT_TRUE(ok.errors.empty());
    EXPECT_EQ(ok.values.at("port"), "7021");
    EXPECT_EQ(ok.values.at("listen"), "0.0.0.0");
    EXPECT_EQ(ok.values.at("page_address"), "http://a/?x=1");

    const ConfigFile bad = ParseConfig("port 7021\nPort = 1\nport = 1\nport = 2\nx = a\0b\n");
    EXPECT_EQ(bad.errors,
        (std::vector<std::string>{"line 1: expected key = value", "line 2: bad key", "line 4: key port given twice"}));
    // The explicit length 12 keeps the zero byte that a plain literal would cut off.
    const ConfigFile zero = ParseConfig(std::string_view("a = 1\nb = \0\n", 12));
    EXPECT_EQ(zero.errors, (std::vector<std::string>{"line 2: zero byte"}));
    EXPECT_EQ(ParseConfig(std::string(kMaxConfigBytes + 1, '#')).errors.size(), 1u);
}

TEST(PacketIntake, CutsPacketsAcrossReadsAndRefusesFloods)
{
    PacketIntake intake;
    // Two whole packets plus 10 trailing bytes; byte 3 of each packet is its command byte.
    std::vector<std::uint8_t> bytes(2 * wire::kPacketSize + 10, 0);
    bytes[3] = 24;
    bytes[wire::kPacketSize + 3] = 19;
    ASSERT_TRUE(intake.Append(std::span(bytes).first(100)));
    EXPECT_FALSE(intake.Next()) << "half a packet waits";
    ASSERT_TRUE(intake.Append(std::span(bytes).subspan(100)));
    EXPECT_EQ(intake.Next()->CommandByte(), 24);
    EXPECT_EQ(intake.Next()->CommandByte(), 19);
    EXPECT_FALSE(intake.Next());
    EXPECT_EQ(intake.Partial(), 10u);

    // Added to the 10 bytes already waiting, this exceeds the limit, so the whole read is refused.
    const std::vector<std::uint8_t> flood(PacketIntake::kMaxWaitingBytes, 0);
    EXPECT_FALSE(intake.Append(flood));
    EXPECT_EQ(intake.Waiting(), 10u) << "nothing of a refused read is kept";
}

} // namespace
} // namespace qfpy::server
