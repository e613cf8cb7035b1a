#pragma once

// The one message of the game protocol, both directions: exactly 272 bytes, no length field, no
// marker, no checksum. Byte 3 is the command; the rest depends on the command.
//
//   0-2     always 0
//   3       command
//   4-5     always 0
//   6       seat bit: the sender's own on client packets; on server packets (low four bits)
//           the acting player's, in command 16 a mask of seats
//   7       always 0
//   8       sub-code or small value (bid value, hand-start sub-code, card count)
//   9-10    quick-phrase list and item (chat)
//   11      addressee seat bit (chat); turn time limit in seconds (login answer)
//   12-13   command-specific (bidding values; quick-phrase marker 97 from the client)
//   14      always 0
//   15      choice or result code
//   16-259  payload: text, names, cards, records
//   260-261 session token
//   262-271 always 0
//
// Text is GBK in a fixed field, ended by the first zero byte or the field's end. Numbers are
// little-endian; 64-bit values are unsigned and read as doubles; 32-bit counters are signed.
// The server sends a card as its 32-bit code (four bytes); the client sends one byte, its id.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace qfpy::wire {

inline constexpr std::size_t kPacketSize = 272;

namespace offset {
inline constexpr std::size_t kCommand = 3;
inline constexpr std::size_t kSeat = 6;
inline constexpr std::size_t kSubCode = 8;
inline constexpr std::size_t kPhraseList = 9;
inline constexpr std::size_t kPhraseItem = 10;
inline constexpr std::size_t kAddressee = 11;
inline constexpr std::size_t kTurnSeconds = 11;
inline constexpr std::size_t kValue12 = 12;
inline constexpr std::size_t kValue13 = 13;
inline constexpr std::size_t kChoice = 15;
inline constexpr std::size_t kPayload = 16;
inline constexpr std::size_t kToken = 260;
} // namespace offset

inline constexpr std::size_t kPayloadSize = offset::kToken - offset::kPayload; // 244

enum class Command : std::uint8_t {
    Deal = 1, // server: hand start, bottom cards, shown hand
    Bidding = 2, // server: a bidding step or its end
    Bid = 3, // client: a bid
    ShowHand = 5, // both: the landlord's show-hand choice
    Play = 6, // server: a play or pass
    PlayOrPass = 7, // client: a play or a pass
    Settlement = 9, // server
    ContinueOrLeave = 16, // client: continue (15 = 1) or leave (15 = 0); server: players gone
    Login = 18, // client: login; server: login answer
    Chat = 19, // both
    SeatAndProfile = 20, // server
    PlayerLeft = 21, // server
    TableNotice = 22, // server: a notice that ends the table
    Ready = 23, // server: a player is ready
    KeepAlive = 24, // client
    Reconnect = 28, // client
    ReconnectAnswer = 29, // server
};

// A field that does not fit inside the packet: a protocol error for whoever reads it.
class FieldOutOfRange : public Error {
public:
    FieldOutOfRange(std::size_t at, std::size_t fieldWidth)
        : Error("packet field of " + std::to_string(fieldWidth) + " bytes at " + std::to_string(at)
            + " lies outside the packet")
        , offset(at)
        , width(fieldWidth)
    {
    }

    std::size_t offset = 0;
    std::size_t width = 0;
};

class Packet {
public:
    Packet() { m_bytes.fill(0); }
    explicit Packet(Command command)
        : Packet()
    {
        SetCommand(command);
    }
    // Exactly kPacketSize bytes; throws FieldOutOfRange otherwise.
    static Packet FromBytes(std::span<const std::uint8_t> bytes);

    std::uint8_t CommandByte() const { return m_bytes[offset::kCommand]; }
    void SetCommand(Command command) { m_bytes[offset::kCommand] = static_cast<std::uint8_t>(command); }

    // Single bytes; the offset must be below kPacketSize.
    std::uint8_t Byte(std::size_t at) const;
    void SetByte(std::size_t at, std::uint8_t value);

    std::uint16_t Token() const
    {
        return static_cast<std::uint16_t>(m_bytes[offset::kToken] | m_bytes[offset::kToken + 1] << 8);
    }
    void SetToken(std::uint16_t token);

    std::int32_t ReadInt32(std::size_t at) const;
    std::uint32_t ReadUInt32(std::size_t at) const;
    // A 64-bit unsigned little-endian value, as a double.
    double ReadUInt64AsDouble(std::size_t at) const;
    void WriteUInt64(std::size_t at, std::uint64_t value);
    void WriteUInt32(std::size_t at, std::uint32_t value);
    // The one big-endian field of the protocol (the room value of a settlement).
    std::uint32_t ReadUInt32BigEndian(std::size_t at) const;
    void WriteUInt32BigEndian(std::size_t at, std::uint32_t value);
    // The 32-bit card code at `at` (four bytes, least significant first).
    std::uint32_t ReadCard(std::size_t at) const { return ReadUInt32(at); }

    // GBK text of the field [at, at + width), up to its first zero byte, as UTF-8.
    std::string ReadText(std::size_t at, std::size_t width) const;
    // Writes text as GBK into [at, at + width), cut to the field (never in the middle of a
    // two-byte character), the rest of the field zero. Returns the bytes of text written.
    std::size_t WriteText(std::size_t at, std::size_t width, std::string_view utf8);
    // Copies raw bytes into the packet.
    void WriteBytes(std::size_t at, std::span<const std::uint8_t> bytes);

    const std::array<std::uint8_t, kPacketSize>& Bytes() const { return m_bytes; }
    std::array<std::uint8_t, kPacketSize>& MutableBytes() { return m_bytes; }

    friend bool operator==(const Packet&, const Packet&) = default;

private:
    static void Check(std::size_t at, std::size_t width);

    std::array<std::uint8_t, kPacketSize> m_bytes;
};

} // namespace qfpy::wire
