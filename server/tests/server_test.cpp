#include <gtest/gtest.h>

#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <sqlite3.h>

#include "server_fixture.h"
#include "wire/views.h"

namespace qfpy::server::testing {
namespace {

using wire::Command;

class Server : public ServerFixture {
protected:
    // A bare connection that sends one login packet (18, or 28 with `token`) as the client's
    // stored login packet is sent, and collects what comes back.
    struct RawPeer {
        QTcpSocket socket;
        QByteArray bytes;

        std::vector<wire::Packet> Packets() const
        {
            std::vector<wire::Packet> out;
            for (qsizetype at = 0; at + static_cast<qsizetype>(wire::kPacketSize) <= bytes.size();
                 at += static_cast<qsizetype>(wire::kPacketSize)) {
                wire::Packet p;
                std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.constData() + at), wire::kPacketSize,
                    p.MutableBytes().begin());
                out.push_back(p);
            }
            return out;
        }
        std::vector<wire::Packet> Of(Command command) const
        {
            std::vector<wire::Packet> out;
            for (const auto& p : Packets()) {
                if (p.CommandByte() == static_cast<std::uint8_t>(command))
                    out.push_back(p);
            }
            return out;
        }
    };

    std::unique_ptr<RawPeer> Raw(const std::string& account, const std::string& key, std::optional<std::uint16_t> token)
    {
        auto peer = std::make_unique<RawPeer>();
        RawPeer* p = peer.get();
        QObject::connect(&p->socket, &QTcpSocket::readyRead, [p] { p->bytes += p->socket.readAll(); });
        p->socket.connectToHost(QStringLiteral("127.0.0.1"), m_server->Port());
        EXPECT_TRUE(WaitFor([p] { return p->socket.state() == QAbstractSocket::ConnectedState; }));
        wire::LoginBuilder login;
        login.AccountName(account).LoginKey(key);
        if (token)
            login.Reconnect(*token);
        p->socket.write(reinterpret_cast<const char*>(login.Build().Bytes().data()), wire::kPacketSize);
        EXPECT_TRUE(WaitFor([p] { return p->bytes.size() >= static_cast<qsizetype>(wire::kPacketSize); }));
        return peer;
    }
};

// The packets of a client up to the end of its first hand.
class FirstHand {
public:
    explicit FirstHand(const std::vector<wire::Packet>& all)
    {
        int settlements = 0;
        for (const auto& p : all) {
            m_packets.push_back(p);
            if (p.CommandByte() == static_cast<std::uint8_t>(Command::Settlement) && ++settlements == kSeatCount)
                break;
        }
    }
    const std::vector<wire::Packet>& Received() const { return m_packets; }
    std::vector<wire::Packet> ReceivedOf(Command command) const
    {
        std::vector<wire::Packet> out;
        for (const auto& p : m_packets) {
            if (p.CommandByte() == static_cast<std::uint8_t>(command))
                out.push_back(p);
        }
        return out;
    }

private:
    std::vector<wire::Packet> m_packets;
};

TEST_F(Server, LoginIsAcceptedOrRefusedByTheKey)
{
    StartServer();
    ScriptedClient& good = Client("alice", 1, 0);
    ASSERT_TRUE(WaitFor([&] { return !good.ReceivedOf(Command::Login).empty(); }));
    const wire::Packet answerPacket = good.ReceivedOf(Command::Login)[0];
    const wire::LoginAnswerView answer(answerPacket);
    EXPECT_TRUE(answer.IsAccepted());
    EXPECT_EQ(answer.TurnSeconds(), 20);
    EXPECT_EQ(answer.PageAddress(), "http://qfpy.local/ad");
    EXPECT_NE(answerPacket.Token(), 0);

    const struct {
        const char* name;
        std::string account;
        std::string key;
        int result;
    } cases[] = {
        {"key made with another secret", "bob", Key("bob", 1, 1, 3600, "another-secret-0123456789"), 0},
        {"expired key", "bob", Key("bob", 1, 1, -10), 0},
        {"another account's key", "bob", Key("carol", 1, 1), 0},
        {"garbage", "bob", "not a key at all", 0},
        {"unknown table", "bob", Key("bob", 9, 1), 2},
        {"seat taken", "bob", Key("bob", 1, 0), 2},
        {"account already seated", "alice", Key("alice", 2, 0), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient& client = ClientWithKey(c.account, c.key);
        ASSERT_TRUE(WaitFor([&] { return !client.ReceivedOf(Command::Login).empty(); }));
        EXPECT_EQ(wire::LoginAnswerView(client.ReceivedOf(Command::Login)[0]).Result(), c.result);
        EXPECT_TRUE(WaitFor([&] { return client.WasClosedByServer(); })) << "a refused login is closed";
    }
    // The accepted player was created with the starting coins and counted one login.
    WaitForStore();
    const auto alice = m_store.Find("alice");
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->coins, 20000);
    EXPECT_EQ(alice->logins, 1);
}

// Every packet of a whole hand, as each of four scripted clients received it.
TEST_F(Server, AWholeHandWithFourScriptedClients)
{
    StartServer();
    auto clients = FullTable(1, "w", true);
    ASSERT_TRUE(WaitFor([&] {
        for (auto* c : clients) {
            if (c->Stats().hands == 0)
                return false;
        }
        return true;
    }));
    std::set<int> dealt;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        SCOPED_TRACE(seat);
        // The first hand: everything up to its fourth settlement packet (the next may have begun).
        const FirstHand c(clients[static_cast<std::size_t>(seat)]->Received());
        const auto& all = c.Received();
        // The token of the connection is on everything the server sends.
        for (const auto& p : all)
            EXPECT_EQ(p.Token(), all[0].Token());
        EXPECT_EQ(all[0].CommandByte(), 18);
        // Own profile first, then those already seated in seat order, then later arrivals.
        std::vector<int> profileSeats;
        for (const auto& p : c.ReceivedOf(Command::SeatAndProfile))
            profileSeats.push_back(wire::SeatAndProfileView(p).SeatIdBit());
        std::vector<int> expected{1 << seat};
        for (int other = 0; other < kSeatCount; ++other) {
            if (other != seat)
                expected.push_back(1 << other);
        }
        EXPECT_EQ(profileSeats, expected);
        EXPECT_EQ(wire::SeatAndProfileView(c.ReceivedOf(Command::SeatAndProfile).at(0)).Title(), "玩家");
        EXPECT_EQ(clients[static_cast<std::size_t>(seat)]->SeatBit(), 1 << seat);

        const auto deals = c.ReceivedOf(Command::Deal);
        ASSERT_GE(deals.size(), 2u);
        const wire::DealView deal(deals[0]);
        ASSERT_TRUE(deal.IsNewDeal());
        EXPECT_EQ(deal.Seat(), 1 << seat);
        const wire::CardList cards = deal.Cards();
        for (auto card : cards.Cards()) {
            EXPECT_TRUE(rules::IsValidCard(card));
            EXPECT_TRUE(rules::IsValidFaceIndex(rules::CardFaceIndex(card)));
            dealt.insert(rules::CardId(card));
        }
        const wire::DealView bottom(deals[1]);
        EXPECT_TRUE(bottom.IsBottomCards());

        const auto bids = c.ReceivedOf(Command::Bidding);
        ASSERT_GE(bids.size(), 2u);
        EXPECT_TRUE(wire::BiddingView(bids.back()).IsOver());
        EXPECT_EQ(wire::BiddingView(bids.back()).PreviousBidder(), bottom.Seat()) << "the landlord";
        EXPECT_EQ(wire::ShowChoiceRequestView(c.ReceivedOf(Command::ShowHand).at(0)).Seat(), bottom.Seat());

        const auto plays = c.ReceivedOf(Command::Play);
        ASSERT_GE(plays.size(), 2u);
        const wire::PlayView opening(plays[0]);
        EXPECT_TRUE(opening.IsPass());
        EXPECT_EQ(opening.NextSeat(), bottom.Seat());
        EXPECT_EQ(opening.TurnKind(), 1);
        for (const auto& p : plays) {
            const wire::PlayView play(p);
            EXPECT_TRUE(play.HasValidCardCount());
            EXPECT_TRUE(play.IsPass() || rules::IsPlayTypeCode(play.PlayTypeCode()));
            EXPECT_NE(play.NextSeat(), 0);
        }
        EXPECT_EQ(wire::PlayView(plays.back()).TurnKind(), 10);

        const auto settlement = c.ReceivedOf(Command::Settlement);
        ASSERT_EQ(settlement.size(), 4u);
        int landlords = 0;
        for (int s = 0; s < kSeatCount; ++s) {
            const wire::SettlementView v(settlement[static_cast<std::size_t>(s)]);
            EXPECT_EQ(v.Seat(), 1 << s);
            EXPECT_EQ(v.RoomValue(), 10u);
            EXPECT_LE(v.CardCount(), 33);
            EXPECT_GE(v.Level(), 1);
            EXPECT_LE(v.Level(), 40);
            landlords += v.IsLandlord();
            EXPECT_EQ(v.IsLandlord(), (1 << s) == bottom.Seat());
        }
        EXPECT_EQ(landlords, 1);
    }
    EXPECT_EQ(dealt.size(), 100u);
    EXPECT_GE(m_store.HandCount(), 1);
}

// A store that refuses the hands of table 1 (a trigger stands in for a full disk): that table
// gets a system line and command 22 instead of a settlement, nobody's record changes, and
// table 2 plays on.
TEST_F(Server, AHandTheStoreRefusesIsNotSettledAndEndsOnlyItsTable)
{
    ServerOptions options = FastOptions();
    // Scripted clients answer faster than any person's client.
    options.floodPacketsPerSecond = 100000;
    StartServer(options);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Database().c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db,
        "CREATE TRIGGER refuse_table_1 BEFORE INSERT ON hands WHEN NEW.table_id = 1 "
        "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);

    auto refused = FullTable(1, "n", true);
    auto stored = FullTable(2, "s", true);
    for (auto* c : refused)
        ASSERT_TRUE(WaitFor([&] { return c->WasClosedByServer(); }));
    ASSERT_TRUE(WaitFor([&] { return stored[0]->Stats().hands >= 2; }));

    const std::string line = "本局结果未能保存，本局不算，牌桌结束。";
    for (std::size_t seat = 0; seat < refused.size(); ++seat) {
        SCOPED_TRACE(seat);
        const ScriptedClient& c = *refused[seat];
        EXPECT_TRUE(c.ReceivedOf(Command::Settlement).empty());
        std::ptrdiff_t lineAt = -1;
        std::ptrdiff_t noticeAt = -1;
        const auto& all = c.Received();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].CommandByte() == static_cast<std::uint8_t>(Command::Chat)
                && wire::ChatView(all[i]).IsSystemLine() && wire::ChatView(all[i]).Text() == line)
                lineAt = static_cast<std::ptrdiff_t>(i);
            if (all[i].CommandByte() == static_cast<std::uint8_t>(Command::TableNotice))
                noticeAt = static_cast<std::ptrdiff_t>(i);
        }
        ASSERT_GE(lineAt, 0);
        EXPECT_EQ(noticeAt, lineAt + 1) << "the line, then command 22, and nothing after";
        EXPECT_EQ(noticeAt + 1, static_cast<std::ptrdiff_t>(all.size()));
        EXPECT_EQ(wire::TableNoticeView(c.ReceivedOf(Command::TableNotice).at(0)).Text(), line);

        const auto player = m_store.Find("n" + std::to_string(seat));
        ASSERT_TRUE(player);
        EXPECT_EQ(player->coins, 20000);
        EXPECT_EQ(player->score, 0);
        EXPECT_EQ(player->wins, 0);
        EXPECT_EQ(player->losses, 0);
    }
    EXPECT_TRUE(stored[0]->IsConnected());
    EXPECT_GE(m_store.HandCount(), 2);
    EXPECT_GE(m_store.Find("s0")->score, 2);
}

// Another process (an admin's session, a backup) holds the store with BEGIN EXCLUSIVE while
// two tables play. The store works off the event loop: the loop never stalls, the table in the
// middle of a hand plays on and relays chat at once, a known player logs in at once; the table
// whose hand cannot be stored meanwhile gets the system line and command 22 instead of a
// settlement, and nobody's record changes.
TEST_F(Server, AStoreLockedByAnotherProcessHoldsUpOnlyTheHandItCannotKeep)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty())
        GTEST_SKIP() << "the sqlite3 program is not installed";
    ServerOptions options = FastOptions();
    options.floodPacketsPerSecond = 100000;
    options.storeBusyMs = 700; // two tries: 1.4 s that would freeze a loop that waits for them
    options.table.chatBurst = 100000;
    StartServer(options);
    // Known to the store before the lock, not seated.
    {
        ScriptedClient& known = Client("known", 3, 0);
        ASSERT_TRUE(WaitFor([&] { return known.SeatBit() != 0; }));
        known.Disconnect();
        ASSERT_TRUE(
            WaitFor([&] { return m_server->Stats().loginsAccepted == 1 && !m_store.Find("known")->account.empty(); }));
        Settle(100);
    }
    auto quick = FullTable(1, "q", true); // answers at once: a hand every few hundred ms
    auto slow = FullTable(2, "w", false); // never answers: the turn limits play, the hand lasts
    ASSERT_TRUE(WaitFor([&] { return quick[0]->Stats().hands >= 1; }));
    ASSERT_TRUE(WaitFor([&] { return !slow[0]->ReceivedOf(Command::Bidding).empty(); }));

    // How long the loop (the server's and this test's) goes without turning, and how long a chat
    // line of the slow table takes to come back to its sender.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.elapsed();
    qint64 loopGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        loopGap = std::max(loopGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    qint64 pingSent = -1;
    qint64 pingWorst = 0;
    int pings = 0;
    QObject::connect(slow[0], &ScriptedClient::PacketReceived, [&](const wire::Packet& p) {
        if (p.CommandByte() == static_cast<std::uint8_t>(Command::Chat) && pingSent >= 0) {
            pingWorst = std::max(pingWorst, clock.elapsed() - pingSent);
            pingSent = -1;
            ++pings;
        }
    });
    QTimer pinger;
    QObject::connect(&pinger, &QTimer::timeout, [&] {
        if (pingSent >= 0)
            return;
        pingSent = clock.elapsed();
        slow[0]->Send(wire::ChatBuilder().Seat(1).Addressee(2).Text("ping").Build());
    });

    QProcess locker;
    locker.start(sqlite, {QString::fromStdString(Database())});
    ASSERT_TRUE(locker.waitForStarted());
    // The sqlite3 shell gives up at once on a busy database and goes on with the next line, so a
    // lock asked for while the server was writing a hand would fail and still print "locked": the
    // shell waits for the lock and stops at the first error.
    locker.write(
        ".timeout 10000\n.bail on\nBEGIN EXCLUSIVE;\nUPDATE players SET nickname = nickname;\nSELECT 'locked';\n");
    QByteArray said;
    ASSERT_TRUE(WaitFor([&] {
        said += locker.readAllStandardOutput();
        return said.contains("locked");
    })) << locker.readAllStandardError().toStdString();
    ASSERT_TRUE(locker.readAllStandardError().isEmpty());
    const std::uint64_t handsBefore = m_server->Stats().handsSettled;
    std::vector<PlayerInfo> before;
    for (int seat = 0; seat < kSeatCount; ++seat)
        before.push_back(m_store.Find('q' + std::to_string(seat)).value());
    const std::size_t slowTurnsBefore = slow[0]->ReceivedOf(Command::Bidding).size();
    lastTick = clock.elapsed();
    ticker.start(10);
    pinger.start(20);

    const qint64 loginAt = clock.elapsed();
    ScriptedClient& late = Client("known", 3, 1);
    ASSERT_TRUE(WaitFor([&] { return late.SeatBit() != 0; }));
    const qint64 loginMs = clock.elapsed() - loginAt;
    for (auto* c : quick)
        ASSERT_TRUE(WaitFor([&] { return c->WasClosedByServer(); }));
    const qint64 lockedFor = clock.elapsed();
    if (lockedFor < 3000)
        Settle(static_cast<int>(3000 - lockedFor));
    const std::size_t slowTurns = slow[0]->ReceivedOf(Command::Bidding).size() - slowTurnsBefore;
    ticker.stop();
    pinger.stop();
    locker.write("ROLLBACK;\n");
    locker.closeWriteChannel();
    ASSERT_TRUE(locker.waitForFinished(5000));

    std::printf("locked store: loop gap %lld ms, worst chat round trip %lld ms over %d lines, login %lld ms\n",
        static_cast<long long>(loopGap), static_cast<long long>(pingWorst), pings, static_cast<long long>(loginMs));
    EXPECT_LT(loopGap, 500);
    EXPECT_LT(pingWorst, 500);
    EXPECT_GE(pings, 20);
    EXPECT_LT(loginMs, 500);
    EXPECT_GE(slowTurns, 3u) << "the slow table's turn limits went on";

    // The quick table: the hand it finished under the lock was not settled.
    EXPECT_EQ(m_server->Stats().handsSettled, handsBefore);
    const std::string line = "本局结果未能保存，本局不算，牌桌结束。";
    for (int seat = 0; seat < kSeatCount; ++seat) {
        SCOPED_TRACE(seat);
        const auto& all = quick[static_cast<std::size_t>(seat)]->Received();
        ASSERT_GE(all.size(), 2u);
        const wire::Packet& last = all.back();
        const wire::Packet& beforeLast = all[all.size() - 2];
        ASSERT_EQ(beforeLast.CommandByte(), static_cast<std::uint8_t>(Command::Chat));
        EXPECT_EQ(wire::ChatView(beforeLast).Text(), line);
        ASSERT_EQ(last.CommandByte(), static_cast<std::uint8_t>(Command::TableNotice));
        EXPECT_EQ(wire::TableNoticeView(last).Text(), line);
        // The packet before the line is the hand's last play, not a settlement.
        EXPECT_EQ(all[all.size() - 3].CommandByte(), static_cast<std::uint8_t>(Command::Play));
        const PlayerInfo after = m_store.Find("q" + std::to_string(seat)).value();
        EXPECT_EQ(after.coins, before[static_cast<std::size_t>(seat)].coins);
        EXPECT_EQ(after.score, before[static_cast<std::size_t>(seat)].score);
        EXPECT_EQ(after.wins, before[static_cast<std::size_t>(seat)].wins);
        EXPECT_EQ(after.losses, before[static_cast<std::size_t>(seat)].losses);
    }
    EXPECT_EQ(m_store.HandCount(), static_cast<std::int64_t>(handsBefore));
    // The lock gone, the slow table still answers.
    const std::size_t chats = slow[1]->ReceivedOf(Command::Chat).size();
    slow[0]->Send(wire::ChatBuilder().Seat(1).Addressee(2).Text("after").Build());
    EXPECT_TRUE(WaitFor([&] { return slow[1]->ReceivedOf(Command::Chat).size() > chats; }));
}

TEST_F(Server, ForgedAndMalformedPacketsChangeNothingAndStallNoOtherTable)
{
    StartServer();
    auto clients = FullTable(1, "f", false);
    // Everyone ready; the first bidder takes it at 30 and does not show.
    for (auto* c : clients)
        c->Send(wire::ContinueOrLeaveBuilder().Seat(c->SeatBit()).Choice(wire::ContinueChoice::Continue).Build());
    ASSERT_TRUE(WaitFor([&] { return !clients[0]->ReceivedOf(Command::Bidding).empty(); }));
    const std::uint8_t bidder = wire::BiddingView(clients[0]->ReceivedOf(Command::Bidding)[0]).NextBidder();
    ScriptedClient& lord = *clients[rules::SeatIndex(bidder)];
    lord.Send(wire::BidBuilder().Seat(bidder).Bid(30).Build());
    ASSERT_TRUE(WaitFor([&] { return !lord.ReceivedOf(Command::ShowHand).empty(); }));
    lord.Send(wire::ShowChoiceBuilder().Seat(bidder).TimedOut().Build());
    ASSERT_TRUE(WaitFor([&] { return lord.MyTurnToPlay(); }));
    const std::size_t playsBefore = clients[0]->ReceivedOf(Command::Play).size();

    // Another table with a chat going, to see that it is served meanwhile.
    ScriptedClient& other = Client("o0", 2, 0);
    ASSERT_TRUE(WaitFor([&] { return other.SeatBit() != 0; }));

    ScriptedClient& notLord = *clients[(rules::SeatIndex(bidder) + 1) % 4];
    const std::uint8_t foreign[] = {static_cast<std::uint8_t>(rules::CardId(notLord.Hand().back()))};
    lord.Send(wire::PlayOrPassBuilder().Seat(bidder).Play(1, foreign).Build()); // not held
    notLord.Send(wire::PlayOrPassBuilder().Seat(notLord.SeatBit()).Play(1, foreign).Build()); // not his turn
    wire::Packet unknown;
    unknown.MutableBytes()[3] = 77;
    lord.Send(unknown);
    lord.SendRaw(QByteArray(100, '\x07')); // half a packet
    other.Send(wire::ChatBuilder().Seat(1).Text("o0说道： still here").Build());
    ASSERT_TRUE(WaitFor([&] { return !other.ReceivedOf(Command::Chat).empty(); }));
    Settle(150);
    EXPECT_EQ(clients[0]->ReceivedOf(Command::Play).size(), playsBefore) << "nothing was played";
    EXPECT_TRUE(lord.IsConnected());

    // A flood closes only the flooder.
    QByteArray flood;
    for (int i = 0; i < 100; ++i) {
        wire::Packet keepAlive = wire::KeepAliveBuilder().Seat(1).Build();
        keepAlive.SetToken(other.Token());
        flood.append(reinterpret_cast<const char*>(keepAlive.Bytes().data()), wire::kPacketSize);
    }
    other.SendRaw(flood);
    EXPECT_TRUE(WaitFor([&] { return other.WasClosedByServer(); }));
    EXPECT_TRUE(lord.IsConnected());
    EXPECT_GE(m_server->Stats().floods, 1u);
}

TEST_F(Server, LeavingBetweenHandsAndDuringAHand)
{
    StartServer();
    auto clients = FullTable(1, "l", false);
    clients[3]->Send(wire::ContinueOrLeaveBuilder().Seat(8).Choice(wire::ContinueChoice::Leave).Build());
    ASSERT_TRUE(WaitFor([&] { return !clients[0]->ReceivedOf(Command::PlayerLeft).empty(); }));
    EXPECT_EQ(wire::PlayerLeftView(clients[0]->ReceivedOf(Command::PlayerLeft)[0]).Account(), "l3");
    EXPECT_TRUE(WaitFor([&] { return clients[3]->WasClosedByServer(); }));

    ScriptedClient& back = Client("l4", 1, 3);
    ASSERT_TRUE(WaitFor([&] { return back.SeatBit() == 8; }));
    clients[3] = &back;
    for (auto* c : clients)
        c->Send(wire::ContinueOrLeaveBuilder().Seat(c->SeatBit()).Choice(wire::ContinueChoice::Continue).Build());
    ASSERT_TRUE(WaitFor([&] { return !clients[1]->ReceivedOf(Command::Deal).empty(); }));
    clients[1]->Send(wire::ContinueOrLeaveBuilder().Seat(2).Choice(wire::ContinueChoice::Leave).Build());
    ASSERT_TRUE(WaitFor([&] { return !clients[0]->ReceivedOf(Command::ContinueOrLeave).empty(); }));
    const wire::Packet gonePacket = clients[0]->ReceivedOf(Command::ContinueOrLeave)[0];
    const wire::PlayersGoneView gone(gonePacket);
    EXPECT_EQ(gone.Reason(), 1);
    EXPECT_EQ(gone.GoneMask(), 2);
    EXPECT_EQ(gone.Text(), "l1");
    for (auto* c : clients)
        EXPECT_TRUE(WaitFor([&] { return c->WasClosedByServer(); }));
}

TEST_F(Server, ReconnectWithinTheGraceAndAfterIt)
{
    StartServer();
    auto clients = FullTable(1, "r", false);
    for (auto* c : clients)
        c->Send(wire::ContinueOrLeaveBuilder().Seat(c->SeatBit()).Choice(wire::ContinueChoice::Continue).Build());
    ASSERT_TRUE(WaitFor([&] { return !clients[2]->ReceivedOf(Command::Bidding).empty(); }));
    const std::uint16_t oldToken = clients[2]->Token();
    const std::size_t before = clients[2]->Received().size();
    clients[2]->Abort();
    // The bidding goes on without him (the limits answer); then he comes back.
    ASSERT_TRUE(WaitFor([&] { return clients[0]->ReceivedOf(Command::Bidding).size() >= 2; }));
    clients[2]->Reconnect(QStringLiteral("127.0.0.1"), m_server->Port());
    ASSERT_TRUE(WaitFor([&] { return !clients[2]->ReceivedOf(Command::ReconnectAnswer).empty(); }));
    EXPECT_TRUE(wire::ReconnectAnswerView(clients[2]->ReceivedOf(Command::ReconnectAnswer)[0]).IsAccepted());
    // What he missed is replayed, under a new token.
    ASSERT_TRUE(WaitFor([&] { return clients[2]->Received().size() > before + 1; }));
    EXPECT_NE(clients[2]->Received().back().Token(), oldToken);

    // A reconnect with a wrong token is refused.
    clients[1]->Abort();
    Settle(50);
    ScriptedClient impostor("r1", Key("r1", 1, 1), false);
    impostor.Reconnect(QStringLiteral("127.0.0.1"), m_server->Port());
    ASSERT_TRUE(WaitFor([&] { return !impostor.ReceivedOf(Command::ReconnectAnswer).empty(); }));
    EXPECT_FALSE(wire::ReconnectAnswerView(impostor.ReceivedOf(Command::ReconnectAnswer)[0]).IsAccepted());

    // After the grace the seat is gone and the hand abandoned: the others are told, and the
    // reconnect packet, with no hand to rejoin, is answered as a login.
    ASSERT_TRUE(WaitFor([&] { return !clients[0]->ReceivedOf(Command::ContinueOrLeave).empty(); }));
    clients[1]->Reconnect(QStringLiteral("127.0.0.1"), m_server->Port());
    ASSERT_TRUE(WaitFor([&] { return !clients[1]->ReceivedOf(Command::Login).empty(); }));
    EXPECT_TRUE(clients[1]->ReceivedOf(Command::ReconnectAnswer).size() == 0);
    EXPECT_TRUE(wire::LoginAnswerView(clients[1]->ReceivedOf(Command::Login).back()).IsAccepted());
    WaitForStore();
    const auto r1 = m_store.Find("r1");
    ASSERT_TRUE(r1);
    EXPECT_EQ(r1->disconnects, 1);
}

// The client does not take the token of command 29: lost again before any later packet, it
// reconnects with the token of the first lost connection. Any token issued to the seat since
// its login is accepted; one never issued is not.
TEST_F(Server, AReconnectMayCarryAnyTokenIssuedToTheSeatSinceItsLogin)
{
    ServerOptions options = FastOptions();
    options.table.bidLimitMs = 20000;
    options.table.reconnectGraceMs = 20000;
    StartServer(options);
    auto clients = FullTable(1, "k", false);
    for (auto* c : clients)
        c->Send(wire::ContinueOrLeaveBuilder().Seat(c->SeatBit()).Choice(wire::ContinueChoice::Continue).Build());
    ASSERT_TRUE(WaitFor([&] { return !clients[2]->ReceivedOf(Command::Bidding).empty(); }));
    const std::uint16_t first = clients[2]->Token();
    clients[2]->Abort();
    Settle(100);
    const std::string key = Key("k2", 1, 2);
    std::uint16_t second = 0;
    {
        auto peer = Raw("k2", key, first);
        ASSERT_EQ(peer->Packets().front().CommandByte(), static_cast<std::uint8_t>(Command::ReconnectAnswer));
        EXPECT_TRUE(wire::ReconnectAnswerView(peer->Packets().front()).IsAccepted());
        second = peer->Packets().front().Token();
        peer->socket.abort(); // lost again at once
    }
    Settle(100);
    for (const std::uint16_t token : {first, second}) {
        auto peer = Raw("k2", key, token);
        EXPECT_TRUE(wire::ReconnectAnswerView(peer->Packets().front()).IsAccepted()) << token;
        peer->socket.abort();
        Settle(100);
    }
    std::uint16_t never = 1;
    while (never == first || never == second)
        ++never;
    auto forged = Raw("k2", key, never);
    ASSERT_EQ(forged->Packets().front().CommandByte(), static_cast<std::uint8_t>(Command::ReconnectAnswer));
    EXPECT_FALSE(wire::ReconnectAnswerView(forged->Packets().front()).IsAccepted());
}

// The client's stored login packet keeps command 28 and an old token after one reconnect; the
// hall's connect-again sends it between hands. With no hand to rejoin it is a login, checked
// as one (the key's expiry too).
TEST_F(Server, AReconnectPacketWithNoHandToRejoinIsALogin)
{
    StartServer();
    ScriptedClient& first = Client("j0", 2, 0);
    ASSERT_TRUE(WaitFor([&] { return first.SeatBit() != 0; }));
    first.Abort();
    Settle(100);
    auto peer = Raw("j0", Key("j0", 2, 0), std::uint16_t{0x1234});
    ASSERT_TRUE(WaitFor([&] { return peer->Of(Command::SeatAndProfile).size() == 1; }));
    ASSERT_EQ(peer->Packets().front().CommandByte(), static_cast<std::uint8_t>(Command::Login));
    EXPECT_TRUE(wire::LoginAnswerView(peer->Packets().front()).IsAccepted());
    WaitForStore();
    EXPECT_EQ(m_store.Find("j0")->logins, 2);

    auto expired = Raw("j1", Key("j1", 2, 1, -10), std::uint16_t{0x1234});
    ASSERT_EQ(expired->Packets().front().CommandByte(), static_cast<std::uint8_t>(Command::Login));
    EXPECT_EQ(wire::LoginAnswerView(expired->Packets().front()).Result(), 0);
}

// A peer that never reads: what waits to be sent to it stays bounded (the connection is closed,
// its seat let go), and its flood of refused chat lines leaves a handful of log lines.
TEST_F(Server, APeerThatNeverReadsIsClosedAndItsLogLinesAreThrottled)
{
    ServerOptions options = FastOptions();
    options.floodPacketsPerSecond = 1000000;
    StartServer(options);
    ScriptedClient& other = Client("o1", 3, 1);
    ASSERT_TRUE(WaitFor([&] { return other.SeatBit() != 0; }));

    // A plain socket with a small receive buffer that is never read.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int small = 2048;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_server->Port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    const auto send = [fd](const wire::Packet& p) {
        return ::send(fd, p.Bytes().data(), wire::kPacketSize, MSG_NOSIGNAL) == static_cast<ssize_t>(wire::kPacketSize);
    };
    const std::string key = Key("nr0", 3, 0);
    ASSERT_TRUE(send(wire::LoginBuilder().AccountName("nr0").LoginKey(key).Build()));
    ASSERT_TRUE(WaitFor([&] { return other.ReceivedOf(Command::SeatAndProfile).size() == 2; }));
    // Every line past the burst is refused with a system line back to the sender.
    const wire::Packet chat = wire::ChatBuilder().Seat(1).Text("刷屏").Build();
    for (int i = 0; i < 4000 && m_server->Stats().slowReaders == 0; ++i) {
        if (!send(chat))
            break;
        if (i % 50 == 0)
            Settle(1);
    }
    ASSERT_TRUE(WaitFor([&] { return !other.ReceivedOf(Command::PlayerLeft).empty(); }, 10000));
    EXPECT_EQ(wire::PlayerLeftView(other.ReceivedOf(Command::PlayerLeft).at(0)).Account(), "nr0");
    EXPECT_EQ(m_server->Stats().slowReaders, 1u);
    EXPECT_LE(m_server->Stats().logLines, 20u);
    EXPECT_GT(m_server->Stats().logLinesDropped, 100u);
    ::close(fd);
}

// An account without coins is refused with a notice that says why (command 22, which the
// client shows before it returns to the hall), not counted as a login. Hands are numbered on
// from the highest stored for the table: unique across restarts.
TEST_F(Server, NoLoginWithoutCoinsAndHandNumbersGoOnAcrossRestarts)
{
    {
        PlayerStore before;
        std::string error;
        ASSERT_TRUE(before.Open(Database(), error)) << error;
        SettledHand old;
        old.table = 1;
        old.handNumber = 41;
        for (int seat = 0; seat < kSeatCount; ++seat)
            old.players[static_cast<std::size_t>(seat)].account = "old" + std::to_string(seat);
        before.CommitHand(old, 0);
        before.LoadOrCreate("broke", 0, 0);
    }
    ServerOptions options = FastOptions();
    StartServer(options);
    ScriptedClient& broke = Client("broke", 2, 0);
    ASSERT_TRUE(WaitFor([&] { return broke.WasClosedByServer(); }));
    ASSERT_EQ(broke.Received().size(), 1u);
    EXPECT_EQ(
        wire::TableNoticeView(broke.ReceivedOf(Command::TableNotice).at(0)).Text(), "您的金币不够，不能进入游戏！");
    WaitForStore();
    EXPECT_EQ(m_store.Find("broke")->logins, 0);
    EXPECT_FALSE(m_server->Stats().loginsAccepted);

    auto clients = FullTable(1, "n", true);
    ASSERT_TRUE(WaitFor([&] { return clients[0]->Stats().hands >= 1; }));
    EXPECT_GE(m_store.LastHandNumber(1), 42u);
    EXPECT_LT(m_store.LastHandNumber(1), 41u + 1000u);
}

// Lost right after the settlement (the server learns of it once the four packets are out): the
// seat waits, and the reconnect gets command 29 and then the four settlement packets. A seat not
// back by the next hand leaves between hands, as if it had left then.
TEST_F(Server, AReconnectAfterTheSettlementGetsTheSettlementAgain)
{
    ServerOptions options = FastOptions();
    options.table.bidLimitMs = options.table.showLimitMs = options.table.playLimitMs = 100;
    options.table.readyLimitMs = 3000;
    options.table.reconnectGraceMs = 10000;
    StartServer(options);
    std::vector<ScriptedClient*> clients;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        clients.push_back(&Client("s" + std::to_string(seat), 1, seat, seat != 2));
        ASSERT_TRUE(WaitFor([&] { return clients.back()->SeatBit() != 0; }));
    }
    clients[2]->Send(wire::ContinueOrLeaveBuilder().Seat(4).Choice(wire::ContinueChoice::Continue).Build());
    ASSERT_TRUE(WaitFor([&] { return clients[2]->Stats().hands >= 1; }, 60000));
    const auto settled = clients[2]->ReceivedOf(Command::Settlement);
    ASSERT_EQ(settled.size(), 4u);
    clients[2]->Abort();
    Settle(100);
    auto peer = Raw("s2", Key("s2", 1, 2), clients[2]->Token());
    ASSERT_TRUE(WaitFor([&] { return peer->Of(Command::Settlement).size() == 4; }));
    ASSERT_EQ(peer->Packets().front().CommandByte(), static_cast<std::uint8_t>(Command::ReconnectAnswer));
    EXPECT_TRUE(wire::ReconnectAnswerView(peer->Packets().front()).IsAccepted());
    const auto again = peer->Of(Command::Settlement);
    for (std::size_t i = 0; i < settled.size(); ++i)
        EXPECT_TRUE(std::equal(settled[i].Bytes().begin(), settled[i].Bytes().begin() + 260, again[i].Bytes().begin()))
            << "settlement packet " << i;

    // Lost again and not back: at the ready limit the seat leaves, the others learn it between
    // hands (command 21), and no hand starts with an empty seat.
    const std::size_t deals = clients[0]->ReceivedOf(Command::Deal).size();
    peer->socket.abort();
    ASSERT_TRUE(WaitFor([&] { return !clients[0]->ReceivedOf(Command::PlayerLeft).empty(); }, 10000));
    EXPECT_EQ(wire::PlayerLeftView(clients[0]->ReceivedOf(Command::PlayerLeft).back()).Account(), "s2");
    EXPECT_TRUE(clients[0]->ReceivedOf(Command::ContinueOrLeave).empty()) << "no hand was abandoned";
    Settle(200);
    EXPECT_EQ(clients[0]->ReceivedOf(Command::Deal).size(), deals);
}

TEST_F(Server, ChatIsRelayedAndPrivateLinesStayPrivate)
{
    StartServer();
    auto clients = FullTable(1, "c", false);
    clients[0]->Send(wire::ChatBuilder().Seat(1).Text("c0说道： 大家好").Build());
    for (auto* c : clients)
        ASSERT_TRUE(WaitFor([&] { return !c->ReceivedOf(Command::Chat).empty(); }));
    EXPECT_EQ(wire::ChatView(clients[3]->ReceivedOf(Command::Chat)[0]).Text(), "c0说道： 大家好");
    clients[0]->Send(wire::ChatBuilder().Seat(1).Addressee(4).Text("悄悄话").Build());
    ASSERT_TRUE(WaitFor([&] { return clients[2]->ReceivedOf(Command::Chat).size() == 2; }));
    ASSERT_TRUE(WaitFor([&] { return clients[0]->ReceivedOf(Command::Chat).size() == 2; }));
    Settle(100);
    EXPECT_EQ(clients[1]->ReceivedOf(Command::Chat).size(), 1u);
    EXPECT_EQ(clients[3]->ReceivedOf(Command::Chat).size(), 1u);
}

TEST_F(Server, TurnLimitsPlayForASilentClient)
{
    ServerOptions options = FastOptions();
    options.table.bidLimitMs = options.table.showLimitMs = options.table.playLimitMs = 100;
    StartServer(options);
    std::vector<ScriptedClient*> clients;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        clients.push_back(&Client('t' + std::to_string(seat), 1, seat, seat != 2));
        ASSERT_TRUE(WaitFor([&] { return clients.back()->SeatBit() != 0; }));
    }
    // Seat 2 never answers anything: the hand still ends, by the server's limits.
    ASSERT_TRUE(WaitFor([&] { return clients[0]->Stats().hands >= 1; }, 60000));
    EXPECT_GT(clients[2]->Stats().missedDeadlines, 0u);
    EXPECT_EQ(clients[0]->Stats().missedDeadlines, 0u);
    EXPECT_EQ(clients[0]->Stats().refused, 0u);
}

// The real program, killed without warning while hands run, then started again on the same
// store: every hand a client saw settled is there.
TEST(ServerProcess, AKillLosesNoSettledHandAndSignalsEndTheTablesCleanly)
{
    QTemporaryDir dir;
    const QString database = dir.filePath("store.sqlite");
    // Scripted clients answer faster than any person's client: no flood limit here.
    const QStringList args = {"--port", "0", "--tables", "1", "--bots", "0", "--database", database, "--start-limit-ms",
        "50", "--ready-limit-ms", "100", "--seed", "5", "--flood-packets-per-second", "100000"};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QFPY_SECRET", QString::fromStdString(kSecret));

    const auto start = [&](QProcess& process) -> std::uint16_t {
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QFPY_SERVER_BINARY), args);
        EXPECT_TRUE(process.waitForStarted());
        QByteArray line;
        EXPECT_TRUE(WaitFor([&] {
            line += process.readAllStandardOutput();
            return line.contains('\n');
        }));
        const QByteArray port = line.mid(line.lastIndexOf(':') + 1).trimmed();
        return static_cast<std::uint16_t>(port.toUInt());
    };
    const auto key
        = [](const std::string& account, int seat) { return IssueKey(kSecret, account, 1, seat, NowSeconds() + 3600); };

    QProcess first;
    const std::uint16_t port = start(first);
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        clients.push_back(
            std::make_unique<ScriptedClient>("k" + std::to_string(seat), key("k" + std::to_string(seat), seat), true));
        clients.back()->Start(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(WaitFor([&] { return clients.back()->SeatBit() != 0; }));
    }
    ASSERT_TRUE(WaitFor([&] { return clients[0]->Stats().hands >= 3; }, 60000));
    first.kill();
    first.waitForFinished();
    const std::uint64_t seen = clients[0]->Stats().hands;

    PlayerStore store;
    std::string error;
    ASSERT_TRUE(store.Open(database.toStdString(), error)) << error;
    EXPECT_GE(store.HandCount(), static_cast<std::int64_t>(seen));

    // Started again on the same store; SIGTERM ends the table with command 22 and a clean exit.
    QProcess second;
    const std::uint16_t again = start(second);
    ScriptedClient late("k0", key("k0", 0), false);
    late.Start(QStringLiteral("127.0.0.1"), again);
    ASSERT_TRUE(WaitFor([&] { return late.SeatBit() != 0; }));
    second.terminate();
    ASSERT_TRUE(WaitFor([&] { return !late.ReceivedOf(Command::TableNotice).empty(); }));
    EXPECT_EQ(wire::TableNoticeView(late.ReceivedOf(Command::TableNotice)[0]).Text(), "服务器关闭，牌桌结束。");
    // It may have ended already while the notice was awaited: waitForFinished() is false then.
    ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
}

// Anyone can open connections until the server has no descriptor left. It then stops watching
// its listening socket (one log line, no busy loop: measured as the CPU time it uses at the
// limit) and looks again on a timer, so it accepts again once connections close.
TEST(ServerProcess, AtTheOpenFileLimitTheServerRestsAndAcceptsAgainLater)
{
    QTemporaryDir dir;
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QFPY_SECRET", QString::fromStdString(kSecret));
    server.setProcessEnvironment(env);
    server.setChildProcessModifier([] {
        constexpr rlim_t kDescriptors = 48;
        const rlimit few{kDescriptors, kDescriptors};
        setrlimit(RLIMIT_NOFILE, &few);
    });
    server.start(QStringLiteral(QFPY_SERVER_BINARY),
        {"--port", "0", "--tables", "2", "--bots", "0", "--database", dir.filePath("store.sqlite")});
    ASSERT_TRUE(server.waitForStarted());
    QByteArray line;
    ASSERT_TRUE(WaitFor([&] {
        line += server.readAllStandardOutput();
        return line.contains('\n');
    }));
    const auto port = static_cast<std::uint16_t>(line.mid(line.lastIndexOf(':') + 1).trimmed().toUInt());
    QByteArray log;
    const auto logged = [&](const char* what) {
        log += server.readAllStandardError();
        return log.count(what);
    };
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int i = 0; i < 64; ++i) {
        crowd.push_back(std::make_unique<QTcpSocket>());
        crowd.back()->connectToHost(QStringLiteral("127.0.0.1"), port);
    }
    ASSERT_TRUE(WaitFor([&] { return logged("not accepting connections") == 1; }, 10000));
    const auto cpuTicks = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(server.processId()));
        EXPECT_TRUE(stat.open(QIODevice::ReadOnly));
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        return fields.at(11).toLongLong() + fields.at(12).toLongLong(); // utime + stime
    };
    Settle(200);
    const long long before = cpuTicks();
    Settle(2000);
    const long long ticks = cpuTicks() - before;
    const long long perSecond = sysconf(_SC_CLK_TCK);
    std::printf("at the open-file limit: %lld CPU ticks in 2 s (%lld per second)\n", ticks, perSecond);
    EXPECT_LT(ticks, perSecond * 2 / 10) << "more than 10 % of a core at the limit";
    EXPECT_EQ(logged("not accepting connections"), 1) << "one line for the episode: " << log.toStdString();
    EXPECT_EQ(logged("accepting connections again"), 0) << log.toStdString();

    crowd.clear();
    ScriptedClient late("late", IssueKey(kSecret, "late", 2, 0, NowSeconds() + 3600), false);
    late.Start(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(WaitFor([&] { return late.SeatBit() != 0; }, 10000)) << "accepting again";
    EXPECT_GE(logged("accepting connections again"), 1) << log.toStdString();
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(5000));
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_FALSE(logged("runtime error")) << log.toStdString();
}

// The store's thread runs jobs in order and hands their answers back in order; going away, it
// finishes every job still queued (a normal stop loses no write) and hands back nothing more.
TEST(StoreWorker, AnswersInOrderAndFinishesEveryQueuedWriteBeforeItGoes)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("w.sqlite").toStdString();
    PlayerStore store;
    std::string error;
    ASSERT_TRUE(store.Open(path, error)) << error;
    std::mutex mutex;
    std::vector<StoreWorker::Done> answers;
    const auto post = [&](StoreWorker::Done done) {
        const std::lock_guard lock(mutex);
        answers.push_back(std::move(done));
    };
    constexpr int kJobs = 40;
    std::vector<int> order;
    {
        StoreWorker worker(store, post);
        for (int i = 0; i < kJobs; ++i) {
            worker.Submit([i, &order](PlayerStore& s) {
                s.LoadOrCreate('p' + std::to_string(i), i + 1, 0);
                return StoreWorker::Done([i, &order] { order.push_back(i); });
            });
        }
        worker.Drain();
        EXPECT_EQ(worker.Pending(), 0u);
        for (int i = 0; i < kJobs; ++i) {
            worker.Submit([i](PlayerStore& s) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                s.CountLogin('p' + std::to_string(i));
                return StoreWorker::Done([] { ADD_FAILURE() << "an answer after the owner went"; });
            });
        }
    } // gone with most of the second batch still queued
    {
        const std::lock_guard lock(mutex);
        ASSERT_GE(answers.size(), static_cast<std::size_t>(kJobs));
        EXPECT_LT(answers.size(), static_cast<std::size_t>(2 * kJobs)) << "no answers once the owner goes";
        for (int i = 0; i < kJobs; ++i)
            answers[static_cast<std::size_t>(i)]();
    }
    std::vector<int> expected(kJobs);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    PlayerStore reader;
    ASSERT_TRUE(reader.Open(path, error)) << error;
    for (int i = 0; i < kJobs; ++i) {
        const auto p = reader.Find('p' + std::to_string(i));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->coins, i + 1);
        EXPECT_EQ(p->logins, 1) << "every queued write is done";
    }
}

TEST(ServerOptions, TheComputerPlayersReadyDelay)
{
    const struct {
        std::vector<std::string> args;
        std::int64_t readyMs;
    } cases[] = {
        {{"qfpy-server"}, 3000},
        {{"qfpy-server", "--bot-ready-ms", "500"}, 500},
        {{"qfpy-server", "--bot_ready_ms=0"}, 0},
    };
    for (const auto& c : cases) {
        const OptionsResult parsed = ParseOptions(c.args);
        EXPECT_TRUE(parsed.errors.empty());
        EXPECT_EQ(parsed.options.table.botReadyMs, c.readyMs);
    }
    EXPECT_FALSE(ParseOptions({"qfpy-server", "--bot-ready-ms", "-1"}).errors.empty());
    EXPECT_NE(OptionsHelp().find("--bot-ready-ms"), std::string::npos);
}

TEST(ServerOptions, TheComputerPlayersStrategyAndTheDuel)
{
    using strategy::Kind;
    const OptionsResult plain = ParseOptions({"qfpy-server"});
    EXPECT_EQ(plain.options.table.botStrategy[0], Kind::New);
    EXPECT_FALSE(plain.options.duel.has_value());
    const OptionsResult old = ParseOptions({"qfpy-server", "--bot-strategy", "old", "--duel", "old,new"});
    ASSERT_TRUE(old.errors.empty());
    for (Kind kind : old.options.table.botStrategy)
        EXPECT_EQ(kind, Kind::Old);
    EXPECT_EQ(old.options.duel, (std::array<Kind, 2>{Kind::Old, Kind::New}));
    for (const char* bad : {"best", "new", "new,", "new,old,old", ",old"})
        EXPECT_FALSE(ParseOptions({"qfpy-server", "--duel", bad}).errors.empty()) << bad;
    EXPECT_FALSE(ParseOptions({"qfpy-server", "--bot-strategy", "best"}).errors.empty());
}

TEST(ServerProcess, DuelPrintsBothStrategiesAndNoViolation)
{
    QProcess process;
    process.start(QStringLiteral(QFPY_SERVER_BINARY), {"--simulate", "30", "--seed", "5", "--duel", "new,old"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray out = process.readAllStandardOutput();
    EXPECT_TRUE(out.contains("deals: 30, each played twice with the seats swapped (60 hands)")) << out.constData();
    EXPECT_TRUE(out.contains("new - old:")) << out.constData();
    EXPECT_TRUE(out.contains("rule violations: 0")) << out.constData();

    process.start(QStringLiteral(QFPY_SERVER_BINARY), {"--duel", "new,old"});
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 2);
}

TEST(ServerProcess, RefusesToStartWithoutASecretAndExplainsOptions)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QFPY_SECRET");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QFPY_SERVER_BINARY), {"--port", "0"});
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("no secret"));

    process.start(QStringLiteral(QFPY_SERVER_BINARY), {"--help"});
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().contains("--secret-file"));

    process.start(QStringLiteral(QFPY_SERVER_BINARY), {"--port", "99999"});
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 2);
}

// The load tool against the real program: full tables at full speed, no turn missed, nothing
// refused.
TEST(ServerProcess, LoadToolPlaysFullTablesWithoutMissedDeadlines)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QFPY_SECRET", QString::fromStdString(kSecret));
    QProcess server;
    server.setProcessEnvironment(env);
    server.start(QStringLiteral(QFPY_SERVER_BINARY),
        {"--port", "0", "--tables", "5", "--bots", "0", "--database", dir.filePath("load.sqlite"),
            "--flood-packets-per-second", "100000"});
    QByteArray line;
    ASSERT_TRUE(WaitFor([&] {
        line += server.readAllStandardOutput();
        return line.contains('\n');
    }));
    const QByteArray port = line.mid(line.lastIndexOf(':') + 1).trimmed();
    QProcess load;
    load.setProcessEnvironment(env);
    load.start(QStringLiteral(QFPY_LOAD_BINARY),
        {"--port", QString::fromLatin1(port), "--tables", "5", "--seconds", "3", "--server-pid",
            QString::number(server.processId())});
    ASSERT_TRUE(load.waitForFinished(60000));
    const QByteArray out = load.readAllStandardOutput();
    EXPECT_EQ(load.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("missed turn deadlines: 0")) << out.toStdString();
    EXPECT_TRUE(out.contains("refused packets: 0")) << out.toStdString();
    EXPECT_FALSE(out.contains("hands: 0 ")) << out.toStdString();
    EXPECT_TRUE(out.contains("server peak memory")) << out.toStdString();
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(5000));
}

TEST(ServerProcess, SimulationOfTwoThousandHandsFindsNoViolation)
{
    QProcess process;
    process.start(QStringLiteral(QFPY_SERVER_BINARY), {"--simulate", "2000", "--seed", "1"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray out = process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("hands: 2000"));
    EXPECT_TRUE(out.contains("rule violations: 0"));
}

} // namespace
} // namespace qfpy::server::testing
