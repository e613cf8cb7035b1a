/*
 * Tests the launch-line parser, the argument joiner and the login packet builder. A launch line is
 * made of fields that each end in '$': 13 of them for a player, or five followed by a seat id for
 * a spectator. Line() builds a valid player line with chosen fields replaced, and LineFields() is
 * what that line should parse to, so each case states only its differences as an edit. Bad lines
 * give Failed with a reason naming the first bad field and never the key or password.
 * BuildLoginPacket puts command 18, the account and the key at fixed offsets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/launch.h"

namespace qfpy::session {
namespace {

// A direct connection's line; `replace` maps field numbers (1-13) to other text.
std::string Line(const std::map<int, std::string>& replace = {})
{
    // Field 6 is the proxy type (0 here), 7 to 10 are the proxy host, port, user and password, 11
    // is the custom hall flag, and 12 and 13 are the hall window title and the window caption.
    std::vector<std::string> fields
        = {"player01", "K3Y-abc", "10.0.0.5", "7000", "北京", "0", "", "1080", "", "", "0", "MyHall", "MyTable"};
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto it = replace.find(static_cast<int>(i + 1));
        // Every field, the last one included, is followed by '$', so an unchanged line has 13 of
        // them.
        line += (it == replace.end() ? fields[i] : it->second) + "$";
    }
    return line;
}

// With proxy type 0 and custom flag 0, fields 7 to 10, 12 and 13 are ignored. So the proxy fields
// keep their LaunchFields defaults, and the title and caption are these defaults rather than
// MyHall and MyTable.
LaunchFields LineFields()
{
    LaunchFields f;
    f.AccountName = "player01";
    f.LoginKey = "K3Y-abc";
    f.ServerHost = "10.0.0.5";
    f.ServerPort = 7000;
    f.LocationText = "北京";
    f.ProxyType = 0;
    f.CustomHallFlag = 0;
    f.HallWindowTitle = "松风山居";
    f.WindowCaption = "qfpy";
    return f;
}

std::string Repeat(const std::string& text, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(ParseLaunchLine, PlayerLinesGiveTheirFields)
{
    // Ports run up to 65535, including values above 32767. Proxy host, port, user and password are
    // kept only with proxy type 5; an unknown type such as -3 is stored but its proxy fields are
    // dropped. The password is counted in GBK, so 127 码 plus 'p' is exactly 255 bytes. For field
    // 11, leading numbers other than 1 (1.5 included) are stored without taking fields 12 and 13,
    // and an empty or text flag leaves it at 0.
    const struct {
        const char* name;
        std::string line;
        std::function<void(LaunchFields&)> edit; // from LineFields()
    } cases[] = {
        {"13 fields each ended by $", Line(), [](LaunchFields&) {}},
        {"surrounding spaces are trimmed", "   " + Line() + "  ", [](LaunchFields&) {}},
        {"text after the 13th $ is ignored", Line() + "extra$more$", [](LaunchFields&) {}},
        {"a port above 32767", Line({{4, "40000"}}), [](LaunchFields& f) { f.ServerPort = 40000; }},
        {"lowest and highest ports", Line({{4, "1"}, {6, "5"}, {8, "65535"}}),
            [](LaunchFields& f) { f.ServerPort = 1, f.ProxyType = 5, f.ProxyPort = 65535; }},
        {"spaces around a number", Line({{4, " 7001 "}}), [](LaunchFields& f) { f.ServerPort = 7001; }},
        {"socks5 with user and password", Line({{6, "5"}, {7, "proxy.lan"}, {9, "alice"}, {10, "密码 pw"}}),
            [](LaunchFields& f) {
                f.ProxyType = 5, f.ProxyHost = "proxy.lan", f.ProxyPort = 1080, f.ProxyUser = "alice";
                f.ProxyPassword = "密码 pw";
            }},
        // A direct line: whatever stands in fields 7 to 10 is accepted and ignored.
        {"the hall's ordinary direct line", "tester01$K3Y-abc$10.0.0.5$7000$北京$0$$0$$$0$MyHall$MyTable$",
            [](LaunchFields& f) { f.AccountName = "tester01"; }},
        {"direct with any text in the proxy fields",
            Line({{7, "?"}, {8, "not a port"}, {9, Repeat("u", 300)}, {10, Repeat("码", 200)}}), [](LaunchFields&) {}},
        {"an unknown proxy type ignores them too", Line({{6, "-3"}, {8, "-1"}}),
            [](LaunchFields& f) { f.ProxyType = -3; }},
        {"account of 16, key of 228, credentials of 255 bytes",
            Line({{1, Repeat("a", 16)}, {2, Repeat("k", 228)}, {6, "5"}, {9, Repeat("u", 255)},
                {10, Repeat("码", 127) + "p"}}),
            [](LaunchFields& f) {
                f.AccountName = Repeat("a", 16), f.LoginKey = Repeat("k", 228), f.ProxyUser = Repeat("u", 255);
                f.ProxyType = 5, f.ProxyPort = 1080;
                f.ProxyPassword = Repeat("码", 127) + "p";
            }},
        {"empty fields stay empty", Line({{1, ""}, {2, ""}, {3, ""}, {5, ""}}),
            [](LaunchFields& f) { f.AccountName = f.LoginKey = f.ServerHost = f.LocationText = ""; }},
        // Custom hall flag: a leading number that equals 1 keeps fields 12 and 13.
        {"custom flag 1", Line({{11, "1"}}),
            [](LaunchFields& f) { f.CustomHallFlag = 1, f.HallWindowTitle = "MyHall", f.WindowCaption = "MyTable"; }},
        {"custom flag 1.0", Line({{11, "1.0"}}),
            [](LaunchFields& f) { f.CustomHallFlag = 1, f.HallWindowTitle = "MyHall", f.WindowCaption = "MyTable"; }},
        {"custom flag 1 then text", Line({{11, " 1abc"}}),
            [](LaunchFields& f) { f.CustomHallFlag = 1, f.HallWindowTitle = "MyHall", f.WindowCaption = "MyTable"; }},
        {"custom flag 2", Line({{11, "2"}}), [](LaunchFields& f) { f.CustomHallFlag = 2; }},
        {"custom flag 1.5", Line({{11, "1.5"}}), [](LaunchFields& f) { f.CustomHallFlag = 1.5; }},
        {"custom flag 10", Line({{11, "10"}}), [](LaunchFields& f) { f.CustomHallFlag = 10; }},
        {"custom flag empty", Line({{11, ""}}), [](LaunchFields&) {}},
        {"custom flag text", Line({{11, "yes"}}), [](LaunchFields&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LaunchResult result = ParseLaunchLine(c.line);
        ASSERT_EQ(result.outcome, LaunchOutcome::Parsed) << result.reason;
        LaunchFields want = LineFields();
        c.edit(want);
        EXPECT_EQ(result.fields, want);
        // A player line never turns on spectator mode.
        EXPECT_FALSE(result.SpectatorMode);
    }
}

TEST(ParseLaunchLine, MalformedLinesFail)
{
    // Ports must be whole numbers from 1 to 65535 with nothing after them. The proxy port is
    // checked only when the proxy type is 5. Proxy type 40000 fails, while -3 passes above. 128 码
    // is 256 GBK bytes, one over the limit. In the spectator cases, more than five fields before
    // the seat id fail as "more than 5 fields", four as "too few fields", and the seat id must be
    // a number not below zero.
    const struct {
        const char* name;
        std::string line;
        const char* reason; // a part of the reason
    } cases[] = {
        {"12 fields", "a$k$h$1$l$0$p$1$u$w$0$t$", "too few fields"},
        {"one field", "a$", "too few fields"},
        {"only $", "$", "too few fields"},
        {"chinese in the account", Line({{1, "玩家"}}), "AccountName"},
        {"account of 17", Line({{1, Repeat("a", 17)}}), "AccountName"},
        {"key of 229", Line({{2, Repeat("k", 229)}}), "LoginKey"},
        {"chinese in the key", Line({{2, "钥"}}), "LoginKey"},
        {"port 0", Line({{4, "0"}}), "ServerPort"},
        {"negative port", Line({{4, "-7000"}}), "ServerPort"},
        {"port 65536", Line({{4, "65536"}}), "ServerPort"},
        {"port beyond 64 bits", Line({{4, "99999999999999999999999"}}), "ServerPort"},
        {"port with a fraction", Line({{4, "7000.5"}}), "ServerPort"},
        {"port with text after it", Line({{4, "7000x"}}), "ServerPort"},
        {"port +-1", Line({{4, "+-1"}}), "ServerPort"},
        {"empty port", Line({{4, ""}}), "ServerPort"},
        {"socks5 with proxy port 0", Line({{6, "5"}, {8, "0"}}), "ProxyPort"},
        {"socks5 with proxy port text", Line({{6, "5"}, {8, "socks"}}), "ProxyPort"},
        {"socks5 with an empty proxy port", Line({{6, "5"}, {8, ""}}), "ProxyPort"},
        {"proxy type not a number", Line({{6, "socks5"}}), "ProxyType"},
        {"proxy type beyond 16 bits", Line({{6, "40000"}}), "ProxyType"},
        {"empty proxy type", Line({{6, ""}}), "ProxyType"},
        {"proxy user of 256 bytes", Line({{6, "5"}, {9, Repeat("u", 256)}}), "ProxyUser"},
        {"proxy password of 256 bytes in gbk", Line({{6, "5"}, {10, Repeat("码", 128)}}), "ProxyPassword"},
        // The fields are read in order: the first bad one is the reason.
        {"bad account before too few fields", "玩家$k$", "AccountName"},
        // Spectator lines: fields 1 to 5, then the seat id.
        {"spectator with a seat id that is text", "a$k$h$7000$l$east", "seat id"},
        {"spectator with a negative seat id", "a$k$h$7000$l$-1", "seat id"},
        {"spectator with more fields", "a$k$h$7000$l$0$$1080$3", "more than 5 fields"},
        {"spectator with four fields", "a$k$h$7000$3", "too few fields"},
        {"spectator with no $ at all", "spectator", "too few fields"},
        {"spectator with a bad port", "a$k$h$0$l$3", "ServerPort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LaunchResult result = ParseLaunchLine(c.line);
        EXPECT_EQ(result.outcome, LaunchOutcome::Failed);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    }
}

TEST(ParseLaunchLine, EmptyLineIsItsOwnOutcome)
{
    // Empty and blank-only lines give Empty rather than Failed, so a missing line is told apart
    // from a bad one.
    for (const char* line : {"", " ", "     "}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(ParseLaunchLine(line).outcome, LaunchOutcome::Empty);
    }
}

TEST(ParseLaunchLine, SpectatorLineTakesTheSeatIdAndDefaults)
{
    // Surrounding blanks are trimmed, and the seat id " 12  " becomes 12 stored as a double.
    // Fields the line does not carry keep LaunchFields defaults, plus the default title and
    // caption.
    const LaunchResult result = ParseLaunchLine("  watcher$K3Y$10.0.0.5$7000$上海$ 12  ");
    ASSERT_EQ(result.outcome, LaunchOutcome::Parsed) << result.reason;
    EXPECT_TRUE(result.SpectatorMode);
    EXPECT_EQ(result.spectatorSeatId, 12.0);
    LaunchFields want;
    want.AccountName = "watcher";
    want.LoginKey = "K3Y";
    want.ServerHost = "10.0.0.5";
    want.ServerPort = 7000;
    want.LocationText = "上海";
    want.HallWindowTitle = "松风山居";
    want.WindowCaption = "qfpy";
    EXPECT_EQ(result.fields, want); // direct connection, no proxy, no custom hall
}

TEST(ParseLaunchLine, ReasonsNeverCarryTheSecrets)
{
    // Each line fails with the key or password inside the bad field or beside it: a password that
    // is too long, a key made too long, the key used as proxy port, and the key used as seat id.
    // Neither secret may appear in the reason.
    const std::string key = "SECRETKEY";
    const std::string password = "hunter2pw" + Repeat("x", 250);
    for (const std::string& line : {Line({{2, key}, {6, "5"}, {10, password}}), Line({{2, key + Repeat("k", 228)}}),
             Line({{2, key}, {6, "5"}, {8, key}}), "a$" + key + "$h$7000$l$" + key}) {
        const LaunchResult result = ParseLaunchLine(line);
        ASSERT_EQ(result.outcome, LaunchOutcome::Failed);
        EXPECT_EQ(result.reason.find("SECRET"), std::string::npos) << result.reason;
        EXPECT_EQ(result.reason.find("hunter2"), std::string::npos) << result.reason;
    }
}

TEST(JoinLaunchArguments, JoinsWhatFollowsTheProgramNameWithSingleSpaces)
{
    // argv[0] is skipped and the rest are joined with single blanks, so a location split at a
    // space into two arguments comes back as one field. Nothing is trimmed, and argc of 1 or 0
    // gives an empty line.
    const char* split[] = {"qfpy", "acc$key$host$7000$上海", "浦东$0$$1080$$$0$$$"};
    EXPECT_EQ(JoinLaunchArguments(3, split), "acc$key$host$7000$上海 浦东$0$$1080$$$0$$$");
    EXPECT_EQ(ParseLaunchLine(JoinLaunchArguments(3, split)).fields.LocationText, "上海 浦东");
    const char* one[] = {"qfpy", " a$ "};
    EXPECT_EQ(JoinLaunchArguments(2, one), " a$ ");
    EXPECT_EQ(JoinLaunchArguments(1, one), "");
    EXPECT_EQ(JoinLaunchArguments(0, nullptr), "");
}

TEST(BuildLoginPacket, AccountAndKeyAtTheirOffsetsEverythingElseZero)
{
    // Byte 3 holds command 18, the account fills bytes 16 to 31, and the key fills bytes 32 to
    // 259. At full length neither has a terminating zero, and the loop checks that every other
    // byte is 0.
    LaunchFields fields = LineFields();
    fields.AccountName = Repeat("a", 16);
    fields.LoginKey = Repeat("k", 227) + "z";
    const wire::Packet packet = BuildLoginPacket(fields);
    for (std::size_t i = 0; i < wire::kPacketSize; ++i) {
        SCOPED_TRACE(i);
        std::uint8_t want = 0;
        if (i == 3)
            want = 18;
        else if (i >= 16 && i < 32)
            want = 'a';
        else if (i >= 32 && i < 259)
            want = 'k';
        else if (i == 259)
            want = 'z';
        EXPECT_EQ(packet.Byte(i), want);
    }

    // Shorter values are zero-padded right after their last byte, and the token stays 0.
    fields.AccountName = "ab";
    fields.LoginKey = "xyz";
    const wire::Packet small = BuildLoginPacket(fields);
    EXPECT_EQ(small.Byte(17), 'b');
    EXPECT_EQ(small.Byte(18), 0);
    EXPECT_EQ(small.Byte(34), 'z');
    EXPECT_EQ(small.Byte(35), 0);
    EXPECT_EQ(small.Token(), 0);
}

TEST(BuildLoginPacket, RefusesFieldsThatDoNotFit)
{
    // The builder throws for the same inputs the parser refuses: an account over 16 bytes, a
    // Chinese account, and a key over 228 bytes.
    LaunchFields fields = LineFields();
    fields.AccountName = Repeat("a", 17);
    EXPECT_THROW(BuildLoginPacket(fields), qfpy::Error);
    fields.AccountName = "玩家";
    EXPECT_THROW(BuildLoginPacket(fields), qfpy::Error);
    fields = LineFields();
    fields.LoginKey = Repeat("k", 229);
    EXPECT_THROW(BuildLoginPacket(fields), qfpy::Error);
}

} // namespace
} // namespace qfpy::session
