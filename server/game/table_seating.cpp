// Seating and readiness: who sits where, what the others learn of it, leaving, dropped
// connections, and getting ready for the next hand.

#include "game/table.h"

#include <algorithm>
#include <string>

#include "wire/views.h"

namespace qfpy::server {

namespace {

// Seat id of command 20: the table in the bytes above the seat bit.
constexpr unsigned kSeatIdTableShift = 8;

// Title that Sit stamps over the caller's own title for a person's seat; the next constant is used
// for a computer player's seat.
constexpr const char* kPersonTitle = "玩家";
constexpr const char* kBotTitle = "电脑";

} // namespace

// Builds one seat's profile from its current info and ready flag. Negative score and coins are
// clamped to zero before the unsigned cast, so a player at -50 coins shows 0. The seat id puts the
// table id above the seat bit: table 3 gives 0x300 ORed with that seat's bit.
wire::Packet Table::ProfilePacket(int seat) const
{
    const Seat& s = m_seats[Index(seat)];
    const PlayerInfo& p = s.info;
    const int level = LevelOf(p.score);
    return wire::SeatAndProfileBuilder()
        .Seat(SeatBitOf(seat))
        .Nickname(p.nickname)
        .Avatar(p.avatar)
        .Sex(p.sex)
        .Location(p.location)
        .Score(static_cast<std::uint64_t>(std::max<std::int64_t>(p.score, 0)))
        .Coins(static_cast<std::uint64_t>(std::max<std::int64_t>(p.coins, 0)))
        .Level(LevelName(level))
        .Logins(p.logins)
        .Disconnects(p.disconnects)
        .Wins(p.wins)
        .Losses(p.losses)
        .Account(p.account)
        .Title(p.title)
        .Ready(s.ready)
        .SeatId(static_cast<std::uint64_t>(m_id) << kSeatIdTableShift | SeatBitOf(seat))
        .Build();
}

// Throws rather than overwrite an occupied seat. The reset to Seat{} keeps any field of a former
// occupant from carrying over. A computer player starts ready and is never marked connected; a
// person starts unready.
void Table::Sit(int seat, const PlayerInfo& info, bool bot, std::int64_t now)
{
    Seat& s = m_seats[Index(seat)];
    if (s.occupied)
        throw std::logic_error("seat taken");
    s = Seat{};
    s.occupied = true;
    s.bot = bot;
    s.connected = !bot;
    s.ready = bot;
    s.info = info;
    s.info.title = bot ? kBotTitle : kPersonTitle;
    // The newcomer learns his own seat first, then everyone already there; they learn of him.
    const wire::Packet own = ProfilePacket(seat);
    SendTo(seat, own);
    for (int other = 0; other < kSeatCount; ++other) {
        if (other != seat && m_seats[Index(other)].occupied)
            SendTo(seat, ProfilePacket(other));
    }
    SendAllBut(seat, own);
    AfterSeatingChange(now);
}

// Re-plans the start and bot-fill timers. With no people left, and botsPlayAlone off, every seat
// is emptied silently and both timers are cleared. A full table drops the fill timer and, while
// Waiting, starts now if all are ready. Otherwise it arms the start limit only when no start is
// pending, so a later change never pushes it back. A table that is not full cancels the start.
void Table::AfterSeatingChange(std::int64_t now)
{
    if (PeopleCount() == 0 && !m_config.botsPlayAlone) {
        // Computer players never play among themselves at a network table.
        for (int s = 0; s < kSeatCount; ++s) {
            if (m_seats[Index(s)].occupied)
                Empty(s);
        }
        m_startAt = -1;
        m_botFillAt = -1;
        return;
    }
    if (SeatedCount() == kSeatCount) {
        m_botFillAt = -1;
        // Everyone ready (the people before the computer players sat down): at once.
        if (m_phase == Phase::Waiting && AllReady())
            m_startAt = now;
        else if (m_phase == Phase::Waiting && m_startAt < 0)
            m_startAt = now + m_config.startLimitMs;
        return;
    }
    m_startAt = -1;
    const int bots = static_cast<int>(
        std::count_if(m_seats.begin(), m_seats.end(), [](const Seat& s) { return s.occupied && s.bot; }));
    // Only one fill is pending at a time. FillWithBot seats one bot, and its Sit returns here to
    // arm the next. For example, botDelayMs 3000 at now 10000 means a fill at 13000.
    if (bots < m_config.bots && m_botFillAt < 0)
        m_botFillAt = now + m_config.botDelayMs;
}

// Only resets the seat; callers announce the departure themselves.
void Table::Empty(int seat)
{
    m_seats[Index(seat)] = Seat{};
}

// A vacant seat does nothing.
void Table::Leave(int seat, std::int64_t now)
{
    Seat& s = m_seats[Index(seat)];
    if (!s.occupied)
        return;
    // The hand is over: the seat leaves once its result is settled (or the table ends).
    if (m_phase == Phase::Storing) {
        m_leaveAfterStoring |= SeatBitOf(seat);
        // Clearing the grace matters: otherwise Step would find the expired grace on every call,
        // call Leave again, and Advance would never stop looping.
        s.graceUntil = -1;
        return;
    }
    if (m_phase == Phase::Waiting) {
        // Copied before Empty wipes the seat.
        const std::string account = s.info.account;
        const bool person = !s.bot;
        Empty(seat);
        SendAll(wire::PlayerLeftBuilder().Account(account).Build());
        // Only people have a client seat to close.
        if (person)
            m_output.SeatClosed(m_id, seat);
        AfterSeatingChange(now);
        return;
    }
    // During a hand: the others learn who left, and their clients close the table.
    m_output.Log(m_id, seat, "left during a hand; the hand is abandoned");
    SendAllBut(seat,
        wire::PlayersGoneBuilder()
            .GoneMask(SeatBitOf(seat))
            .Reason(wire::GoneReason::LeftDuringHand)
            .Text(s.info.nickname)
            .Build());
    CloseTable();
}

// Empties every occupied seat, reporting each person's seat to the output, then returns to Waiting
// with the settled flag, pending leaves and all five timers cleared. It sends no packet; Leave and
// End send their notice first.
void Table::CloseTable()
{
    for (int seat = 0; seat < kSeatCount; ++seat) {
        Seat& s = m_seats[Index(seat)];
        if (!s.occupied)
            continue;
        const bool person = !s.bot;
        Empty(seat);
        if (person)
            m_output.SeatClosed(m_id, seat);
    }
    m_phase = Phase::Waiting;
    m_settled = false;
    m_leaveAfterStoring = 0;
    m_turnDeadline = m_botAt = m_startAt = m_botFillAt = m_botReadyAt = -1;
}

// Computer players are ignored. While Waiting before any settled hand, a drop is a plain leave.
// Otherwise the seat stays, disconnected, until now plus the grace (5000 + 30000 gives 35000),
// when Step makes it leave.
void Table::Disconnected(int seat, std::int64_t now)
{
    Seat& s = m_seats[Index(seat)];
    if (!s.occupied || s.bot)
        return;
    if (m_phase == Phase::Waiting && !m_settled) {
        Leave(seat, now);
        return;
    }
    s.connected = false;
    s.graceUntil = now + m_config.reconnectGraceMs;
}

// Clears the grace so Step stops counting down; nothing is sent here.
void Table::Reconnected(int seat)
{
    Seat& s = m_seats[Index(seat)];
    s.connected = true;
    s.graceUntil = -1;
}

// The notice goes out before CloseTable empties the seats.
void Table::End(std::string_view text)
{
    SendAll(wire::TableNoticeBuilder().Text(text).Build());
    CloseTable();
}

// Leaving is accepted in any phase, but continuing only while Waiting. Anything else, including a
// packet that is neither, is refused with the same text.
void Table::HandleContinuePacket(int seat, const wire::Packet& packet, std::int64_t now)
{
    const wire::ContinueOrLeaveView view(packet);
    if (view.IsLeave())
        Leave(seat, now);
    else if (view.IsContinue() && m_phase == Phase::Waiting)
        SetReady(seat, now);
    else
        Refuse(seat, "continue during a hand");
}

// A repeated ready is ignored, so it is broadcast only once. Once all four seats are ready the
// start is set to now.
void Table::SetReady(int seat, std::int64_t now)
{
    Seat& s = m_seats[Index(seat)];
    if (s.ready)
        return;
    s.ready = true;
    SendAll(wire::ReadyBuilder().Ready(true).Account(s.info.account).Build());
    if (SeatedCount() == kSeatCount && AllReady())
        m_startAt = now;
}

// False whenever any seat is empty, so true also means the table is full.
bool Table::AllReady() const
{
    return std::all_of(m_seats.begin(), m_seats.end(), [](const Seat& x) { return x.occupied && x.ready; });
}

} // namespace qfpy::server
