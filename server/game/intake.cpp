/*
 * Buffers incoming bytes and hands them out in fixed-size packets. Next only advances a read
 * offset, and the consumed bytes are erased when Append adds more.
 */
#include "game/intake.h"

namespace qfpy::server {

bool PacketIntake::Append(std::span<const std::uint8_t> bytes)
{
    // Written as a subtraction so the check cannot overflow; Waiting never exceeds
    // kMaxWaitingBytes.
    if (bytes.size() > kMaxWaitingBytes - Waiting())
        return false;
    // Drop what was handed out before growing.
    if (m_read > 0) {
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_read));
        m_read = 0;
    }
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return true;
}

std::optional<wire::Packet> PacketIntake::Next()
{
    if (Waiting() < wire::kPacketSize)
        return std::nullopt;
    const auto packet
        = wire::Packet::FromBytes(std::span<const std::uint8_t>(m_bytes).subspan(m_read, wire::kPacketSize));
    m_read += wire::kPacketSize;
    return packet;
}

} // namespace qfpy::server
