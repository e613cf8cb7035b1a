/*
 * Checks the one-line text form of a packet that PacketLog writes: every byte as a decimal value
 * followed by a space, after a prefix. The login key of login and reconnect packets is left out,
 * while other packets are written whole. The same rules hold when PacketLog writes sent and
 * received packets to a file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "session/launch.h"
#include "session/packet_log.h"

namespace qfpy::session {
namespace {

TEST(PacketLog, LinesListEveryByteAndNeverTheLoginKey)
{
    LaunchFields fields;
    fields.AccountName = "player01";
    fields.LoginKey = "SECRETKEY";
    wire::Packet login = BuildLoginPacket(fields);
    const std::string line = PacketLog::Line("发送指令：", login, true);
    // The line starts with the prefix and then the packet's first four byte values.
    EXPECT_EQ(line.rfind("发送指令：0 0 0 18 ", 0), 0u);
    // The account name's character codes ("p" then "l") appear in the line.
    EXPECT_NE(line.find(std::to_string(int('p')) + " " + std::to_string(int('l'))), std::string::npos);
    // The login key's codes ("S" then "E") never appear.
    EXPECT_EQ(line.find(std::to_string(int('S')) + " " + std::to_string(int('E'))), std::string::npos);

    login.SetCommand(wire::Command::Reconnect);
    // Changing only the command to Reconnect still keeps the key out, so both commands are masked.
    EXPECT_EQ(PacketLog::Line("", login, true).find("83 69"), std::string::npos);

    // Other packets are written whole: 272 values, each followed by a space.
    wire::Packet chat(wire::Command::Chat);
    // A value equal to "S" in a chat packet is still written, so only login and reconnect are
    // filtered.
    chat.SetByte(40, 83);
    const std::string chatLine = PacketLog::Line("", chat, true);
    EXPECT_EQ(std::count(chatLine.begin(), chatLine.end(), ' '), 272);
    EXPECT_NE(chatLine.find(" 83 "), std::string::npos);

    const auto path = std::filesystem::temp_directory_path() / "qfpy-log-test.txt";
    {
        // The inner scope destroys the log before the file is read back.
        PacketLog log(path.string());
        log.Sent(login);
        log.Received(chat);
    }
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    // The file also lacks the key's codes "S E C" from the sent login.
    EXPECT_EQ(text.str().find("83 69 67"), std::string::npos);
    EXPECT_NE(text.str().find("接收指令："), std::string::npos);
    std::filesystem::remove(path);
}

} // namespace
} // namespace qfpy::session
