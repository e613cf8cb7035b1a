/*
 * Holds one 272-byte packet and reads or writes its fields in place. Byte, number, text and
 * raw-byte accessors pass their offset and width through Check before touching the array, so a
 * field outside the packet throws FieldOutOfRange. Numbers are little-endian unless the method
 * name says big-endian. Text fields are converted through the GBK functions in both directions, so
 * callers only see UTF-8. FromBytes adopts received bytes and refuses any length other than 272.
 */
#include "wire/packet.h"

#include <algorithm>

#include "wire/gbk.h"

namespace qfpy::wire {

void Packet::Check(std::size_t at, std::size_t width)
{
    // The width is compared with kPacketSize - at rather than adding at + width, so a huge width
    // cannot wrap around. Check(272, 0) passes, while Check(270, 4) throws because 4 > 2.
    if (at > kPacketSize || width > kPacketSize - at)
        throw FieldOutOfRange(at, width);
}

Packet Packet::FromBytes(std::span<const std::uint8_t> bytes)
{
    // The wrong length is reported as a field of that many bytes at offset 0, so a 271-byte buffer
    // reads as a 271-byte field at 0.
    if (bytes.size() != kPacketSize)
        throw FieldOutOfRange(0, bytes.size());
    // The default constructor zero-fills the array, and the copy then overwrites all 272 bytes.
    Packet packet;
    std::copy(bytes.begin(), bytes.end(), packet.m_bytes.begin());
    return packet;
}

std::uint8_t Packet::Byte(std::size_t at) const
{
    Check(at, 1);
    return m_bytes[at];
}

void Packet::SetByte(std::size_t at, std::uint8_t value)
{
    Check(at, 1);
    m_bytes[at] = value;
}

void Packet::SetToken(std::uint16_t token)
{
    // No Check is needed because bytes 260 and 261 always lie inside the packet. The low byte goes
    // first, so token 0x1234 is stored as 0x34 at 260 and 0x12 at 261.
    m_bytes[offset::kToken] = static_cast<std::uint8_t>(token & 0xFF);
    m_bytes[offset::kToken + 1] = static_cast<std::uint8_t>(token >> 8);
}

std::uint32_t Packet::ReadUInt32(std::size_t at) const
{
    Check(at, 4);
    // Byte i is shifted left by 8 * i, so the bytes 01 02 03 04 read as 0x04030201.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(m_bytes[at + i]) << (8 * i);
    return value;
}

std::int32_t Packet::ReadInt32(std::size_t at) const
{
    // The bits are kept, so FF FF FF FF reads as -1.
    return static_cast<std::int32_t>(ReadUInt32(at));
}

double Packet::ReadUInt64AsDouble(std::size_t at) const
{
    Check(at, 8);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value |= static_cast<std::uint64_t>(m_bytes[at + i]) << (8 * i);
    // Values above 2^53 are rounded to the nearest double.
    return static_cast<double>(value);
}

void Packet::WriteUInt64(std::size_t at, std::uint64_t value)
{
    Check(at, 8);
    for (std::size_t i = 0; i < 8; ++i)
        m_bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Packet::WriteUInt32(std::size_t at, std::uint32_t value)
{
    Check(at, 4);
    for (std::size_t i = 0; i < 4; ++i)
        m_bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Packet::ReadUInt32BigEndian(std::size_t at) const
{
    Check(at, 4);
    std::uint32_t value = 0;
    // The first byte ends up most significant, so 01 02 03 04 reads as 0x01020304.
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | m_bytes[at + i];
    return value;
}

void Packet::WriteUInt32BigEndian(std::size_t at, std::uint32_t value)
{
    Check(at, 4);
    // The shift 8 * (3 - i) puts the most significant byte at `at`.
    for (std::size_t i = 0; i < 4; ++i)
        m_bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
}

std::string Packet::ReadText(std::size_t at, std::size_t width) const
{
    Check(at, width);
    const auto begin = m_bytes.begin() + static_cast<std::ptrdiff_t>(at);
    // Reading stops at the first zero or at the field's end; bytes after a zero are ignored.
    const auto end = std::find(begin, begin + static_cast<std::ptrdiff_t>(width), 0);
    return GbkToUtf8(std::span<const std::uint8_t>(begin, end));
}

std::size_t Packet::WriteText(std::size_t at, std::size_t width, std::string_view utf8)
{
    Check(at, width);
    const std::vector<std::uint8_t> gbk = Utf8ToGbk(utf8);
    std::size_t length = 0;
    // Whole characters only: a lead byte takes its trail byte with it.
    while (length < gbk.size()) {
        // A byte of 0x80 or above is taken together with the byte after it. For example, "ab"
        // followed by a two-byte pair in a 3-byte field stops at length 2.
        const std::size_t step = gbk[length] >= 0x80 ? 2 : 1;
        if (length + step > width || length + step > gbk.size())
            break;
        length += step;
    }
    // The whole field is zeroed first, so no text from an earlier write survives. Shorter text
    // then ends with the zero that ReadText stops at.
    std::fill_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(at), width, 0);
    std::copy_n(gbk.begin(), length, m_bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return length;
}

void Packet::WriteBytes(std::size_t at, std::span<const std::uint8_t> bytes)
{
    // Check throws before any byte is copied.
    Check(at, bytes.size());
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace qfpy::wire
