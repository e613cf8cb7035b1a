#include "net/game_server.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "keys/login_keys.h"
#include "wire/views.h"

namespace qfpy::server {

namespace {

// A seat waiting for its reconnect keeps at most this many packets for the replay.
constexpr std::size_t kMaxPendingPackets = 512;
// Output waiting for a peer that does not read: more than this many packets at a watch (once a
// second; a replay or a burst drains well within it) closes the connection, and so does more
// than a replay's worth at any moment.
constexpr std::size_t kMaxWaitingOutputPackets = 64;
constexpr std::size_t kMaxBurstOutputPackets = kMaxPendingPackets + kMaxWaitingOutputPackets;
constexpr int kSocketSendBufferBytes = 64 * 1024;
// Log lines of one seat per window; the rest are counted and summed up once the window ends.
constexpr int kLogLinesPerWindow = 10;
constexpr std::int64_t kLogWindowMs = 10000;
// Tokens a seat's reconnect may carry: the newest this many since its login.
constexpr std::size_t kMaxSeatTokens = 64;
// Packets a connection may send before login that are neither login nor reconnect.
constexpr int kMaxBadBeforeLogin = 3;
constexpr std::int64_t kWatchIntervalMs = 1000;
constexpr std::int64_t kFloodWindowMs = 1000;
// After Shutdown, connections that do not close by themselves are dropped after this.
constexpr int kShutdownGraceMs = 2000;
constexpr const char* kShutdownNotice = "服务器关闭，牌桌结束。";
// While accepting fails for want of descriptors, the listener looks again this often.
constexpr int kAcceptRetryMs = 500;
constexpr int kAcceptsPerTurn = 64;
// Descriptors kept free for the store, the log and the rest of the process: accepting pauses
// when fewer are left.
constexpr int kReserveDescriptors = 16;
constexpr const char* kNoCoinsNotice = "您的金币不够，不能进入游戏！";

// "2026-12-13 21:07:10.123Z": UTC, to the millisecond, before every log line.
std::string Stamp()
{
    constexpr int kMsPerSecond = 1000;
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / kMsPerSecond);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    char out[48];
    std::snprintf(out, sizeof out, "%.*s.%03dZ", static_cast<int>(n), text, static_cast<int>(ms % kMsPerSecond));
    return out;
}

std::uint64_t WallSeconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

} // namespace

GameServer::GameServer(const ServerOptions& options, std::string secret, PlayerStore& store, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_secret(std::move(secret))
    , m_store(store)
    , m_tokens(std::random_device{}())
{
    m_clock.start();
    std::random_device entropy;
    TableOutput& output = *this;
    for (int id = 1; id <= m_options.tables; ++id) {
        const std::uint64_t seed = m_options.seed ? *m_options.seed + static_cast<std::uint64_t>(id)
                                                  : (std::uint64_t{entropy()} << 32 | entropy());
        m_tables.push_back(std::make_unique<Table>(id, m_options.table, output, seed));
        try {
            m_tables.back()->ContinueHandNumbers(m_store.LastHandNumber(id));
        } catch (const StoreError& e) {
            Log(id, -1, "store: no last hand number: " + e.what);
        }
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, id] {
            TableById(id).Advance(Now());
            Rearm(id);
        });
        m_tableTimers.push_back(timer);
    }
    m_links.resize(m_tables.size());
    // From here on the store belongs to its worker. The reads a login needs go through a
    // connection of their own: in WAL mode they are not held up by a writer, even one of another
    // process; without it they queue behind the writes.
    m_store.SetBusyTimeout(static_cast<int>(m_options.storeBusyMs));
    const StoreWorker::Post post
        = [this](StoreWorker::Done done) { QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection); };
    auto reads = std::make_unique<PlayerStore>();
    std::string error;
    if (reads->Open(m_store.Path(), error)) {
        reads->SetBusyTimeout(static_cast<int>(m_options.storeBusyMs));
        m_readStore = std::move(reads);
        m_reads = std::make_unique<StoreWorker>(*m_readStore, post);
    } else {
        Log(-1, -1, "store: no second connection for reads: " + error);
    }
    m_writes = std::make_unique<StoreWorker>(m_store, post);
    m_watch = new QTimer(this);
    connect(m_watch, &QTimer::timeout, this, &GameServer::WatchConnections);
    m_watch->start(static_cast<int>(kWatchIntervalMs));
}

GameServer::~GameServer()
{
    // Every write given to the store is finished before the tables go.
    m_writes.reset();
    m_reads.reset();
}

std::size_t GameServer::PendingStoreJobs() const
{
    return m_writes->Pending() + (m_reads ? m_reads->Pending() : 0);
}

bool GameServer::Listen(std::string& error)
{
    m_listener = new QTcpServer(this);
    QHostAddress address;
    if (!address.setAddress(QString::fromStdString(m_options.listen))) {
        error = "not an address: " + m_options.listen;
        return false;
    }
    if (!m_listener->listen(address, static_cast<quint16>(m_options.port))) {
        error = m_listener->errorString().toStdString();
        return false;
    }
    // The listener's socket is accepted from here, not by QTcpServer: after one failed accept
    // QTcpServer keeps reporting that failure at the end of every later burst and stops
    // listening each time.
    m_listener->pauseAccepting();
    m_acceptNotifier = new QSocketNotifier(m_listener->socketDescriptor(), QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &GameServer::OnAcceptable);
    m_acceptRetry = new QTimer(this);
    m_acceptRetry->setSingleShot(true);
    m_acceptRetry->setInterval(kAcceptRetryMs);
    connect(m_acceptRetry, &QTimer::timeout, this, &GameServer::RetryAccepting);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < INT_MAX)
        m_descriptorLimit = static_cast<int>(limit.rlim_cur);
    return true;
}

std::uint16_t GameServer::Port() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

GameServer::SeatLink& GameServer::Link(int table, int seat)
{
    return m_links.at(static_cast<std::size_t>(table - 1)).at(static_cast<std::size_t>(seat));
}

void GameServer::Rearm(int table)
{
    QTimer* timer = m_tableTimers[static_cast<std::size_t>(table - 1)];
    const auto next = TableById(table).NextEvent();
    if (!next) {
        timer->stop();
        return;
    }
    timer->start(static_cast<int>(std::max<std::int64_t>(0, *next - Now())));
}

std::uint16_t GameServer::NewToken()
{
    std::uniform_int_distribution<int> draw(1, 0xFFFF);
    return static_cast<std::uint16_t>(draw(m_tokens));
}

void GameServer::Log(int table, int seat, std::string_view what)
{
    // One seat's lines are throttled: a broken or hostile client cannot fill the disk.
    if (table >= 1 && table <= static_cast<int>(m_tables.size()) && seat >= 0 && seat < kSeatCount) {
        SeatLink& link = Link(table, seat);
        const std::int64_t now = Now();
        if (now - link.logWindowStart >= kLogWindowMs) {
            if (link.logDropped > 0) {
                std::fprintf(stderr, "%s qfpy-server: table %d seat %d: %llu more lines not logged\n", Stamp().c_str(),
                    table, seat, static_cast<unsigned long long>(link.logDropped));
            }
            link.logWindowStart = now;
            link.logLines = 0;
            link.logDropped = 0;
        }
        if (++link.logLines > kLogLinesPerWindow) {
            ++link.logDropped;
            ++m_counters.logLinesDropped;
            return;
        }
    }
    ++m_counters.logLines;
    std::fprintf(stderr, "%s qfpy-server: table %d seat %d: %.*s\n", Stamp().c_str(), table, seat,
        static_cast<int>(what.size()), what.data());
}

void GameServer::OnAcceptable()
{
    // A bounded number per turn of the loop: a crowd of connections does not hold up the tables.
    for (int n = 0; n < kAcceptsPerTurn; ++n) {
        const int fd
            = accept4(static_cast<int>(m_listener->socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Gone before it was accepted, or interrupted: the next one.
            if (errno == ECONNABORTED || errno == EPROTO || errno == EINTR)
                continue;
            // Out of descriptors (or another failure that would repeat at once).
            PauseAccepting(std::strerror(errno));
            return;
        }
        if (m_acceptShortage) {
            m_acceptShortage = false;
            std::fprintf(stderr, "%s qfpy-server: accepting connections again\n", Stamp().c_str());
        }
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        Adopt(socket);
        // Descriptors are handed out lowest first: this one's number says how many are in use.
        // The last few are kept for the store and the rest of the process.
        if (fd >= m_descriptorLimit - kReserveDescriptors) {
            PauseAccepting("few file descriptors left");
            return;
        }
    }
}

void GameServer::PauseAccepting(const char* why)
{
    // The socket stays readable: watched, it would wake the loop at once, again and again.
    m_acceptNotifier->setEnabled(false);
    m_acceptRetry->start();
    if (!m_acceptShortage) {
        m_acceptShortage = true;
        std::fprintf(stderr, "%s qfpy-server: not accepting connections (%s): looking again every %d ms\n",
            Stamp().c_str(), why, kAcceptRetryMs);
    }
}

void GameServer::RetryAccepting()
{
    if (m_shuttingDown)
        return;
    // The lowest free descriptor: what the next accept would get.
    const int probe = fcntl(static_cast<int>(m_listener->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (probe >= 0)
        ::close(probe);
    if (probe < 0 || probe >= m_descriptorLimit - kReserveDescriptors) {
        m_acceptRetry->start();
        return;
    }
    m_acceptNotifier->setEnabled(true);
}

void GameServer::Adopt(QTcpSocket* socket)
{
    if (m_shuttingDown) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Packets are small and answered at once: no waiting to fill a segment.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A fixed kernel buffer: what a peer does not read piles up where it is counted.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketSendBufferBytes);
    auto c = std::make_unique<Connection>();
    c->id = m_nextId++;
    c->socket = socket;
    c->openedAt = c->lastHeard = c->floodWindowStart = Now();
    const std::uint64_t id = c->id;
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { OnReadable(id); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { OnDisconnected(id); });
    m_connections.emplace(id, std::move(c));
    ++m_counters.connections;
}

void GameServer::OnReadable(std::uint64_t id)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    Connection& c = *found->second;
    if (c.closing) {
        c.socket->readAll();
        return;
    }
    const QByteArray bytes = c.socket->read(static_cast<qint64>(PacketIntake::kMaxWaitingBytes));
    const auto span = std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    if (!c.intake.Append(span)) {
        ++m_counters.floods;
        Close(c, "flood: more bytes waiting than allowed");
        return;
    }
    c.lastHeard = Now();
    while (!c.closing) {
        const auto packet = c.intake.Next();
        if (!packet)
            break;
        if (Now() - c.floodWindowStart >= kFloodWindowMs) {
            c.floodWindowStart = Now();
            c.floodCount = 0;
        }
        if (++c.floodCount > m_options.floodPacketsPerSecond) {
            ++m_counters.floods;
            Close(c, "flood: too many packets per second");
            return;
        }
        HandlePacket(c, *packet);
    }
    // More may have arrived than one read takes.
    if (!c.closing && c.socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, [this, id] { OnReadable(id); });
}

void GameServer::HandlePacket(Connection& c, const wire::Packet& packet)
{
    const auto command = static_cast<wire::Command>(packet.CommandByte());
    if (c.loginPending) {
        ++m_counters.packetsRefused; // before the login's answer: nothing to act on
        return;
    }
    if (c.table < 0) {
        if (command == wire::Command::Login) {
            HandleLogin(c, packet);
        } else if (command == wire::Command::Reconnect) {
            HandleReconnect(c, packet);
        } else {
            ++m_counters.packetsRefused;
            if (++c.badBeforeLogin >= kMaxBadBeforeLogin)
                Close(c, "no login");
        }
        return;
    }
    if (command == wire::Command::Login || command == wire::Command::Reconnect) {
        Log(c.table, c.seat, "login on a seated connection");
        return;
    }
    const int table = c.table;
    TableById(table).OnPacket(c.seat, packet, Now());
    Rearm(table);
}

void GameServer::LoginAnswer(Connection& c, wire::LoginResult result)
{
    wire::LoginAnswerBuilder builder;
    builder.Result(result).TurnSeconds(m_options.table.turnSeconds);
    if (result == wire::LoginResult::Accepted && !m_options.pageAddress.empty())
        builder.PageAddress(m_options.pageAddress);
    Write(c, builder.Build());
}

void GameServer::HandleLogin(Connection& c, const wire::Packet& packet)
{
    const wire::LoginView login(packet);
    const std::string account = login.AccountName();
    LoginKeyFields key;
    const KeyCheck check = CheckKey(m_secret, login.LoginKey(), account, WallSeconds(), false, &key);
    if (check != KeyCheck::Valid) {
        ++m_counters.loginsRefused;
        LoginAnswer(c, wire::LoginResult::Refused);
        Close(c, std::string("login refused: key ") + KeyCheckName(check));
        return;
    }
    const bool known = key.table >= 1 && key.table <= static_cast<int>(m_tables.size());
    if (!known || TableById(key.table).IsOccupied(key.seat) || !Link(key.table, key.seat).account.empty()
        || m_seatedAccounts.count(account) > 0) {
        ++m_counters.loginsRefused;
        LoginAnswer(c, wire::LoginResult::TableUnavailable);
        Close(c, "login refused: table unknown or seat taken");
        return;
    }
    // The seat and the account are held while the store looks the player up; the loop goes on.
    SeatLink& link = Link(key.table, key.seat);
    link = SeatLink{};
    link.account = account;
    link.loginBy = c.id;
    m_seatedAccounts.insert(account);
    c.loginPending = true;
    const std::uint64_t id = c.id;
    const int table = key.table;
    const int seat = key.seat;
    const std::int64_t startingCoins = m_options.startingCoins;
    const auto created = static_cast<std::int64_t>(WallSeconds());
    auto create = [this, id, table, seat, account, startingCoins, created] {
        m_writes->Submit([this, id, table, seat, account, startingCoins, created](PlayerStore& store) {
            std::optional<PlayerInfo> info;
            std::string error;
            try {
                info = store.LoadOrCreate(account, startingCoins, created);
            } catch (const StoreError& e) {
                error = e.what;
            }
            return StoreWorker::Done(
                [this, id, table, seat, info, error] { FinishLogin(id, table, seat, info, error); });
        });
    };
    (m_reads ? *m_reads : *m_writes).Submit([this, id, table, seat, account, create](PlayerStore& store) {
        std::optional<PlayerInfo> info;
        std::string error;
        try {
            info = store.Find(account);
        } catch (const StoreError& e) {
            error = e.what;
        }
        // A new account is created by the writer.
        if (!info && error.empty())
            return StoreWorker::Done(create);
        return StoreWorker::Done([this, id, table, seat, info, error] { FinishLogin(id, table, seat, info, error); });
    });
}

void GameServer::FinishLogin(
    std::uint64_t id, int table, int seat, std::optional<PlayerInfo> info, const std::string& error)
{
    SeatLink& link = Link(table, seat);
    if (link.loginBy != id)
        return;
    const auto release = [&] {
        m_seatedAccounts.erase(link.account);
        link = SeatLink{};
    };
    const auto found = m_connections.find(id);
    if (found == m_connections.end() || found->second->closing) {
        release();
        return;
    }
    Connection& c = *found->second;
    c.loginPending = false;
    if (!error.empty() || !info) {
        Log(table, seat, "store: " + (error.empty() ? std::string("no player") : error));
        ++m_counters.loginsRefused;
        release();
        LoginAnswer(c, wire::LoginResult::TableUnavailable);
        Close(c, "login refused: store failed");
        return;
    }
    // A computer player may have sat down meanwhile.
    if (TableById(table).IsOccupied(seat)) {
        ++m_counters.loginsRefused;
        release();
        LoginAnswer(c, wire::LoginResult::TableUnavailable);
        Close(c, "login refused: seat taken");
        return;
    }
    // A loser pays at most what he has: an account without coins would play at no risk.
    if (info->coins <= 0) {
        ++m_counters.loginsRefused;
        release();
        Write(c, wire::TableNoticeBuilder().Text(kNoCoinsNotice).Build());
        Close(c, "login refused: no coins");
        return;
    }
    ++m_counters.loginsAccepted;
    Count(table, seat, info->account, &PlayerStore::CountLogin);
    ++info->logins;
    c.table = table;
    c.seat = seat;
    link.loginBy = 0;
    link.connection = &c;
    Issue(link, c);
    LoginAnswer(c, wire::LoginResult::Accepted);
    TableById(table).Sit(seat, *info, false, Now());
    Rearm(table);
}

void GameServer::Count(int table, int seat, std::string account, void (PlayerStore::*count)(const std::string&))
{
    m_writes->Submit([this, table, seat, account = std::move(account), count](PlayerStore& store) {
        try {
            (store.*count)(account);
            return StoreWorker::Done();
        } catch (const StoreError& e) {
            return StoreWorker::Done([this, table, seat, what = e.what] { Log(table, seat, "store: " + what); });
        }
    });
}

void GameServer::Issue(SeatLink& link, Connection& c)
{
    c.token = NewToken();
    if (link.tokens.size() == kMaxSeatTokens)
        link.tokens.erase(link.tokens.begin());
    link.tokens.push_back(c.token);
}

void GameServer::HandleReconnect(Connection& c, const wire::Packet& packet)
{
    const wire::LoginView login(packet);
    const std::string account = login.AccountName();
    LoginKeyFields key;
    // The seat holder proved the key once; its expiry does not cut a running hand short.
    const KeyCheck check = CheckKey(m_secret, login.LoginKey(), account, WallSeconds(), true, &key);
    const bool known = check == KeyCheck::Valid && key.table >= 1 && key.table <= static_cast<int>(m_tables.size());
    SeatLink* link = known ? &Link(key.table, key.seat) : nullptr;
    const bool waiting = link && link->account == account && link->connection == nullptr
        && TableById(key.table).IsOccupied(key.seat) && !TableById(key.table).IsConnected(key.seat);
    // No hand to rejoin (never seated, or the hand was settled or abandoned since): the
    // client's stored login packet keeps command 28 after a reconnect, so this is a login.
    if (!waiting) {
        HandleLogin(c, packet);
        return;
    }
    const std::uint16_t token = login.SessionToken();
    if (std::find(link->tokens.begin(), link->tokens.end(), token) == link->tokens.end()) {
        Write(c, wire::ReconnectAnswerBuilder().Accepted(false).Build());
        Close(c, "reconnect refused: a token never issued to the seat");
        return;
    }
    c.table = key.table;
    c.seat = key.seat;
    link->connection = &c;
    Issue(*link, c);
    Write(c, wire::ReconnectAnswerBuilder().Accepted(true).Build());
    // What the table said meanwhile, in order.
    std::deque<wire::Packet> pending;
    pending.swap(link->pending);
    for (const wire::Packet& p : pending)
        Write(c, p);
    TableById(key.table).Reconnected(key.seat);
    Rearm(key.table);
}

void GameServer::Write(Connection& c, wire::Packet packet)
{
    if (c.closing)
        return;
    packet.SetToken(c.token);
    c.socket->write(reinterpret_cast<const char*>(packet.Bytes().data()), static_cast<qint64>(wire::kPacketSize));
    if (c.socket->bytesToWrite() > static_cast<qint64>(kMaxBurstOutputPackets * wire::kPacketSize)) {
        c.socket->flush();
        if (c.socket->bytesToWrite() > static_cast<qint64>(kMaxBurstOutputPackets * wire::kPacketSize))
            Overflow(c);
    }
}

void GameServer::Overflow(Connection& c)
{
    if (c.closing)
        return;
    ++m_counters.slowReaders;
    std::fprintf(stderr, "%s qfpy-server: connection %llu: output not read: closed\n", Stamp().c_str(),
        static_cast<unsigned long long>(c.id));
    // Not inside the table's sending: the table learns of the loss on the next turn.
    c.closing = true;
    const std::uint64_t id = c.id;
    QTimer::singleShot(0, this, [this, id] {
        const auto found = m_connections.find(id);
        if (found == m_connections.end())
            return;
        Detach(*found->second);
        found->second->socket->abort();
    });
}

void GameServer::Send(int table, int seat, const wire::Packet& packet)
{
    SeatLink& link = Link(table, seat);
    const auto command = static_cast<wire::Command>(packet.CommandByte());
    if (command == wire::Command::Deal && wire::DealView(packet).IsNewDeal())
        link.settlement.clear();
    if (command == wire::Command::Settlement) {
        if (link.settlement.size() == kSeatCount)
            link.settlement.clear();
        link.settlement.push_back(packet);
    }
    if (link.connection && !link.connection->closing) {
        Write(*link.connection, packet);
    } else if (!link.account.empty() && link.pending.size() < kMaxPendingPackets) {
        link.pending.push_back(packet);
    }
}

CommitResult GameServer::CommitHand(const SettledHand& hand)
{
    ++m_commitsInFlight;
    const auto settled = static_cast<std::int64_t>(WallSeconds());
    m_writes->Submit([this, hand, settled](PlayerStore& store) {
        std::string error;
        try {
            store.CommitHand(hand, settled);
        } catch (const StoreError& e) {
            error = e.what.empty() ? std::string("store error") : e.what;
        }
        return StoreWorker::Done(
            [this, table = hand.table, number = hand.handNumber, error] { OnHandStored(table, number, error); });
    });
    return CommitResult::Pending;
}

void GameServer::OnHandStored(int table, std::uint64_t handNumber, const std::string& error)
{
    --m_commitsInFlight;
    if (error.empty())
        ++m_counters.handsSettled;
    else
        Log(table, -1, "store: hand not stored: " + error);
    Table& t = TableById(table);
    t.HandStored(handNumber, error.empty(), Now());
    // Stopping: the table ends once its hand is settled (or could not be stored).
    if (m_shuttingDown && !t.Storing() && t.SeatedCount() > 0)
        t.End(kShutdownNotice);
    Rearm(table);
    MaybeFinish();
}

void GameServer::SeatClosed(int table, int seat)
{
    SeatLink& link = Link(table, seat);
    m_seatedAccounts.erase(link.account);
    Connection* c = link.connection;
    link = SeatLink{};
    if (c) {
        c->table = -1;
        c->seat = -1;
        Close(*c, "seat closed by the table");
    }
}

void GameServer::Detach(Connection& c)
{
    if (c.table < 0)
        return;
    const int table = c.table;
    const int seat = c.seat;
    c.table = -1;
    c.seat = -1;
    SeatLink& link = Link(table, seat);
    if (link.connection != &c)
        return;
    link.connection = nullptr;
    Table& t = TableById(table);
    if (t.HandInProgress())
        Count(table, seat, link.account, &PlayerStore::CountDisconnect);
    // Between hands this is leaving, and the table closes the seat; during a hand the seat
    // waits for the reconnect. Dropped after a settlement, it waits too: the result may not
    // have reached the client, so the replay starts with the four settlement packets.
    const bool afterSettlement = t.JustSettled();
    t.Disconnected(seat, Now());
    if (afterSettlement && t.IsOccupied(seat) && !t.IsConnected(seat))
        link.pending.assign(link.settlement.begin(), link.settlement.end());
    Rearm(table);
}

void GameServer::Close(Connection& c, std::string_view why)
{
    if (c.closing)
        return;
    if (why != "seat closed by the table")
        std::fprintf(stderr, "%s qfpy-server: connection %llu: %.*s\n", Stamp().c_str(),
            static_cast<unsigned long long>(c.id), static_cast<int>(why.size()), why.data());
    Detach(c);
    c.closing = true;
    // Lets the written packets leave first; `disconnected` follows.
    const std::uint64_t id = c.id;
    QTimer::singleShot(0, this, [this, id] {
        const auto found = m_connections.find(id);
        if (found != m_connections.end())
            found->second->socket->disconnectFromHost();
    });
}

void GameServer::OnDisconnected(std::uint64_t id)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    Connection& c = *found->second;
    Detach(c);
    c.closing = true;
    // Erased on the next turn of the loop: the socket may still be inside one of its signals.
    QTimer::singleShot(0, this, [this, id] {
        const auto it = m_connections.find(id);
        if (it == m_connections.end())
            return;
        it->second->socket->deleteLater();
        m_connections.erase(it);
        MaybeFinish();
    });
}

void GameServer::WatchConnections()
{
    const std::int64_t now = Now();
    std::vector<std::uint64_t> stale;
    for (const auto& [id, c] : m_connections) {
        if (c->closing)
            continue;
        const bool noLogin = c->table < 0 && !c->loginPending && now - c->openedAt > m_options.loginLimitMs;
        const bool idle
            = c->table >= 0 && now - c->lastHeard > m_options.idleLimitMs && !TableById(c->table).HandInProgress();
        if (noLogin || idle)
            stale.push_back(id);
        else if (c->socket->bytesToWrite() > static_cast<qint64>(kMaxWaitingOutputPackets * wire::kPacketSize))
            Overflow(*c);
    }
    for (std::uint64_t id : stale) {
        const auto found = m_connections.find(id);
        if (found != m_connections.end())
            Close(*found->second, "silent for too long");
    }
}

void GameServer::Shutdown()
{
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    if (m_acceptRetry)
        m_acceptRetry->stop();
    // Not watched once closed.
    delete m_acceptNotifier;
    m_acceptNotifier = nullptr;
    if (m_listener)
        m_listener->close();
    // A table whose hand is with the store ends when the store answers (OnHandStored).
    for (auto& table : m_tables) {
        if (table->SeatedCount() > 0 && !table->Storing())
            table->End(kShutdownNotice);
    }
    for (auto& [id, c] : m_connections) {
        if (c->table < 0 || !TableById(c->table).Storing())
            Close(*c, "server shutting down");
    }
    QTimer::singleShot(kShutdownGraceMs, this, [this] {
        for (auto& [id, c] : m_connections)
            c->socket->abort();
        emit Finished();
    });
    MaybeFinish();
}

void GameServer::MaybeFinish()
{
    if (m_shuttingDown && m_connections.empty() && m_commitsInFlight == 0)
        emit Finished();
}

} // namespace qfpy::server
