// The hand from the deal to the last play: the checks on each bid, show choice and play, and
// what each one does to the hand.

#include "game/table.h"

#include <algorithm>
#include <bitset>
#include <string>

#include "rules/compare.h"
#include "rules/hand.h"
#include "wire/views.h"

namespace qfpy::server {

namespace {

using rules::CardCode;
using rules::PlayType;

constexpr int kBidStep = 10;
constexpr int kTopBid = 30;
constexpr const char* kRedealNotice = "无人叫分，重新发牌。";

} // namespace

void Table::HandleBidPacket(int seat, const wire::Packet& packet, std::int64_t now)
{
    const int bid = wire::BidView(packet).Bid();
    // Refused when the phase is not Bidding or it is not this seat's turn. Bid 0 is a pass. Any
    // other bid must be a multiple of 10, at most 30 and above the standing bid: with 20 standing,
    // only 30 or 0 pass this check.
    if (m_phase != Phase::Bidding || seat != m_current)
        Refuse(seat, "bid out of turn");
    else if (bid != 0 && (bid % kBidStep != 0 || bid > kTopBid || bid <= m_standingBid))
        Refuse(seat, "bid does not raise: " + std::to_string(bid));
    else
        OnBid(seat, bid, now);
}

void Table::HandleShowPacket(int seat, const wire::Packet& packet, std::int64_t now)
{
    const wire::ShowChoiceView view(packet);
    if (m_phase != Phase::ShowChoice || seat != m_landlord)
        Refuse(seat, "show choice out of turn");
    else if (!view.IsWellFormed())
        Refuse(seat, "show choice malformed");
    else
        OnShowChoice(view.WantsHandShown(), now);
}

void Table::HandlePlayPacket(int seat, const wire::Packet& packet, std::int64_t now)
{
    const wire::PlayOrPassView view(packet);
    if (m_phase != Phase::Playing || seat != m_current) {
        Refuse(seat, "play out of turn");
        return;
    }
    // On a lead (no last player) a pass is refused; the seat must play.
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
    // Each claimed id is matched to a distinct slot in the hand. The `used` bits stop one card
    // from answering two ids: ids 5 and 5 against a single card of id 5 are refused as not held.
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
    // Sorted into hand order before it is classified and compared.
    rules::SortHand(selection);
    const PlayType type = rules::ClassifyPlay(selection, rules::HoldsJokerBomb(HandOf(s)));
    // The client's claimed type code must equal the server's own classification of the cards.
    if (type == PlayType::Invalid || static_cast<std::uint8_t>(type) != view.PlayTypeCode()) {
        Refuse(seat,
            "claimed type " + std::to_string(view.PlayTypeCode()) + ", cards classify as "
                + std::string(rules::PlayTypeName(type)));
        return;
    }
    // A lead accepts any valid type; a follow must beat the last play on the table.
    if (m_lastPlayer >= 0
        && !rules::BeatsLastPlay(
            selection, type, std::span<const CardCode>(m_lastCards).first(m_lastCount), m_lastType)) {
        Refuse(seat, "play does not beat the last play");
        return;
    }
    OnPlay(seat, selection, type, now);
}

void Table::StartHand(std::int64_t now)
{
    // Clears the pending hand start and computer readiness times.
    m_startAt = -1;
    m_botReadyAt = -1;
    m_settled = false;
    // The hand number grows on every deal, redeals included, since a redeal calls StartHand again.
    ++m_handNumber;
    Deck deck = NewDeck();
    Shuffle(deck, m_random);
    for (int seat = 0; seat < kSeatCount; ++seat) {
        Seat& s = m_seats[Index(seat)];
        s.ready = false;
        s.count = rules::kDealtCards;
        // Seat k gets kDealtCards deck cards from k × kDealtCards on; the bottom cards come after
        // all four seats.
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
    m_playedRanks = {};
    m_bombs = BombLedger{};
    m_current = m_firstBidder;
    // The first bidder moves one seat along every deal, including a redeal.
    m_firstBidder = NextSeat(m_firstBidder);
    SendAll(wire::BiddingBuilder().NextBidder(SeatBitOf(m_current)).StandingBid(0).PreviousBidder(0).Build());
    // The clients show the deal first: nobody can bid, and nobody would see a bid, before that.
    ArmTurn(m_config.bidLimitMs, now, m_config.dealMs);
    // The greeting comes only on the hand numbered 1.
    if (m_handNumber == 1)
        BotSay(-1, BotChatOccasion::Greeting, now);
}

void Table::OnBid(int seat, int bid, std::int64_t now)
{
    // A pass leaves the standing bid and the highest bidder as they were.
    if (bid > 0) {
        m_standingBid = bid;
        m_highestBidder = seat;
    }
    ++m_bidsTaken;
    // Bidding goes on until someone bids 30 or all four seats have spoken. For example, 10, pass,
    // 20, pass ends after four bids, with the 20 bidder as landlord.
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
    // All four passed: the hand is redealt and the redeal counted. The notice goes out only when a
    // person sits at the table.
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
    // The bottom cards are appended after the landlord's cards, then his whole hand is resorted.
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
    // Walks the seats until it reaches the one whose NextSeat is the landlord, which is his
    // predecessor. With landlord 0, that seat is 1, since NextSeat(1) is 0.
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
    // The trick is over when the seat after the passer made the last play, because everyone else
    // passed. For example, seat 3 plays, then seats 2, 1 and 0 pass; at seat 0's pass the next
    // seat is 3, which gets a lead on a clear table.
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
    // Played ids go into a bitset. The hand is then compacted over the unplayed cards, which keeps
    // them in order. The modulo keeps each index inside the bitset.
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
    for (CardCode c : cards)
        ++m_playedRanks[static_cast<std::size_t>(rules::Rank(c)) % rules::kRankSlots];
    const bool bomb = rules::IsBomb(type);
    if (bomb) {
        ++m_stats.bombs;
        // The bomb is scored at the standing bid. stats.bombs counts every type IsBomb accepts.
        m_bombs.Add(seat, type, m_standingBid);
    }
    m_lastPlayer = seat;
    m_lastType = type;
    m_lastCount = static_cast<int>(cards.size());
    std::copy(cards.begin(), cards.end(), m_lastCards.begin());
    const bool out = s.count == 0;
    // A player who is out stays the next seat, with TableCleared as the turn kind. Settle follows
    // and no turn is armed.
    const int next = out ? seat : NextSeat(seat);
    SendAll(wire::PlayBuilder()
                .Seat(SeatBitOf(seat))
                .NextSeat(SeatBitOf(next))
                .TurnKind(out ? wire::TurnKind::TableCleared : wire::TurnKind::Ordinary)
                .Cards(static_cast<std::uint8_t>(type), cards)
                .Build());
    // Only a computer player remarks on its own bomb.
    if (bomb && s.bot)
        BotSay(seat, BotChatOccasion::Bomb, now);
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
    // Held cards plus played cards must make the whole deck. Each held card must then have an
    // in-range id that appears once and maps back to the same code through CardOfId. Played cards
    // are checked by count only.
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

} // namespace qfpy::server
