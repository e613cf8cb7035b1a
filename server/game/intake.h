#pragma once

// Cuts a connection's byte stream into 272-byte packets. A packet has no length and no marker,
// so framing is by count alone; the intake holds at most one partial packet plus whatever one
// read brought, and hands whole packets out in arrival order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "wire/packet.h"

namespace qfpy::server {

class PacketIntake {
public:
    // More than this many bytes waiting (a peer that sends faster than the server reads) is a
    // flood: Append refuses and the connection is closed.
    static constexpr std::size_t kMaxWaitingBytes = 64 * wire::kPacketSize;

    // False (and nothing kept) when the bytes would exceed kMaxWaitingBytes.
    bool Append(std::span<const std::uint8_t> bytes);
    std::optional<wire::Packet> Next();
    // Bytes of an unfinished packet.
    std::size_t Partial() const { return (m_bytes.size() - m_read) % wire::kPacketSize; }
    std::size_t Waiting() const { return m_bytes.size() - m_read; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_read = 0;
};

} // namespace qfpy::server
