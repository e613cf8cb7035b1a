/*
 * Writes each sent or received packet to a file as one line: a prefix, then every byte in decimal
 * followed by a space, ended by CRLF and flushed at once. For outgoing login and reconnect
 * packets, Line zeroes the login key bytes, from 32 up to the token, so the key never reaches the
 * file.
 */
#include "session/packet_log.h"

#include "session/launch.h"

namespace qfpy::session {

namespace {
constexpr const char* kSentPrefix = "发送指令：";
constexpr const char* kReceivedPrefix = "接收指令：";
} // namespace

PacketLog::PacketLog(const std::string& path)
    : m_file(path, std::ios::binary | std::ios::trunc)
{
}

std::string PacketLog::Line(const char* prefix, const wire::Packet& packet, bool outgoing)
{
    // The zeroing happens on this local copy, so the caller's packet still carries its key when it
    // is sent.
    wire::Packet shown = packet;
    const auto command = static_cast<wire::Command>(packet.CommandByte());
    if (outgoing && (command == wire::Command::Login || command == wire::Command::Reconnect)) {
        // A secret is never logged.
        for (std::size_t i = kLoginKeyOffset; i < kLoginKeyOffset + kLoginKeyMaxLength; ++i)
            shown.SetByte(i, 0);
    }
    std::string line = prefix;
    for (std::uint8_t byte : shown.Bytes()) {
        line += std::to_string(byte);
        line += ' ';
    }
    return line;
}

void PacketLog::Sent(const wire::Packet& packet)
{
    // A file that failed to open makes every write a no-op.
    if (m_file)
        m_file << Line(kSentPrefix, packet, true) << "\r\n" << std::flush;
}

void PacketLog::Received(const wire::Packet& packet)
{
    if (m_file)
        m_file << Line(kReceivedPrefix, packet, false) << "\r\n" << std::flush;
}

} // namespace qfpy::session
