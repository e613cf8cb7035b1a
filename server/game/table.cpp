#include "game/table.h"

#include <algorithm>
#include <bitset>
#include <stdexcept>
#include <string>

#include "game/bot.h"
#include "rules/compare.h"
#include "rules/hand.h"
#include "rules/hint.h"
#include "wire/views.h"

namespace qfpy::server {

namespace {

using rules::CardCode;
using rules::PlayType;

constexpr int kBidStep = 10;
constexpr int kTopBid = 30;
constexpr std::uint8_t kSystemSeat = 0;
constexpr std::uint8_t kLastPhraseList = 2;
// Seat id of command 20: the table in the bytes above the seat bit.
constexpr unsigned kSeatIdTableShift = 8;

const char* const kBotNames[] = {"电脑东", "电脑南", "电脑西", "电脑北"};
constexpr const char* kPersonTitle = "玩家";
constexpr const char* kBotTitle = "电脑";
constexpr const char* kRedealNotice = "无人叫分，重新发牌。";
constexpr const char* kHandNotStored = "本局结果未能保存，本局不算，牌桌结束。";
constexpr int kCommitTries = 2;
constexpr const char* kChatTooFast = "（发言太快，这句话没有发出。）";

bool IsSeatBit(std::uint8_t value)
{
    return value == 1 || value == 2 || value == 4 || value == 8;
}

int SeatOfBit(std::uint8_t bit)
{
    return rules::SeatIndex(bit);
}

} // namespace

std::string CutCharacters(std::string_view utf8, std::size_t maxCharacters)
{
    constexpr unsigned char kContinuationMask = 0xC0;
    constexpr unsigned char kContinuation = 0x80;
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
        if (characters == maxCharacters)
            break;
        ++at;
        while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & kContinuationMask) == kContinuation)
            ++at;
        ++characters;
    }
    return std::string(utf8.substr(0, at));
}

Table::Table(int id, const TableConfig& config, TableOutput& output, std::uint64_t seed)
    : m_id(id)
    , m_config(config)
    , m_output(output)
    , m_random(seed)
{
}

std::size_t Table::Index(int seat)
{
    if (seat < 0 || seat >= kSeatCount)
        throw std::out_of_range("seat index");
    return static_cast<std::size_t>(seat);
}

std::span<const CardCode> Table::HandOf(const Seat& s) const
{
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
    ++m_stats.refused;
    m_output.Log(m_id, seat, why);
}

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
        if (m_phase == Phase::Waiting && m_startAt < 0)
            m_startAt = now + m_config.startLimitMs;
        return;
    }
    m_startAt = -1;
    const int bots = static_cast<int>(
        std::count_if(m_seats.begin(), m_seats.end(), [](const Seat& s) { return s.occupied && s.bot; }));
    if (bots < m_config.bots && m_botFillAt < 0)
        m_botFillAt = now + m_config.botDelayMs;
}

void Table::Empty(int seat)
{
    m_seats[Index(seat)] = Seat{};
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

void Table::Leave(int seat, std::int64_t now)
{
    Seat& s = m_seats[Index(seat)];
    if (!s.occupied)
        return;
    if (m_phase == Phase::Waiting) {
        const std::string account = s.info.account;
        const bool person = !s.bot;
        Empty(seat);
        SendAll(wire::PlayerLeftBuilder().Account(account).Build());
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
    m_turnDeadline = m_botAt = m_startAt = m_botFillAt = m_botReadyAt = -1;
}

void Table::Disconnected(int seat, std::int64_t now)
{
    Seat& s = m_seats[Index(seat)];
    if (!s.occupied || s.bot)
        return;
    if (m_phase == Phase::Waiting) {
        Leave(seat, now);
        return;
    }
    s.connected = false;
    s.graceUntil = now + m_config.reconnectGraceMs;
}

void Table::Reconnected(int seat)
{
    Seat& s = m_seats[Index(seat)];
    s.connected = true;
    s.graceUntil = -1;
}

void Table::Notice(std::string_view text)
{
    SendAll(wire::ChatBuilder().Seat(kSystemSeat).Text(text).Build());
}

void Table::End(std::string_view text)
{
    SendAll(wire::TableNoticeBuilder().Text(text).Build());
    CloseTable();
}

void Table::OnPacket(int seat, const wire::Packet& packet, std::int64_t now)
{
    const Seat& s = m_seats[Index(seat)];
    if (!s.occupied)
        return;
    const auto command = static_cast<wire::Command>(packet.CommandByte());
    switch (command) {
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
    if (packet.Byte(wire::offset::kSeat) != SeatBitOf(seat)) {
        Refuse(seat, "seat byte is not the sender's seat");
        return;
    }
    if (command == wire::Command::ContinueOrLeave) {
        const wire::ContinueOrLeaveView view(packet);
        if (view.IsLeave())
            Leave(seat, now);
        else if (view.IsContinue() && m_phase == Phase::Waiting)
            SetReady(seat, now);
        else
            Refuse(seat, "continue during a hand");
        return;
    }
    if (command == wire::Command::Bid) {
        const int bid = wire::BidView(packet).Bid();
        if (m_phase != Phase::Bidding || seat != m_current)
            Refuse(seat, "bid out of turn");
        else if (bid != 0 && (bid % kBidStep != 0 || bid > kTopBid || bid <= m_standingBid))
            Refuse(seat, "bid does not raise: " + std::to_string(bid));
        else
            OnBid(seat, bid, now);
        return;
    }
    if (command == wire::Command::ShowHand) {
        const wire::ShowChoiceView view(packet);
        if (m_phase != Phase::ShowChoice || seat != m_landlord)
            Refuse(seat, "show choice out of turn");
        else if (!view.IsWellFormed())
            Refuse(seat, "show choice malformed");
        else
            OnShowChoice(view.WantsHandShown(), now);
        return;
    }
    HandlePlayPacket(seat, packet, now);
}

void Table::HandlePlayPacket(int seat, const wire::Packet& packet, std::int64_t now)
{
    const wire::PlayOrPassView view(packet);
    if (m_phase != Phase::Playing || seat != m_current) {
        Refuse(seat, "play out of turn");
        return;
    }
    if (view.IsPass()) {
        if (m_lastPlayer < 0)
            Refuse(seat, "pass on a lead");
        else
            OnPass(seat, now);
        return;
    }
    if (!view.IsPlay()) {
        Refuse(seat, "neither play nor pass");
        return;
    }
    const auto ids = view.CardIds();
    if (ids.empty() || ids.size() > rules::kMaxPlayCards) {
        Refuse(seat, "card count out of range");
        return;
    }
    const Seat& s = m_seats[Index(seat)];
    std::array<CardCode, rules::kMaxPlayCards> cards{};
    std::bitset<rules::kMaxHandCards> used;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        int slot = -1;
        for (int k = 0; k < s.count; ++k) {
            if (!used[static_cast<std::size_t>(k)] && rules::CardId(s.cards[static_cast<std::size_t>(k)]) == ids[i]) {
                slot = k;
                break;
            }
        }
        if (slot < 0) {
            Refuse(seat, "card not held: id " + std::to_string(ids[i]));
            return;
        }
        used[static_cast<std::size_t>(slot)] = true;
        cards[i] = s.cards[static_cast<std::size_t>(slot)];
    }
    const auto selection = std::span<CardCode>(cards).first(ids.size());
    rules::SortHand(selection);
    const PlayType type = rules::ClassifyPlay(selection, rules::HoldsJokerBomb(HandOf(s)));
    if (type == PlayType::Invalid || static_cast<std::uint8_t>(type) != view.PlayTypeCode()) {
        Refuse(seat,
            "claimed type " + std::to_string(view.PlayTypeCode()) + ", cards classify as "
                + std::string(rules::PlayTypeName(type)));
        return;
    }
    if (m_lastPlayer >= 0
        && !rules::BeatsLastPlay(
            selection, type, std::span<const CardCode>(m_lastCards).first(m_lastCount), m_lastType)) {
        Refuse(seat, "play does not beat the last play");
        return;
    }
    OnPlay(seat, selection, type, now);
}

void Table::HandleChat(int seat, const wire::Packet& packet, std::int64_t now)
{
    Seat& s = m_seats[Index(seat)];
    if (now - s.chatWindowStart >= m_config.chatWindowMs) {
        s.chatWindowStart = now;
        s.chatLines = 0;
    }
    if (s.chatLines >= m_config.chatBurst) {
        Refuse(seat, "chat too fast");
        SendTo(seat, wire::ChatBuilder().Seat(kSystemSeat).Text(kChatTooFast).Build());
        return;
    }
    ++s.chatLines;
    const wire::ChatView view(packet);
    const std::string text = CutCharacters(view.Text(), m_config.chatMaxCharacters);
    if (text.empty())
        return;
    wire::ChatBuilder line;
    line.Seat(SeatBitOf(seat)).Text(text);
    if (view.PhraseList() >= 1 && view.PhraseList() <= kLastPhraseList)
        line.Phrase(view.PhraseList(), view.PhraseItem());
    const std::uint8_t to = view.Addressee();
    if (to == 0) {
        SendAll(line.Build());
        return;
    }
    if (!IsSeatBit(to) || !m_seats[Index(SeatOfBit(to))].occupied) {
        Refuse(seat, "private line to an empty seat");
        return;
    }
    line.Addressee(to);
    SendTo(SeatOfBit(to), line.Build());
    if (SeatOfBit(to) != seat)
        SendTo(seat, line.Build());
}

void Table::SetReady(int seat, std::int64_t now)
{
    Seat& s = m_seats[Index(seat)];
    if (s.ready)
        return;
    s.ready = true;
    SendAll(wire::ReadyBuilder().Ready(true).Account(s.info.account).Build());
    if (SeatedCount() == kSeatCount
        && std::all_of(m_seats.begin(), m_seats.end(), [](const Seat& x) { return x.ready; }))
        m_startAt = now;
}

void Table::ArmTurn(std::int64_t limitMs, std::int64_t now)
{
    m_turnDeadline = now + limitMs;
    m_botAt = m_seats[Index(m_current)].bot ? now + m_config.botThinkMs : -1;
}

void Table::StartHand(std::int64_t now)
{
    m_startAt = -1;
    m_botReadyAt = -1;
    ++m_handNumber;
    Deck deck = NewDeck();
    Shuffle(deck, m_random);
    for (int seat = 0; seat < kSeatCount; ++seat) {
        Seat& s = m_seats[Index(seat)];
        s.ready = false;
        s.count = rules::kDealtCards;
        std::copy_n(deck.begin() + seat * rules::kDealtCards, rules::kDealtCards, s.cards.begin());
        rules::SortHand(std::span<CardCode>(s.cards).first(rules::kDealtCards));
        SendTo(seat,
            wire::DealBuilder()
                .Seat(SeatBitOf(seat))
                .Kind(static_cast<std::uint8_t>(wire::DealKind::NewHand))
                .Cards(HandOf(s))
                .Build());
    }
    std::copy_n(deck.begin() + kSeatCount * rules::kDealtCards, rules::kBottomCards, m_bottom.begin());
    m_phase = Phase::Bidding;
    m_standingBid = 0;
    m_highestBidder = -1;
    m_bidsTaken = 0;
    m_landlord = -1;
    m_shown = false;
    m_lastPlayer = -1;
    m_lastType = PlayType::Invalid;
    m_lastCount = 0;
    m_playedCards = 0;
    m_bombs = BombLedger{};
    m_current = m_firstBidder;
    m_firstBidder = NextSeat(m_firstBidder);
    SendAll(wire::BiddingBuilder().NextBidder(SeatBitOf(m_current)).StandingBid(0).PreviousBidder(0).Build());
    ArmTurn(m_config.bidLimitMs, now);
}

void Table::OnBid(int seat, int bid, std::int64_t now)
{
    if (bid > 0) {
        m_standingBid = bid;
        m_highestBidder = seat;
    }
    ++m_bidsTaken;
    if (bid < kTopBid && m_bidsTaken < kSeatCount) {
        m_current = NextSeat(seat);
        SendAll(wire::BiddingBuilder()
                    .NextBidder(SeatBitOf(m_current))
                    .StandingBid(static_cast<std::uint8_t>(m_standingBid))
                    .PreviousBidder(SeatBitOf(seat))
                    .Build());
        ArmTurn(m_config.bidLimitMs, now);
        return;
    }
    if (m_highestBidder < 0) {
        ++m_stats.redeals;
        if (PeopleCount() > 0)
            Notice(kRedealNotice);
        StartHand(now);
        return;
    }
    m_landlord = m_highestBidder;
    SendAll(wire::BiddingBuilder()
                .Over()
                .StandingBid(static_cast<std::uint8_t>(m_standingBid))
                .PreviousBidder(SeatBitOf(m_landlord))
                .Build());
    Seat& lord = m_seats[Index(m_landlord)];
    std::copy(m_bottom.begin(), m_bottom.end(), lord.cards.begin() + lord.count);
    lord.count += rules::kBottomCards;
    rules::SortHand(std::span<CardCode>(lord.cards).first(static_cast<std::size_t>(lord.count)));
    // Only the landlord sees the bottom cards; the others learn who took them.
    const auto bottom
        = wire::DealBuilder().Seat(SeatBitOf(m_landlord)).Kind(static_cast<std::uint8_t>(wire::DealKind::BottomCards));
    SendTo(m_landlord, wire::DealBuilder(bottom).Cards(m_bottom).Build());
    SendAllBut(m_landlord, bottom.Build());
    SendAll(wire::ShowChoiceRequestBuilder().Seat(SeatBitOf(m_landlord)).Build());
    m_phase = Phase::ShowChoice;
    m_current = m_landlord;
    ArmTurn(m_config.showLimitMs, now);
}

void Table::OnShowChoice(bool shown, std::int64_t now)
{
    m_shown = shown;
    if (shown) {
        SendAll(wire::DealBuilder()
                    .Seat(SeatBitOf(m_landlord))
                    .Kind(static_cast<std::uint8_t>(wire::DealKind::ShownHand))
                    .Cards(Hand(m_landlord))
                    .Build());
    }
    // The play opens with a pass of the landlord's predecessor that gives him the lead.
    m_phase = Phase::Playing;
    m_current = m_landlord;
    m_lastPlayer = -1;
    int before = m_landlord;
    while (NextSeat(before) != m_landlord)
        before = NextSeat(before);
    SendAll(wire::PlayBuilder()
                .Seat(SeatBitOf(before))
                .NextSeat(SeatBitOf(m_landlord))
                .TurnKind(wire::TurnKind::Lead)
                .Build());
    ArmTurn(m_config.playLimitMs, now);
}

void Table::OnPass(int seat, std::int64_t now)
{
    const int next = NextSeat(seat);
    const bool trickOver = next == m_lastPlayer;
    if (trickOver) {
        m_lastPlayer = -1;
        m_lastType = PlayType::Invalid;
        m_lastCount = 0;
    }
    SendAll(wire::PlayBuilder()
                .Seat(SeatBitOf(seat))
                .NextSeat(SeatBitOf(next))
                .TurnKind(trickOver ? wire::TurnKind::Lead : wire::TurnKind::Ordinary)
                .Build());
    m_current = next;
    ArmTurn(m_config.playLimitMs, now);
}

void Table::OnPlay(int seat, std::span<CardCode> cards, PlayType type, std::int64_t now)
{
    Seat& s = m_seats[Index(seat)];
    // Out of the hand, keeping hand order; ids are unique, and the play's were checked.
    std::bitset<rules::kDeckCards> played;
    for (CardCode c : cards)
        played.set(static_cast<std::size_t>(rules::CardId(c)) % rules::kDeckCards);
    int kept = 0;
    for (int k = 0; k < s.count; ++k) {
        const CardCode c = s.cards[static_cast<std::size_t>(k)];
        if (!played[static_cast<std::size_t>(rules::CardId(c)) % rules::kDeckCards])
            s.cards[static_cast<std::size_t>(kept++)] = c;
    }
    s.count = kept;
    m_playedCards += static_cast<int>(cards.size());
    if (rules::IsBomb(type)) {
        ++m_stats.bombs;
        m_bombs.Add(seat, type, m_standingBid);
    }
    m_lastPlayer = seat;
    m_lastType = type;
    m_lastCount = static_cast<int>(cards.size());
    std::copy(cards.begin(), cards.end(), m_lastCards.begin());
    const bool out = s.count == 0;
    const int next = out ? seat : NextSeat(seat);
    SendAll(wire::PlayBuilder()
                .Seat(SeatBitOf(seat))
                .NextSeat(SeatBitOf(next))
                .TurnKind(out ? wire::TurnKind::TableCleared : wire::TurnKind::Ordinary)
                .Cards(static_cast<std::uint8_t>(type), cards)
                .Build());
    if (out) {
        Settle(now);
        return;
    }
    m_current = next;
    ArmTurn(m_config.playLimitMs, now);
}

bool Table::Audit() const
{
    // Every card is held by one player or lies on the table, exactly once.
    int held = 0;
    for (const Seat& s : m_seats)
        held += s.count;
    if (held + m_playedCards != rules::kDeckCards)
        return false;
    std::bitset<rules::kDeckCards> seen;
    for (const Seat& s : m_seats) {
        for (CardCode c : HandOf(s)) {
            const int id = rules::CardId(c);
            if (id >= rules::kDeckCards || seen[static_cast<std::size_t>(id)] || CardOfId(id) != c)
                return false;
            seen[static_cast<std::size_t>(id)] = true;
        }
    }
    return true;
}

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
    // Stored before anyone hears of it. A hand the store cannot keep did not happen: nobody's
    // coins, score or record change, and the table ends.
    bool stored = false;
    for (int attempt = 0; attempt < kCommitTries && !stored; ++attempt)
        stored = m_output.CommitHand(hand);
    if (!stored) {
        m_output.Log(m_id, -1, "the hand could not be stored: not settled, the table ends");
        Notice(kHandNotStored);
        End(kHandNotStored);
        return;
    }
    for (int seat = 0; seat < kSeatCount; ++seat)
        m_seats[Index(seat)].info = hand.players[Index(seat)];
    ++m_stats.hands;
    if (in.landlordWon)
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

    m_phase = Phase::Waiting;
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

void Table::TimeOut(std::int64_t now)
{
    ++m_stats.timeOuts;
    const int seat = m_current;
    m_output.Log(m_id, seat, "turn limit: the table answers");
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

void Table::BotAct(std::int64_t now)
{
    m_botAt = -1;
    const int seat = m_current;
    const Seat& s = m_seats[Index(seat)];
    const auto hand = HandOf(s);
    wire::Packet packet;
    switch (m_phase) {
    case Phase::Bidding:
        packet = wire::BidBuilder()
                     .Seat(SeatBitOf(seat))
                     .Bid(static_cast<std::uint8_t>(BotBid(hand, m_standingBid)))
                     .Build();
        break;
    case Phase::ShowChoice:
        packet = wire::ShowChoiceBuilder()
                     .Seat(SeatBitOf(seat))
                     .Choice(BotShowsHand(hand) ? wire::ShowChoice::Show : wire::ShowChoice::DoNotShow)
                     .Build();
        break;
    case Phase::Playing: {
        BotSituation situation;
        situation.hand = hand;
        situation.leading = m_lastPlayer < 0;
        situation.lastType = m_lastType;
        situation.lastCards = std::span<const CardCode>(m_lastCards).first(static_cast<std::size_t>(m_lastCount));
        situation.partnerLeads = m_lastPlayer >= 0 && seat != m_landlord && m_lastPlayer != m_landlord;
        for (int other = 0; other < kSeatCount; ++other) {
            const bool opponent = (seat == m_landlord) != (other == m_landlord);
            if (opponent)
                situation.opponentFewest = std::min(situation.opponentFewest, m_seats[Index(other)].count);
        }
        const BotDecision decision = BotChoosePlay(situation);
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
