#pragma once

// The players and the settled hands, in SQLite (WAL journal, synchronous=FULL: a hand that
// CommitHand returned for survives a kill of the process at any later moment).
//
//   players(account PRIMARY KEY, nickname, coins, score, level, wins, losses, logins,
//           disconnects, created)          level = LevelOf(score); created = seconds since 1970
//   hands(id PRIMARY KEY, table_id, hand_number, landlord, bid, shown, landlord_won, settled)
//           hand_number goes on per table across restarts (LastHandNumber)
//   hand_seats(hand_id, seat, account, bot, total, final_total, result, coins_after)
//
// Every statement binds its values; no outside text is ever part of SQL. One PlayerStore is one
// connection, used by one thread at a time (the server gives its stores to StoreWorkers).

#include <cstdint>
#include <optional>
#include <string>

#include "game/player.h"
#include "game/table.h"

struct sqlite3;

namespace qfpy::server {

class PlayerStore {
public:
    PlayerStore() = default;
    ~PlayerStore();
    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

    // Opens or creates the file and its tables. False with the reason in `error`.
    bool Open(const std::string& path, std::string& error);
    const std::string& Path() const { return m_path; }
    // How long a statement waits for a database another connection or process has locked,
    // before it fails with StoreError.
    void SetBusyTimeout(int ms);

    // The stored player, created with `startingCoins` (nickname = account) when new.
    // Throws StoreError when the store fails.
    PlayerInfo LoadOrCreate(const std::string& account, std::int64_t startingCoins, std::int64_t now);
    void CountLogin(const std::string& account);
    void CountDisconnect(const std::string& account);
    // The hand and every person's new record, in one transaction.
    void CommitHand(const SettledHand& hand, std::int64_t now);

    std::int64_t HandCount();
    // The highest hand number stored for a table, 0 when none.
    std::uint64_t LastHandNumber(int table);
    std::optional<PlayerInfo> Find(const std::string& account);

private:
    void Exec(const char* sql);

    sqlite3* m_db = nullptr;
    std::string m_path;
};

struct StoreError {
    std::string what;
};

} // namespace qfpy::server
