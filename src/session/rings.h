#pragma once

// The two byte rings between the socket and the pump: 34816 bytes, exactly 128 packets. Bytes
// go in one at a time; packets come out 272 bytes at a time from the read index. Because the
// size is a whole number of packets and reading always takes whole packets from 0, a packet
// never wraps. Equal indices mean empty.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "wire/packet.h"

namespace qfpy::session {

class PacketRing {
public:
    static constexpr std::size_t kPackets = 128;
    static constexpr std::size_t kSize = kPackets * wire::kPacketSize; // 34816

    std::size_t Waiting() const { return (m_write + kSize - m_read) % kSize; }
    bool HasPacket() const { return Waiting() >= wire::kPacketSize; }
    // Stores one byte; false when the ring has just overflowed (the write index caught up with
    // the read index, so everything waiting is lost).
    bool PutByte(std::uint8_t byte)
    {
        m_bytes[m_write] = byte;
        m_write = (m_write + 1) % kSize;
        return m_write != m_read;
    }
    // Room for one more whole packet: 127 may wait, 128 would read as empty.
    bool HasRoomForPacket() const { return Waiting() + wire::kPacketSize < kSize; }
    // Takes the packet at the read index; there must be one (HasPacket).
    wire::Packet TakePacket()
    {
        wire::Packet packet
            = wire::Packet::FromBytes(std::span<const std::uint8_t>(&m_bytes[m_read], wire::kPacketSize));
        m_read = (m_read + wire::kPacketSize) % kSize;
        return packet;
    }
    void Reset()
    {
        m_read = 0;
        m_write = 0;
    }
    std::size_t ReadIndex() const { return m_read; }
    std::size_t WriteIndex() const { return m_write; }

private:
    std::array<std::uint8_t, kSize> m_bytes{};
    std::size_t m_read = 0;
    std::size_t m_write = 0;
};

} // namespace qfpy::session
