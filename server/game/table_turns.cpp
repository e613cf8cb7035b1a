// Time: the turn limits and the table's answer when one runs out, the computer players (their
// seats, their readiness and their decisions), and the event clock that runs them.

#include "game/table.h"

#include <algorithm>
#include <string>

#include "rules/hand.h"
#include "rules/hint.h"
#include "wire/views.h"

namespace qfpy::server {

namespace {

using rules::CardCode;
using rules::PlayType;

// Each seat's computer player. The names say nothing of where it sits: the clients turn the
// table so that the viewer sits at the bottom, and a compass name would point the wrong way
// for three of them. Men on the even seats, women on the odd ones (see Bot below); every name
// encodes in GBK and fits the nickname field.
const char* const kBotNames[] = {"老松", "寒梅", "修竹", "幽兰"};

} // namespace

void Table::ArmTurn(std::int64_t limitMs, std::int64_t now, std::int64_t shownAfterMs)
{
    m_turnDeadline = now + shownAfterMs + limitMs;
    m_botAt = m_seats[Index(m_current)].bot ? now + shownAfterMs + m_config.botThinkMs : -1;
}

void Table::TimeOut(std::int64_t now)
{
    ++m_stats.timeOuts;
    const int seat = m_current;
    m_output.Log(m_id, seat, "turn limit: the table answers");
    // A person kept the table waiting the whole turn: a computer player hurries him.
    if (!m_seats[Index(seat)].bot)
        BotSay(-1, BotChatOccasion::LongWait, now);
    switch (m_phase) {
    case Phase::Bidding:
        OnBid(seat, 0, now);
        return;
    case Phase::ShowChoice:
        OnShowChoice(false, now);
        return;
    case Phase::Playing:
        break;
    case Phase::Waiting:
    case Phase::Storing:
        return;
    }
    if (m_lastPlayer >= 0) {
        OnPass(seat, now);
        return;
    }
    // A lead: the lowest card, or the first lead the hint proposes when that card may not go
    // alone (the four jokers kept together).
    const Seat& s = m_seats[Index(seat)];
    std::array<CardCode, rules::kMaxPlayCards> cards{};
    cards[0] = s.cards[static_cast<std::size_t>(s.count - 1)];
    std::size_t count = 1;
    PlayType type = rules::ClassifyPlay(std::span<CardCode>(cards).first(1), rules::HoldsJokerBomb(HandOf(s)));
    if (type == PlayType::Invalid) {
        rules::HintList hints;
        rules::ComputeLeadHints(HandOf(s), hints);
        for (const auto& option : hints.Options()) {
            count = option.Cards().size();
            std::copy(option.Cards().begin(), option.Cards().end(), cards.begin());
            rules::SortHand(std::span<CardCode>(cards).first(count));
            type = rules::ClassifyPlay(std::span<CardCode>(cards).first(count), rules::HoldsJokerBomb(HandOf(s)));
            if (type != PlayType::Invalid)
                break;
        }
    }
    if (type == PlayType::Invalid) {
        ++m_stats.violations;
        m_output.Log(m_id, seat, "no lead found for the time-out");
        return;
    }
    OnPlay(seat, std::span<CardCode>(cards).first(count), type, now);
}

PlayerInfo Table::BotInfo(int seat) const
{
    PlayerInfo bot;
    bot.account = "bot" + std::to_string(m_id) + "." + std::to_string(seat);
    bot.nickname = kBotNames[Index(seat)];
    bot.avatar = seat % 2 == 0 ? "m2" : "w2";
    bot.sex = seat % 2 == 0 ? 1 : 0;
    bot.location = "松风";
    bot.coins = m_config.botStartingCoins;
    return bot;
}

void Table::FillWithBot(std::int64_t now)
{
    m_botFillAt = -1;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        if (!m_seats[Index(seat)].occupied) {
            // One at a time, each after the delay.
            Sit(seat, BotInfo(seat), true, now);
            return;
        }
    }
}

void Table::SeatComputerPlayers(std::int64_t now)
{
    for (int seat = 0; seat < kSeatCount; ++seat) {
        if (!m_seats[Index(seat)].occupied)
            Sit(seat, BotInfo(seat), true, now);
    }
}

void Table::BotsReady(std::int64_t now)
{
    m_botReadyAt = -1;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const Seat& s = m_seats[Index(seat)];
        if (s.occupied && s.bot)
            SetReady(seat, now);
    }
}

void Table::BotAct(std::int64_t now)
{
    m_botAt = -1;
    const int seat = m_current;
    const Seat& s = m_seats[Index(seat)];
    const auto hand = HandOf(s);
    const strategy::Kind kind = m_config.botStrategy[Index(seat)];
    wire::Packet packet;
    switch (m_phase) {
    case Phase::Bidding:
        packet = wire::BidBuilder()
                     .Seat(SeatBitOf(seat))
                     .Bid(static_cast<std::uint8_t>(strategy::ChooseBid(kind, hand, m_standingBid)))
                     .Build();
        break;
    case Phase::ShowChoice:
        packet = wire::ShowChoiceBuilder()
                     .Seat(SeatBitOf(seat))
                     .Choice(strategy::ChooseShow(kind, hand) ? wire::ShowChoice::Show : wire::ShowChoice::DoNotShow)
                     .Build();
        break;
    case Phase::Playing: {
        // What a player at the table knows, seats counted in turn order from this one.
        const auto turnIndex = [seat](int other) { return (seat - other + kSeatCount) % kSeatCount; };
        strategy::Situation situation;
        situation.hand = hand;
        situation.landlord = turnIndex(m_landlord);
        for (int other = 0; other < kSeatCount; ++other)
            situation.cardsLeft[Index(turnIndex(other))] = m_seats[Index(other)].count;
        situation.leading = m_lastPlayer < 0;
        situation.lastType = m_lastType;
        situation.lastCards = std::span<const CardCode>(m_lastCards).first(static_cast<std::size_t>(m_lastCount));
        situation.lastPlayer = m_lastPlayer < 0 ? -1 : turnIndex(m_lastPlayer);
        situation.played = m_playedRanks;
        if (m_shown)
            situation.shownHand = Hand(m_landlord);
        const strategy::Decision decision = strategy::ChoosePlay(kind, situation);
        wire::PlayOrPassBuilder builder;
        builder.Seat(SeatBitOf(seat));
        if (decision.pass) {
            builder.Pass();
        } else {
            std::array<std::uint8_t, rules::kMaxPlayCards> ids{};
            for (std::size_t i = 0; i < decision.count; ++i)
                ids[i] = static_cast<std::uint8_t>(rules::CardId(decision.cards[i]));
            builder.Play(
                static_cast<std::uint8_t>(decision.type), std::span<const std::uint8_t>(ids).first(decision.count));
        }
        packet = builder.Build();
        break;
    }
    case Phase::Waiting:
    case Phase::Storing:
        return;
    }
    // Through the same checks as a person's packet: a refusal here is a rule violation.
    const std::uint64_t refusedBefore = m_stats.refused;
    OnPacket(seat, packet, now);
    if (m_stats.refused != refusedBefore) {
        ++m_stats.violations;
        m_output.Log(m_id, seat, "computer player's answer refused");
        if (m_phase != Phase::Waiting && m_current == seat)
            TimeOut(now);
    }
}

std::optional<std::int64_t> Table::NextEvent() const
{
    std::optional<std::int64_t> next;
    const auto consider = [&](std::int64_t at) {
        if (at >= 0 && (!next || at < *next))
            next = at;
    };
    for (const Seat& s : m_seats)
        consider(s.occupied ? s.graceUntil : -1);
    if (m_phase == Phase::Waiting) {
        consider(m_botFillAt);
        consider(m_botReadyAt);
        consider(m_startAt);
    } else {
        consider(m_botAt);
        consider(m_turnDeadline);
    }
    return next;
}

bool Table::Step(std::int64_t now)
{
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const Seat& s = m_seats[Index(seat)];
        if (s.occupied && s.graceUntil >= 0 && s.graceUntil <= now) {
            m_output.Log(m_id, seat, "reconnect grace ended");
            Leave(seat, now);
            return true;
        }
    }
    if (m_phase == Phase::Waiting) {
        if (m_botFillAt >= 0 && m_botFillAt <= now) {
            FillWithBot(now);
            return true;
        }
        if (m_botReadyAt >= 0 && m_botReadyAt <= now) {
            BotsReady(now);
            return true;
        }
        if (m_startAt >= 0 && m_startAt <= now) {
            // A seat dropped after the last settlement and not back: it leaves, and the table
            // fills again before the next hand.
            for (int seat = 0; seat < kSeatCount; ++seat) {
                const Seat& s = m_seats[Index(seat)];
                if (s.occupied && !s.bot && !s.connected) {
                    m_output.Log(m_id, seat, "not back by the next hand: leaves");
                    Leave(seat, now);
                    return true;
                }
            }
            if (SeatedCount() == kSeatCount)
                StartHand(now);
            else
                m_startAt = -1;
            return true;
        }
        return false;
    }
    if (m_botAt >= 0 && m_botAt <= now) {
        BotAct(now);
        return true;
    }
    if (m_turnDeadline >= 0 && m_turnDeadline <= now) {
        TimeOut(now);
        return true;
    }
    return false;
}

void Table::Advance(std::int64_t now)
{
    while (Step(now)) { }
}

} // namespace qfpy::server
