#pragma once

// The real server on a loopback port in the test's own event loop, with a store in a private
// folder, and scripted clients holding keys it accepts.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "keys/login_keys.h"
#include "platform/qt/wait_for.h" // tests/platform/qt
#include "load/scripted_client.h"
#include "net/game_server.h"
#include "store/store.h"

namespace qfpy::server::testing {

inline constexpr int kPatienceMs = 20000;
inline const std::string kSecret = "test-secret-0123456789";

// The event loop runs until `done()` holds; a loaded server may take longer than the client's
// tests allow.
template <typename Condition> bool WaitFor(Condition done, int timeoutMs = kPatienceMs)
{
    return platform::testing::WaitFor(done, timeoutMs);
}

// Runs the loop for a while: for checks that something does NOT arrive.
inline void Settle(int ms)
{
    WaitFor([] { return false; }, ms);
}

inline std::uint64_t NowSeconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

inline ServerOptions FastOptions()
{
    ServerOptions o;
    o.port = 0;
    o.tables = 3;
    o.table.bots = 0;
    o.table.startLimitMs = 100;
    o.table.readyLimitMs = 2000;
    o.table.bidLimitMs = 600;
    o.table.dealMs = 0;
    o.table.showLimitMs = 600;
    o.table.playLimitMs = 600;
    o.table.reconnectGraceMs = 1500;
    o.pageAddress = "http://qfpy.local/ad";
    o.seed = 11;
    return o;
}

class ServerFixture : public ::testing::Test {
protected:
    void StartServer(const ServerOptions& options = FastOptions())
    {
        ASSERT_TRUE(m_dir.isValid());
        std::string error;
        ASSERT_TRUE(m_serverStore.Open(Database(), error)) << error;
        ASSERT_TRUE(m_store.Open(Database(), error)) << error;
        m_server = std::make_unique<GameServer>(options, kSecret, m_serverStore);
        ASSERT_TRUE(m_server->Listen(error)) << error;
    }

    std::string Database() const { return m_dir.filePath("players.sqlite").toStdString(); }

    std::string Key(const std::string& account, int table, int seat, std::int64_t validFor = 3600,
        const std::string& secret = kSecret) const
    {
        return IssueKey(secret, account, table, seat,
            static_cast<std::uint64_t>(static_cast<std::int64_t>(NowSeconds()) + validFor));
    }

    ScriptedClient& Client(const std::string& account, int table, int seat, bool automatic = false)
    {
        return ClientWithKey(account, Key(account, table, seat), automatic);
    }

    ScriptedClient& ClientWithKey(const std::string& account, const std::string& key, bool automatic = false)
    {
        m_clients.push_back(std::make_unique<ScriptedClient>(account, key, automatic));
        m_clients.back()->Start(QStringLiteral("127.0.0.1"), m_server->Port());
        return *m_clients.back();
    }

    // Four players at `table`, seats 0..3, accounts "<prefix>0".."<prefix>3".
    std::vector<ScriptedClient*> FullTable(int table, const std::string& prefix, bool automatic)
    {
        std::vector<ScriptedClient*> clients;
        for (int seat = 0; seat < kSeatCount; ++seat) {
            clients.push_back(&Client(prefix + std::to_string(seat), table, seat, automatic));
            // In seat order, so the profiles arrive in a known order.
            EXPECT_TRUE(WaitFor([&] { return !clients.back()->ReceivedOf(wire::Command::SeatAndProfile).empty(); }));
        }
        return clients;
    }

    // Counters are written after the answers that tell of them: wait for the store first.
    void WaitForStore()
    {
        EXPECT_TRUE(WaitFor([&] { return m_server->PendingStoreJobs() == 0; }));
    }

    QTemporaryDir m_dir;
    // The server's store belongs to its worker thread; the test reads through its own.
    PlayerStore m_serverStore;
    PlayerStore m_store;
    std::unique_ptr<GameServer> m_server;
    std::vector<std::unique_ptr<ScriptedClient>> m_clients;
};

} // namespace qfpy::server::testing
