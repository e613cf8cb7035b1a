#pragma once

// A scripted table client over real TCP: the reference client of docs/protocol.md. It logs in
// with a key, keeps what a player must know (own seat, hand, the play to beat, whose turn it
// is) from the server's packets, and in automatic mode answers every request at once with
// legal plays chosen by the shared rules. Tests drive it by hand with automatic mode off.

#include <cstdint>
#include <string>
#include <vector>

#include <QObject>
#include <QTcpSocket>

#include "rules/card.h"
#include "rules/classify.h"
#include "wire/packet.h"

namespace qfpy::server {

class ScriptedClient : public QObject {
    Q_OBJECT

public:
    struct Counters {
        std::uint64_t hands = 0; // settlements received (four packets each)
        std::uint64_t missedDeadlines = 0; // the server answered a turn of ours
        std::uint64_t refused = 0; // the server let our answer go without applying it
        std::uint64_t answers = 0;
    };

    ScriptedClient(std::string account, std::string key, bool automatic, QObject* parent = nullptr);

    // Connects and sends the login as soon as the connection stands.
    void Start(const QString& host, std::uint16_t port);
    // Sends the reconnect packet (command 28) with the last token on a new connection.
    void Reconnect(const QString& host, std::uint16_t port);
    void Disconnect();
    void Abort();

    // Stamps the session token (as the client's send path does) and writes the packet.
    void Send(wire::Packet packet);
    void SendRaw(const QByteArray& bytes);

    bool IsConnected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }
    bool WasClosedByServer() const { return m_closedByServer; }
    const std::vector<wire::Packet>& Received() const { return m_received; }
    // Received packets of one command, in order.
    std::vector<wire::Packet> ReceivedOf(wire::Command command) const;
    std::uint8_t SeatBit() const { return m_seat; }
    std::uint16_t Token() const { return m_token; }
    std::span<const rules::CardCode> Hand() const { return std::span<const rules::CardCode>(m_hand).first(m_count); }
    bool MyTurnToPlay() const { return m_myTurn; }
    bool Leading() const { return m_leading; }
    const Counters& Stats() const { return m_counters; }

signals:
    void PacketReceived(const qfpy::wire::Packet& packet);

private:
    void OnConnected();
    void OnReadable();
    void Handle(const wire::Packet& packet);
    void Track(const wire::Packet& packet);
    void AnswerPlay();

    std::string m_account;
    std::string m_key;
    bool m_automatic;
    bool m_reconnecting = false;
    QTcpSocket* m_socket;
    QByteArray m_buffer;
    std::vector<wire::Packet> m_received;
    bool m_closedByServer = false;

    std::uint8_t m_seat = 0;
    std::uint16_t m_token = 0;
    std::array<rules::CardCode, rules::kMaxHandCards> m_hand{};
    std::size_t m_count = 0;
    bool m_leading = true;
    rules::PlayType m_lastType = rules::PlayType::Invalid;
    std::array<rules::CardCode, rules::kMaxPlayCards> m_lastCards{};
    std::size_t m_lastCount = 0;
    bool m_myTurn = false;
    bool m_answered = false;
    bool m_answeredPass = false;
    std::size_t m_answeredCount = 0;
    int m_settlements = 0;
    Counters m_counters;
};

} // namespace qfpy::server
