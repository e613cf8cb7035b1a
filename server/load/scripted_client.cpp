/*
 * Connects over TCP, sends a login (or a reconnect) once the connection stands, then cuts the byte
 * stream into fixed-size packets and passes each through Handle, which keeps it, takes over its
 * session token, updates the player's view in Track and emits PacketReceived. Track follows the
 * seat, the hand, the play to beat and whose turn it is; in automatic mode it answers continue,
 * bid, show-hand and play requests at once, plays through AnswerPlay and the old strategy. Every
 * later packet leaves through Send, which stamps the newest token. The counters come from
 * comparing each play the server reports for our seat with the answer we last sent.
 */
#include "load/scripted_client.h"

#include <algorithm>

#include "strategy/old_strategy.h"
#include "rules/hand.h"
#include "wire/views.h"

namespace qfpy::server {

namespace {
// A settlement comes as four packets; a hand is counted, and continue is sent, when the fourth
// arrives.
constexpr int kSettlementPackets = 4;
// Bids 10 when nobody has bid yet (standing bid 0), and otherwise answers 0; see the Bidding case.
constexpr int kOpeningBid = 10;
} // namespace

ScriptedClient::ScriptedClient(std::string account, std::string key, bool automatic, QObject* parent)
    : QObject(parent)
    , m_account(std::move(account))
    , m_key(std::move(key))
    , m_automatic(automatic)
    , m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, &ScriptedClient::OnConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &ScriptedClient::OnReadable);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_closedByServer = true; });
}

void ScriptedClient::Start(const QString& host, std::uint16_t port)
{
    // Clears the flag, so OnConnected sends a plain login rather than a reconnect.
    m_reconnecting = false;
    m_socket->connectToHost(host, port);
}

void ScriptedClient::Reconnect(const QString& host, std::uint16_t port)
{
    // abort drops the old connection at once. Clearing the buffer keeps a partial packet from the
    // old stream from being glued to the new one.
    m_socket->abort();
    m_buffer.clear();
    m_closedByServer = false;
    m_reconnecting = true;
    m_socket->connectToHost(host, port);
}

void ScriptedClient::Disconnect()
{
    m_socket->disconnectFromHost();
}

void ScriptedClient::Abort()
{
    m_socket->abort();
}

void ScriptedClient::OnConnected()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    wire::LoginBuilder login;
    login.AccountName(m_account).LoginKey(m_key);
    // The reconnect carries m_token, the token of the last packet taken over before the drop.
    if (m_reconnecting)
        login.Reconnect(m_token);
    // Sent raw: the login carries token 0, the reconnect the last token.
    SendRaw(QByteArray(reinterpret_cast<const char*>(login.Build().Bytes().data()), wire::kPacketSize));
}

void ScriptedClient::Send(wire::Packet packet)
{
    // The token is stamped at send time, so a packet always carries the newest token, whenever it
    // was built.
    packet.SetToken(m_token);
    SendRaw(QByteArray(reinterpret_cast<const char*>(packet.Bytes().data()), wire::kPacketSize));
}

void ScriptedClient::SendRaw(const QByteArray& bytes)
{
    m_socket->write(bytes);
}

std::vector<wire::Packet> ScriptedClient::ReceivedOf(wire::Command command) const
{
    std::vector<wire::Packet> out;
    for (const auto& p : m_received) {
        if (p.CommandByte() == static_cast<std::uint8_t>(command))
            out.push_back(p);
    }
    return out;
}

void ScriptedClient::OnReadable()
{
    m_buffer += m_socket->readAll();
    // Drains every complete packet; a partial tail stays in m_buffer until the next readyRead
    // completes it.
    while (m_buffer.size() >= static_cast<qsizetype>(wire::kPacketSize)) {
        const auto packet = wire::Packet::FromBytes(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(m_buffer.constData()), wire::kPacketSize));
        m_buffer.remove(0, wire::kPacketSize);
        Handle(packet);
    }
}

void ScriptedClient::Handle(const wire::Packet& packet)
{
    // Every packet's token is taken over except the reconnect answer's, so the next send carries
    // the token of the latest other packet.
    if (packet.CommandByte() != static_cast<std::uint8_t>(wire::Command::ReconnectAnswer))
        m_token = packet.Token();
    // Every packet is kept for the life of the client; Received and ReceivedOf read this list.
    m_received.push_back(packet);
    Track(packet);
    emit PacketReceived(packet);
}

void ScriptedClient::Track(const wire::Packet& packet)
{
    using wire::Command;
    switch (static_cast<Command>(packet.CommandByte())) {
    case Command::SeatAndProfile:
        // Only the first SeatAndProfile sets the seat; later ones are ignored while the seat is
        // nonzero.
        if (m_seat == 0) {
            m_seat = packet.Byte(wire::offset::kSeat) & wire::kSeatBitsMask;
            // Ready at once, as a player pressing continue before the first hand.
            if (m_automatic)
                Send(wire::ContinueOrLeaveBuilder().Seat(m_seat).Choice(wire::ContinueChoice::Continue).Build());
        }
        return;
    case Command::Deal: {
        const wire::DealView deal(packet);
        // A new deal replaces the hand and resets the lead, the turn and the settlement count.
        if (deal.IsNewDeal()) {
            const wire::CardList cards = deal.Cards();
            m_count = cards.count;
            std::copy(cards.Cards().begin(), cards.Cards().end(), m_hand.begin());
            m_leading = true;
            m_myTurn = false;
            m_settlements = 0;
        } else if (deal.IsBottomCards() && deal.Seat() == m_seat) {
            const wire::CardList cards = deal.Cards();
            for (auto c : cards.Cards()) {
                if (m_count < m_hand.size())
                    m_hand[m_count++] = c;
            }
        }
        // The hand is sorted after every Deal packet, whichever branch ran.
        rules::SortHand(std::span<rules::CardCode>(m_hand).first(m_count));
        return;
    }
    case Command::Bidding: {
        const wire::BiddingView bidding(packet);
        if (m_automatic && !bidding.IsOver() && bidding.NextBidder() == m_seat) {
            const int bid = bidding.StandingBid() == 0 ? kOpeningBid : 0;
            Send(wire::BidBuilder().Seat(m_seat).Bid(static_cast<std::uint8_t>(bid)).Build());
        }
        return;
    }
    case Command::ShowHand:
        if (m_automatic && wire::ShowChoiceRequestView(packet).Seat() == m_seat)
            Send(wire::ShowChoiceBuilder().Seat(m_seat).Choice(wire::ShowChoice::DoNotShow).Build());
        return;
    case Command::Play: {
        const wire::PlayView play(packet);
        // A play reported for our seat while it was our turn: with no answer from us, the server
        // played in our place. With an answer whose pass flag or card count differs, ours was not
        // applied.
        if (play.Seat() == m_seat && m_myTurn) {
            if (!m_answered)
                ++m_counters.missedDeadlines;
            else if (m_answeredPass != play.IsPass() || m_answeredCount != play.CardCount())
                ++m_counters.refused;
        }
        if (play.Seat() == m_seat && !play.IsPass()) {
            // Our cards leave the hand as the server applied them (ours or its own choice).
            const wire::CardList cards = play.Cards();
            for (auto c : cards.Cards()) {
                // Each card is removed by shifting the rest of the hand left one place; a card not
                // in the hand is skipped.
                const auto at = std::find(m_hand.begin(), m_hand.begin() + static_cast<std::ptrdiff_t>(m_count), c);
                if (at != m_hand.begin() + static_cast<std::ptrdiff_t>(m_count)) {
                    std::copy(at + 1, m_hand.begin() + static_cast<std::ptrdiff_t>(m_count), at);
                    --m_count;
                }
            }
        }
        // Passes leave the play to beat unchanged; a type code that is not a play type is stored
        // as 0.
        if (!play.IsPass()) {
            const wire::CardList cards = play.Cards();
            m_lastType
                = static_cast<rules::PlayType>(rules::IsPlayTypeCode(play.PlayTypeCode()) ? play.PlayTypeCode() : 0);
            m_lastCount = cards.count;
            std::copy(cards.Cards().begin(), cards.Cards().end(), m_lastCards.begin());
        }
        const auto kind = play.TurnKind();
        m_leading = kind == static_cast<std::uint8_t>(wire::TurnKind::Lead)
            || kind == static_cast<std::uint8_t>(wire::TurnKind::FreePlay)
            || kind == static_cast<std::uint8_t>(wire::TurnKind::TableCleared);
        // A TableCleared turn never counts as ours, even when it names our seat.
        m_myTurn = play.NextSeat() == m_seat && kind != static_cast<std::uint8_t>(wire::TurnKind::TableCleared);
        // Reset on every Play packet, so the next report for our seat is checked against this
        // turn's answer only.
        m_answered = false;
        if (m_automatic && m_myTurn)
            AnswerPlay();
        return;
    }
    case Command::Settlement:
        m_myTurn = false;
        if (++m_settlements == kSettlementPackets) {
            m_settlements = 0;
            ++m_counters.hands;
            if (m_automatic)
                Send(wire::ContinueOrLeaveBuilder().Seat(m_seat).Choice(wire::ContinueChoice::Continue).Build());
        }
        return;
    default:
        return;
    }
}

// The answer is recorded in m_answered, m_answeredPass and m_answeredCount before sending, so the
// next Play packet for our seat can be checked against it.
void ScriptedClient::AnswerPlay()
{
    strategy::Situation situation;
    situation.hand = Hand();
    situation.leading = m_leading;
    situation.lastType = m_lastType;
    situation.lastCards = std::span<const rules::CardCode>(m_lastCards).first(m_lastCount);
    const strategy::Decision decision = strategy::old::ChoosePlay(situation);
    wire::PlayOrPassBuilder builder;
    builder.Seat(m_seat);
    m_answered = true;
    ++m_counters.answers;
    if (decision.pass) {
        m_answeredPass = true;
        m_answeredCount = 0;
        builder.Pass();
    } else {
        m_answeredPass = false;
        m_answeredCount = decision.count;
        std::array<std::uint8_t, rules::kMaxPlayCards> ids{};
        // The decision's card codes are converted to ids; only the first decision.count entries of
        // the array are sent.
        for (std::size_t i = 0; i < decision.count; ++i)
            ids[i] = static_cast<std::uint8_t>(rules::CardId(decision.cards[i]));
        builder.Play(
            static_cast<std::uint8_t>(decision.type), std::span<const std::uint8_t>(ids).first(decision.count));
    }
    Send(builder.Build());
}

} // namespace qfpy::server
