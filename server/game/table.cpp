// The table's core: its seats, what it sends, the dispatch of every packet to the part that
// owns it, and the event clock. The parts live beside it: table_seating.cpp (seats and
// readiness), table_hand.cpp (bids, plays and their checks), table_turns.cpp (turn limits and
// computer players), table_settlement.cpp and table_chat.cpp.

#include "game/table.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "wire/views.h"

namespace qfpy::server {

namespace {

using rules::CardCode;

} // namespace

Table::Table(int id, const TableConfig& config, TableOutput& output, std::uint64_t seed)
    : m_id(id)
    , m_config(config)
    , m_output(output)
    , m_random(seed)
{
}

// Any seat outside 0 to 3 throws std::out_of_range. Every accessor that goes through Index
// therefore rejects a bad seat instead of reading past the array.
std::size_t Table::Index(int seat)
{
    if (seat < 0 || seat >= kSeatCount)
        throw std::out_of_range("seat index");
    return static_cast<std::size_t>(seat);
}

std::span<const CardCode> Table::HandOf(const Seat& s) const
{
    // Only the first `count` slots are the hand; slots beyond were played or never dealt.
    return std::span<const CardCode>(s.cards).first(static_cast<std::size_t>(s.count));
}

std::span<const CardCode> Table::Hand(int seat) const
{
    return HandOf(m_seats[Index(seat)]);
}

int Table::SeatedCount() const
{
    return static_cast<int>(std::count_if(m_seats.begin(), m_seats.end(), [](const Seat& s) { return s.occupied; }));
}

int Table::PeopleCount() const
{
    return static_cast<int>(
        std::count_if(m_seats.begin(), m_seats.end(), [](const Seat& s) { return s.occupied && !s.bot; }));
}

void Table::SendTo(int seat, const wire::Packet& packet)
{
    // Empty seats get nothing. A computer player's packets still go to the output, which handles
    // them.
    if (m_seats[Index(seat)].occupied)
        m_output.Send(m_id, seat, packet);
}

void Table::SendAll(const wire::Packet& packet)
{
    for (int s = 0; s < kSeatCount; ++s)
        SendTo(s, packet);
}

void Table::SendAllBut(int seat, const wire::Packet& packet)
{
    for (int s = 0; s < kSeatCount; ++s) {
        if (s != seat)
            SendTo(s, packet);
    }
}

void Table::Refuse(int seat, std::string_view why)
{
    // The refusal is counted and logged; nothing is sent back to the sender.
    ++m_stats.refused;
    m_output.Log(m_id, seat, why);
}

void Table::OnPacket(int seat, const wire::Packet& packet, std::int64_t now)
{
    const Seat& s = m_seats[Index(seat)];
    // Packets from an empty seat are ignored without a refusal.
    if (!s.occupied)
        return;
    const auto command = static_cast<wire::Command>(packet.CommandByte());
    switch (command) {
    // KeepAlive and Chat return before the seat-byte check; only the four hand commands go through
    // it.
    case wire::Command::KeepAlive:
        return;
    case wire::Command::Chat:
        HandleChat(seat, packet, now);
        return;
    case wire::Command::Bid:
    case wire::Command::ShowHand:
    case wire::Command::PlayOrPass:
    case wire::Command::ContinueOrLeave:
        break;
    default:
        Refuse(seat, "command not accepted at the table: " + std::to_string(packet.CommandByte()));
        return;
    }
    // The seat byte must be the sender's one-bit mask: seat 2 must send 4. Any other value is
    // refused.
    if (packet.Byte(wire::offset::kSeat) != SeatBitOf(seat)) {
        Refuse(seat, "seat byte is not the sender's seat");
        return;
    }
    switch (command) {
    case wire::Command::ContinueOrLeave:
        HandleContinuePacket(seat, packet, now);
        return;
    case wire::Command::Bid:
        HandleBidPacket(seat, packet, now);
        return;
    case wire::Command::ShowHand:
        HandleShowPacket(seat, packet, now);
        return;
    // Only PlayOrPass reaches this branch.
    default:
        HandlePlayPacket(seat, packet, now);
        return;
    }
}

} // namespace qfpy::server
