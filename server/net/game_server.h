#pragma once

// The network side of the server: one event loop, one listening socket, many tables. A
// connection logs in (command 18) or reconnects (command 28) with a key from the hall, is
// bound to its table and seat, and from then on every packet goes to that table. Nothing a
// peer sends can block the loop: reads are bounded, packets are cut by PacketIntake, floods
// and silent connections are closed, and each table runs its own timer. Nor can the store: it
// is used from two worker threads (one connection for the writes, one for the reads a login
// needs), and its answers come back to the loop as events; a table whose hand is with the store
// waits for the answer while the others play on.

#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QElapsedTimer>
#include <QObject>

#include "game/intake.h"
#include "game/table.h"
#include "net/options.h"
#include "store/store.h"
#include "store/store_worker.h"

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace qfpy::server {

class GameServer : public QObject, private TableOutput {
    Q_OBJECT

public:
    GameServer(const ServerOptions& options, std::string secret, PlayerStore& store, QObject* parent = nullptr);
    ~GameServer() override;

    // Starts listening; false with the reason in `error`.
    bool Listen(std::string& error);
    std::uint16_t Port() const;

    // Command 22 to every table, every connection closed; emits Finished when all are gone. A
    // table whose hand is with the store ends once the store has answered. Writes still queued
    // are finished by the destructor.
    void Shutdown();

    // Store jobs given and not finished (for tests: counters are written after the answer).
    std::size_t PendingStoreJobs() const;

    struct Counters {
        std::uint64_t connections = 0;
        std::uint64_t loginsAccepted = 0;
        std::uint64_t loginsRefused = 0;
        std::uint64_t packetsRefused = 0; // before login (the tables count their own)
        std::uint64_t floods = 0;
        std::uint64_t handsSettled = 0;
        std::uint64_t slowReaders = 0; // connections closed for output they did not read
        std::uint64_t logLines = 0;
        std::uint64_t logLinesDropped = 0; // repeated lines of one seat, not written
    };
    const Counters& Stats() const { return m_counters; }

signals:
    void Finished();

private:
    struct Connection {
        std::uint64_t id = 0;
        QTcpSocket* socket = nullptr;
        PacketIntake intake;
        std::uint16_t token = 0;
        int table = -1; // 1-based table id, -1 while not seated
        int seat = -1;
        std::int64_t openedAt = 0;
        std::int64_t lastHeard = 0;
        std::int64_t floodWindowStart = 0;
        std::int64_t floodCount = 0;
        int badBeforeLogin = 0;
        bool loginPending = false; // the store looks the player up
        bool closing = false;
    };

    // Who holds a seat: the connection, or nobody while the seat waits for a reconnect; the
    // packets meanwhile are kept for replay. A reconnect may carry any token issued to the seat
    // since its login (the client does not take the token of command 29, so after a reconnect
    // it still holds the previous one until the next packet). The seat's copies of the last
    // settlement are kept until its next deal, for a reconnect after the hand ended.
    struct SeatLink {
        Connection* connection = nullptr;
        std::string account;
        std::vector<std::uint16_t> tokens;
        std::deque<wire::Packet> pending;
        // A login holds the seat (and the account) while the store looks the player up.
        std::uint64_t loginBy = 0;
        std::vector<wire::Packet> settlement;
        // The seat's log lines in the current window, and those not written.
        std::int64_t logWindowStart = 0;
        int logLines = 0;
        std::uint64_t logDropped = 0;
    };

    // TableOutput
    void Send(int table, int seat, const wire::Packet& packet) override;
    CommitResult CommitHand(const SettledHand& hand) override;
    void Log(int table, int seat, std::string_view what) override;
    void SeatClosed(int table, int seat) override;

    std::int64_t Now() const { return m_clock.elapsed(); }
    Table& TableById(int id) { return *m_tables[static_cast<std::size_t>(id - 1)]; }
    SeatLink& Link(int table, int seat);
    void Rearm(int table);

    // Accepts what waits, until only a reserve of descriptors is left or an accept fails. An
    // accept that fails for want of descriptors leaves the socket readable: watched, it would
    // wake the loop at once, again and again. So the socket is not watched until a timer finds
    // descriptors free again (it looks every 0.5 s); each such episode is logged once.
    void OnAcceptable();
    void PauseAccepting(const char* why);
    void RetryAccepting();
    void Adopt(QTcpSocket* socket);
    void OnReadable(std::uint64_t id);
    void OnDisconnected(std::uint64_t id);
    void HandlePacket(Connection& c, const wire::Packet& packet);
    void HandleLogin(Connection& c, const wire::Packet& packet);
    void LoginAnswer(Connection& c, wire::LoginResult result);
    // The store's answer for a held seat: seats the player or refuses the login.
    void FinishLogin(std::uint64_t id, int table, int seat, std::optional<PlayerInfo> info, const std::string& error);
    void OnHandStored(int table, std::uint64_t handNumber, const std::string& error);
    // A counter of the store, written without waiting for it; a failure is logged.
    void Count(int table, int seat, std::string account, void (PlayerStore::*count)(const std::string&));
    void HandleReconnect(Connection& c, const wire::Packet& packet);
    void Issue(SeatLink& link, Connection& c);
    void Write(Connection& c, wire::Packet packet);
    // The peer does not read what it is sent: the connection stops taking packets (the seat's
    // go to the reconnect queue) and is dropped on the next turn of the loop.
    void Overflow(Connection& c);
    // Flushes what is written and closes; the connection leaves its seat first.
    void Close(Connection& c, std::string_view why);
    void Detach(Connection& c);
    void WatchConnections();
    std::uint16_t NewToken();
    void MaybeFinish();

    ServerOptions m_options;
    std::string m_secret;
    PlayerStore& m_store;
    QElapsedTimer m_clock;
    QTcpServer* m_listener = nullptr;
    QTimer* m_watch = nullptr;
    QSocketNotifier* m_acceptNotifier = nullptr;
    QTimer* m_acceptRetry = nullptr;
    // Out of descriptors since the last accepted connection: logged once per episode.
    bool m_acceptShortage = false;
    int m_descriptorLimit = INT_MAX;
    std::vector<std::unique_ptr<Table>> m_tables;
    std::vector<QTimer*> m_tableTimers;
    std::vector<std::array<SeatLink, kSeatCount>> m_links;
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> m_connections;
    std::unordered_set<std::string> m_seatedAccounts;
    std::uint64_t m_nextId = 1;
    int m_commitsInFlight = 0;
    std::mt19937 m_tokens;
    Counters m_counters;
    bool m_shuttingDown = false;
    // Last, so that they finish their jobs (and stop posting) before anything else goes.
    std::unique_ptr<PlayerStore> m_readStore;
    std::unique_ptr<StoreWorker> m_reads;
    std::unique_ptr<StoreWorker> m_writes;
};

} // namespace qfpy::server
