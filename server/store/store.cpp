/*
 * Keeps players and settled hands in one SQLite file. Each query goes through a small Statement
 * object that prepares, binds, steps and finalizes, and turns any SQLite failure into a thrown
 * StoreError. Open must succeed before the other methods are used: it opens the connection, sets
 * the busy wait, WAL and full sync, and creates the three tables if they are absent. LoadOrCreate
 * inserts only when the account is missing, then reads the row back through Find. CommitHand
 * writes a hand, its seats and the people's updated records inside one immediate transaction, and
 * rolls it back on any exception.
 */
#include "store/store.h"

#include <algorithm>

#include <sqlite3.h>

namespace qfpy::server {

namespace {

// The busy wait Open sets; SetBusyTimeout can replace it later.
constexpr int kBusyTimeoutMs = 5000;

// A prepared statement that finalizes itself.
class Statement {
public:
    // A length of -1 makes SQLite read the SQL up to its terminating NUL.
    Statement(sqlite3* db, const char* sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw StoreError{sqlite3_errmsg(db)};
    }
    // Statements are used as scoped locals, so each one is finalized before the method that made
    // it returns. Copying is deleted, so a statement is never finalized twice.
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so text may be a temporary. The
        // explicit length keeps any embedded NUL bytes.
        Check(sqlite3_bind_text(m_stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int i, std::int64_t value)
    {
        Check(sqlite3_bind_int64(m_stmt, i, value));
        return *this;
    }
    // True while a row is available.
    bool Step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw StoreError{sqlite3_errmsg(m_db)};
        return false;
    }
    // Columns count from 0, while Bind parameters count from 1.
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string Text(int column) const
    {
        const auto* text = sqlite3_column_text(m_stmt, column);
        // A NULL column becomes an empty string.
        return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    }

private:
    void Check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw StoreError{sqlite3_errmsg(m_db)};
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// IF NOT EXISTS lets Open run on an existing file without touching its data. hand_seats holds at
// most one row per seat of a hand, through its (hand_id, seat) key.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  account TEXT PRIMARY KEY, nickname TEXT NOT NULL, coins INTEGER NOT NULL, score INTEGER NOT NULL,
  level INTEGER NOT NULL, wins INTEGER NOT NULL, losses INTEGER NOT NULL, logins INTEGER NOT NULL,
  disconnects INTEGER NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS hands(
  id INTEGER PRIMARY KEY, table_id INTEGER NOT NULL, hand_number INTEGER NOT NULL,
  landlord INTEGER NOT NULL, bid INTEGER NOT NULL, shown INTEGER NOT NULL,
  landlord_won INTEGER NOT NULL, settled INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS hand_seats(
  hand_id INTEGER NOT NULL REFERENCES hands(id), seat INTEGER NOT NULL, account TEXT NOT NULL,
  bot INTEGER NOT NULL, total INTEGER NOT NULL, final_total INTEGER NOT NULL,
  result INTEGER NOT NULL, coins_after INTEGER NOT NULL, PRIMARY KEY(hand_id, seat));
)sql";

} // namespace

PlayerStore::~PlayerStore()
{
    sqlite3_close(m_db);
}

// sqlite3_exec runs several ';'-separated statements, which is why the whole schema goes through
// here. The message is copied into the error before it is freed.
void PlayerStore::Exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        StoreError error{message ? message : "sqlite error"};
        sqlite3_free(message);
        throw error;
    }
}

// sqlite3_open_v2 can leave a handle even on failure, so the reason is read from it before it is
// closed.
bool PlayerStore::Open(const std::string& path, std::string& error)
{
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = m_db ? sqlite3_errmsg(m_db) : "cannot open";
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // m_path is set before the setup steps, so it stays set even when Open then returns false.
    m_path = path;
    try {
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        Exec("PRAGMA journal_mode=WAL;");
        Exec("PRAGMA synchronous=FULL;");
        Exec(kSchema);
    } catch (const StoreError& e) {
        error = e.what;
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

void PlayerStore::SetBusyTimeout(int ms)
{
    sqlite3_busy_timeout(m_db, ms);
}

// INSERT OR IGNORE leaves an existing row alone, so startingCoins applies only to a new account.
// ?1 is bound once and used twice, which makes nickname equal to account.
PlayerInfo PlayerStore::LoadOrCreate(const std::string& account, std::int64_t startingCoins, std::int64_t now)
{
    Statement insert(m_db,
        "INSERT OR IGNORE INTO players(account, nickname, coins, score, level, wins, losses, logins, "
        "disconnects, created) VALUES(?1, ?1, ?2, 0, 1, 0, 0, 0, 0, ?3)");
    insert.Bind(1, account).Bind(2, startingCoins).Bind(3, now).Step();
    auto found = Find(account);
    // Reached when the row is gone between the insert and the read; the two statements are not in
    // one transaction.
    if (!found)
        throw StoreError{"player vanished: " + account};
    return *found;
}

std::optional<PlayerInfo> PlayerStore::Find(const std::string& account)
{
    // Level and creation time are not read back.
    Statement select(
        m_db, "SELECT nickname, coins, score, wins, losses, logins, disconnects FROM players WHERE account = ?1");
    select.Bind(1, account);
    if (!select.Step())
        return std::nullopt;
    PlayerInfo info;
    info.account = account;
    info.nickname = select.Text(0);
    info.coins = select.Int(1);
    info.score = select.Int(2);
    info.wins = static_cast<std::int32_t>(select.Int(3));
    info.losses = static_cast<std::int32_t>(select.Int(4));
    info.logins = static_cast<std::int32_t>(select.Int(5));
    info.disconnects = static_cast<std::int32_t>(select.Int(6));
    return info;
}

void PlayerStore::CountLogin(const std::string& account)
{
    // An unknown account matches no row and changes nothing, without an error.
    Statement(m_db, "UPDATE players SET logins = logins + 1 WHERE account = ?1").Bind(1, account).Step();
}

void PlayerStore::CountDisconnect(const std::string& account)
{
    Statement(m_db, "UPDATE players SET disconnects = disconnects + 1 WHERE account = ?1").Bind(1, account).Step();
}

void PlayerStore::CommitHand(const SettledHand& hand, std::int64_t now)
{
    // IMMEDIATE takes the write lock up front, so waiting for another writer happens here, before
    // any row is written.
    Exec("BEGIN IMMEDIATE;");
    try {
        Statement insertHand(m_db,
            "INSERT INTO hands(table_id, hand_number, landlord, bid, shown, landlord_won, settled) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        insertHand.Bind(1, std::int64_t{hand.table})
            .Bind(2, static_cast<std::int64_t>(hand.handNumber))
            .Bind(3, std::int64_t{hand.landlord})
            .Bind(4, std::int64_t{hand.bid})
            .Bind(5, std::int64_t{hand.shown})
            .Bind(6, std::int64_t{hand.landlordWon})
            .Bind(7, now)
            .Step();
        // hands.id is an INTEGER PRIMARY KEY and so the rowid, which makes this the new hand's id.
        const std::int64_t handId = sqlite3_last_insert_rowid(m_db);
        // results and bot are indexed by the same seat, so each must be at least as long as
        // players.
        for (std::size_t seat = 0; seat < hand.players.size(); ++seat) {
            const PlayerInfo& p = hand.players[seat];
            const SeatSettlement& r = hand.results[seat];
            Statement(m_db,
                "INSERT INTO hand_seats(hand_id, seat, account, bot, total, final_total, result, coins_after) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
                .Bind(1, handId)
                .Bind(2, static_cast<std::int64_t>(seat))
                .Bind(3, p.account)
                .Bind(4, std::int64_t{hand.bot[seat]})
                .Bind(5, r.total)
                .Bind(6, static_cast<std::int64_t>(r.finalTotal))
                .Bind(7, static_cast<std::int64_t>(r.result))
                .Bind(8, r.coinsAfter)
                .Step();
            // Bot seats get a hand_seats row, but their players row is left alone. The coins,
            // score and win counts written are the values already in hand.players; only the level
            // is derived here.
            if (!hand.bot[seat]) {
                Statement(m_db,
                    "UPDATE players SET coins = ?2, score = ?3, level = ?4, wins = ?5, losses = ?6 WHERE account = ?1")
                    .Bind(1, p.account)
                    .Bind(2, p.coins)
                    .Bind(3, p.score)
                    .Bind(4, std::int64_t{LevelOf(p.score)})
                    .Bind(5, std::int64_t{p.wins})
                    .Bind(6, std::int64_t{p.losses})
                    .Step();
            }
        }
        Exec("COMMIT;");
    } catch (...) {
        // The rollback's own result is ignored, and the original exception is rethrown.
        sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
        throw;
    }
}

std::uint64_t PlayerStore::LastHandNumber(int table)
{
    // COALESCE turns "no hands for this table" into 0, and a negative stored number is clamped to
    // 0.
    Statement last(m_db, "SELECT COALESCE(MAX(hand_number), 0) FROM hands WHERE table_id = ?1");
    last.Bind(1, std::int64_t{table});
    return last.Step() ? static_cast<std::uint64_t>(std::max<std::int64_t>(last.Int(0), 0)) : 0;
}

std::int64_t PlayerStore::HandCount()
{
    Statement count(m_db, "SELECT COUNT(*) FROM hands");
    return count.Step() ? count.Int(0) : 0;
}

} // namespace qfpy::server
