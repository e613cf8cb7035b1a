// Settlement: the hand's result, stored before anyone hears of it (the store may answer later:
// the table waits in Phase::Storing), then the four result packets and the table made ready for
// the next hand.

#include "game/table.h"

#include <cstdint>
#include <utility>

#include "wire/views.h"

namespace qfpy::server {

namespace {

constexpr const char* kHandNotStored = "本局结果未能保存，本局不算，牌桌结束。";
constexpr int kCommitTries = 2;

} // namespace

void Table::Settle(std::int64_t now)
{
    if (!Audit()) {
        ++m_stats.violations;
        m_output.Log(m_id, -1, "audit failed: cards lost or duplicated");
    }
    SettlementInput in;
    in.landlord = m_landlord;
    in.landlordWon = m_seats[Index(m_landlord)].count == 0;
    in.bid = m_standingBid;
    in.roomValue = m_config.roomValue;
    in.shown = m_shown;
    in.bombs = m_bombs;
    for (int seat = 0; seat < kSeatCount; ++seat)
        in.coins[Index(seat)] = m_seats[Index(seat)].info.coins;
    const auto results = SettleHand(in);
    std::int64_t sum = 0;
    for (const auto& r : results)
        sum += r.total;
    if (sum != 0) {
        ++m_stats.violations;
        m_output.Log(m_id, -1, "settlement is not zero-sum");
    }

    SettledHand hand;
    hand.table = m_id;
    hand.handNumber = m_handNumber;
    hand.landlord = m_landlord;
    hand.bid = m_standingBid;
    hand.shown = m_shown;
    hand.landlordWon = in.landlordWon;
    hand.results = results;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const Seat& s = m_seats[Index(seat)];
        const SeatSettlement& r = results[Index(seat)];
        PlayerInfo after = s.info;
        after.coins = r.coinsAfter;
        constexpr int kWinScore = 2;
        constexpr int kPlayedScore = 1;
        after.score += r.result == wire::HandResult::Won ? kWinScore : kPlayedScore;
        if (r.result == wire::HandResult::Won)
            ++after.wins;
        else if (r.result == wire::HandResult::Lost)
            ++after.losses;
        hand.players[Index(seat)] = after;
        hand.bot[Index(seat)] = s.bot;
    }
    // Stored before anyone hears of it; the table waits for the store meanwhile.
    m_phase = Phase::Storing;
    m_turnDeadline = m_botAt = -1;
    m_storing = hand;
    m_commitTries = 0;
    m_leaveAfterStoring = 0;
    Commit(now);
}

void Table::Commit(std::int64_t now)
{
    ++m_commitTries;
    switch (m_output.CommitHand(m_storing)) {
    case CommitResult::Stored:
        FinishSettlement(true, now);
        return;
    case CommitResult::Failed:
        HandStored(m_storing.handNumber, false, now);
        return;
    case CommitResult::Pending:
        return;
    }
}

void Table::HandStored(std::uint64_t handNumber, bool stored, std::int64_t now)
{
    if (m_phase != Phase::Storing || handNumber != m_storing.handNumber)
        return;
    if (!stored && m_commitTries < kCommitTries) {
        Commit(now);
        return;
    }
    FinishSettlement(stored, now);
}

void Table::FinishSettlement(bool stored, std::int64_t now)
{
    // A hand the store cannot keep did not happen: nobody's coins, score or record change, and
    // the table ends.
    if (!stored) {
        m_output.Log(m_id, -1, "the hand could not be stored: not settled, the table ends");
        Notice(kHandNotStored);
        End(kHandNotStored);
        return;
    }
    const SettledHand& hand = m_storing;
    const auto& results = hand.results;
    const bool landlordWon = hand.landlordWon;
    for (int seat = 0; seat < kSeatCount; ++seat)
        m_seats[Index(seat)].info = hand.players[Index(seat)];
    ++m_stats.hands;
    if (landlordWon)
        ++m_stats.landlordWins;

    for (int seat = 0; seat < kSeatCount; ++seat) {
        const Seat& s = m_seats[Index(seat)];
        const SeatSettlement& r = results[Index(seat)];
        const wire::Packet packet = wire::SettlementBuilder()
                                        .Seat(SeatBitOf(seat))
                                        .RoomValue(m_config.roomValue)
                                        .Currency(wire::kCurrencyCoins)
                                        .Cards(HandOf(s))
                                        .Role(seat == m_landlord ? wire::HandRole::Landlord : wire::HandRole::Farmer)
                                        .Result(r.result)
                                        .TotalBeforeTax(r.totalBeforeTax)
                                        .FinalTotal(r.finalTotal)
                                        .Level(static_cast<std::uint8_t>(LevelOf(s.info.score)))
                                        .ShowHandMultiplier(static_cast<std::uint8_t>(m_shown ? kShownMultiplier : 1))
                                        .SideWon(r.sideWon)
                                        .BombCapReached(m_bombs.capReached)
                                        .Build();
        SendAll(packet);
    }
    for (int seat = 0; seat < kSeatCount; ++seat) {
        if (m_seats[Index(seat)].bot && results[Index(seat)].sideWon) {
            BotSay(seat, BotChatOccasion::WonHand, now);
            break;
        }
    }

    m_phase = Phase::Waiting;
    m_settled = true;
    m_turnDeadline = m_botAt = -1;
    // People out of coins leave before the next hand; their clients and the others' close the
    // table. A computer player out of coins is replaced.
    std::uint8_t broke = 0;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const Seat& s = m_seats[Index(seat)];
        if (s.info.coins <= 0 && !s.bot)
            broke |= SeatBitOf(seat);
    }
    if (broke != 0) {
        SendAll(wire::PlayersGoneBuilder().GoneMask(broke).Reason(wire::GoneReason::OutOfCoins).Build());
        CloseTable();
        return;
    }
    for (int seat = 0; seat < kSeatCount; ++seat) {
        Seat& s = m_seats[Index(seat)];
        if (s.bot && s.info.coins <= 0)
            Leave(seat, now);
    }
    m_startAt = SeatedCount() == kSeatCount ? now + m_config.readyLimitMs : -1;
    // The computer players give the people time to read the result sheets.
    if (m_config.botReadyMs > 0)
        m_botReadyAt = now + m_config.botReadyMs;
    else
        BotsReady(now);
    AfterSeatingChange(now);
    // Those who left while the store was at work leave now, between hands.
    const std::uint8_t leaving = std::exchange(m_leaveAfterStoring, 0);
    for (int seat = 0; seat < kSeatCount; ++seat) {
        if ((leaving & SeatBitOf(seat)) != 0)
            Leave(seat, now);
    }
}

} // namespace qfpy::server
