// Faults found by driving the table the way a hall and a server do: leaving while the table
// waits for its connection, departures and seats that break the count, the local seat byte,
// and a link cut, stalled or split in the middle of a hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "session_fixture.h"

namespace qfpy::session::testing {
namespace {

using test::ScriptedPeer;

// The hall's answer to "leave unless busy" once the table has left: idle, never "login
// pending"; and nothing was written to the link after the leave.
void ExpectLeftCleanly(SessionHarness& h)
{
    EXPECT_FALSE(h.state.AwaitingLogin);
    EXPECT_FALSE(h.session.pump.WatchdogArmed);
    EXPECT_TRUE(h.Sent().empty());
    h.platform.hall.ClearReceived();
    h.platform.hall.SendToTable(hall::kLeaveUnlessBusy);
    h.RunFor(1000);
    EXPECT_EQ(h.platform.hall.PostedCodes(), std::vector<std::uint32_t>{hall::kIdle});
}

struct ConnectWaitFixture : SessionFixture { };

TEST_F(ConnectWaitFixture, LeavingDuringTheDirectConnectWaitEndsTheWait)
{
    for (std::uint32_t leave : {hall::kLeaveNow, hall::kLeaveUnlessBusy}) {
        SCOPED_TRACE(leave);
        SessionHarness h;
        h.platform.peer.SetConnectAnswer(ScriptedPeer::ConnectAnswer::Silence);
        h.Start();
        h.platform.hall.SendToTable(leave, 500); // while the connect task waits for the socket
        h.RunFor(600);
        // The wait ended with the reset: no 771, no login.
        EXPECT_LT(h.platform.NowMs(), 1000);
        const std::vector<std::uint32_t> connecting{hall::kConnecting};
        const std::vector<std::uint32_t> idle{hall::kConnecting, hall::kIdle};
        EXPECT_EQ(h.platform.hall.PostedCodes(), leave == hall::kLeaveNow ? connecting : idle);
        h.RunFor(20000);
        ExpectLeftCleanly(h);
        EXPECT_FALSE(h.ended);
    }
}

TEST_F(ConnectWaitFixture, TheExitDialogDuringTheConnectWait)
{
    platform.peer.SetConnectAnswer(ScriptedPeer::ConnectAnswer::Silence);
    platform.Schedule(500, [this] { exitDialog.cmdLeave.onClick({}); });
    Start();
    RunFor(600);
    EXPECT_LT(platform.NowMs(), 1000);
    RunFor(20000);
    ExpectLeftCleanly(*this);
}

// Startup waits for the proxy connection before the hall's messages are heard; the exit dialog
// is there all the same.
TEST_F(ConnectWaitFixture, LeavingDuringTheProxyConnectWait)
{
    platform.peer.SetConnectAnswer(ScriptedPeer::ConnectAnswer::Silence);
    platform.Schedule(500, [this] { exitDialog.cmdLeave.onClick({}); });
    Start(LaunchLine({{6, "5"}}));
    EXPECT_LT(platform.NowMs(), 1000);
    RunFor(20000);
    ExpectLeftCleanly(*this);
    EXPECT_EQ(session.Proxy().State(), ProxyState::Idle);
}

TEST_F(ConnectWaitFixture, LeavingDuringAReconnectAttempt)
{
    Connect();
    Receive(SeatPacket({.seatBit = 2}));
    Ticks(2);
    state.HandInProgress = true;
    platform.peer.SetConnectAnswer(ScriptedPeer::ConnectAnswer::Silence);
    platform.peer.CloseFromPeer();
    Ticks(2);
    platform.peer.ClearWrites();
    // The first attempt starts 3 s after the loss; its connect task then waits for the socket.
    platform.hall.SendToTable(hall::kLeaveNow, 3000 + 10 * timing::kPumpIntervalMs);
    const auto start = platform.NowMs();
    RunFor(3000 + 12 * timing::kPumpIntervalMs);
    EXPECT_LT(platform.NowMs() - start, 4000);
    RunFor(20000);
    ExpectLeftCleanly(*this);
}

TEST_F(ConnectWaitFixture, ConnectAgainDuringTheConnectWaitSendsOneLogin)
{
    platform.peer.SetConnectAnswer(ScriptedPeer::ConnectAnswer::Accept, 2000);
    platform.hall.SendToTable(hall::kConnectAgain, 300); // while the connect task waits
    Start();
    RunFor(5000);
    EXPECT_EQ(platform.peer.Connects(), 2);
    EXPECT_EQ(SentCommands(), std::vector<int>{18});
    EXPECT_TRUE(state.AwaitingLogin);
    EXPECT_EQ(platform.hall.PostedCodes(),
        (std::vector<std::uint32_t>{hall::kConnecting, hall::kConnecting, hall::kConnected}));
}

struct SeatFixture : SessionFixture {
    void SetUp() override { Connect(); }
    void Deliver(const Packet& p)
    {
        Receive(p);
        Ticks(2);
    }
};

TEST_F(SeatFixture, ADepartureWithAnEmptyAccountMatchesNobody)
{
    Deliver(SeatPacket({.seatBit = 2, .account = "player01"}));
    Deliver(SeatPacket({.seatBit = 4, .account = "east"}));
    Deliver(AccountPacket(Command::PlayerLeft, ""));
    EXPECT_EQ(state.SeatedCount, 2);
    Deliver(SeatPacket({.seatBit = 8, .account = "north"}));
    Deliver(SeatPacket({.seatBit = 1, .account = "west"}));
    EXPECT_EQ(state.SeatedCount, 4);
    EXPECT_EQ(Lines(0), std::vector<std::string>{"游戏将在15秒内开始"});
}

TEST_F(SeatFixture, ASeatDescribedAgainWithAnotherAccountIsNotOneMorePlayer)
{
    Deliver(SeatPacket({.seatBit = 2, .account = "player01"}));
    Deliver(SeatPacket({.seatBit = 4, .account = "east"}));
    Deliver(SeatPacket({.seatBit = 8, .account = "north"}));
    Deliver(SeatPacket({.seatBit = 1, .account = "west"}));
    Deliver(SeatPacket({.seatBit = 1, .account = "west2"}));
    EXPECT_EQ(state.SeatedCount, 4);
    Deliver(AccountPacket(Command::PlayerLeft, "west2"));
    EXPECT_EQ(state.SeatedCount, 3);
}

TEST_F(SeatFixture, TheLocalSeatByteMustHoldExactlyOneSeatBit)
{
    for (std::uint8_t byte6 : {std::uint8_t{0x03}, std::uint8_t{0x10}, std::uint8_t{0x0F}}) {
        SCOPED_TRACE(static_cast<int>(byte6));
        SessionHarness h;
        h.Connect();
        h.Receive(SeatPacket({.seatBit = 2, .byte6 = byte6}));
        h.Ticks(2);
        EXPECT_EQ(h.ended, 1);
        EXPECT_EQ(h.platform.hall.Received().back().param, platform::kSysCommandRestore);
    }
}

// A table in a hand, seated at seat bit 2, whose link the server has just cut.
struct LinkLossHarness : SessionHarness {
    void Begin()
    {
        Connect();
        Receive(SeatPacket({.seatBit = 2}));
        Ticks(2);
        state.HandInProgress = true;
    }
    // Cuts the link and lets the watchdog notice it.
    void Cut()
    {
        platform.peer.CloseFromPeer();
        Ticks(2);
    }
    // Runs to just after the next attempt's login went out (the driver ticks every 3 s).
    void RunToNextAttempt() { RunFor(3000 + 6 * timing::kPumpIntervalMs); }
    static Packet ReconnectAnswer(std::uint8_t result)
    {
        Packet p(Command::ReconnectAnswer);
        p.SetByte(wire::offset::kChoice, result);
        return p;
    }
    static Packet ChatLine()
    {
        Packet p(Command::Chat);
        p.SetByte(wire::offset::kSeat, 4);
        p.WriteText(16, 100, "你好");
        return p;
    }
    static Bytes BytesOf(const Packet& p) { return Bytes(p.Bytes().begin(), p.Bytes().end()); }
    bool HallRestored() const
    {
        for (const auto& m : platform.hall.Received())
            if (m.msg == platform::kSysCommand && m.param == platform::kSysCommandRestore)
                return true;
        return false;
    }
    int LoginsOf(int command) const
    {
        const auto commands = SentCommands();
        return static_cast<int>(std::count(commands.begin(), commands.end(), command));
    }
};

struct LinkLossFixture : ::testing::Test, LinkLossHarness {
    void SetUp() override { Begin(); }
};

// The old connection's half packet must not frame the new connection's packets.
TEST_F(LinkLossFixture, ANewConnectionStartsWithAnEmptyReceiveRing)
{
    Bytes half = BytesOf(ChatLine());
    half.resize(100);
    platform.peer.Send(half);
    RunFor(10);
    Cut();
    RunToNextAttempt();
    ASSERT_EQ(platform.peer.Connects(), 2);
    ASSERT_EQ(LoginsOf(28), 1);
    game.calls.clear();
    Receive(ReconnectAnswer(1));
    Receive(ChatLine());
    Ticks(6);
    EXPECT_TRUE(state.SessionActive);
    EXPECT_TRUE(state.Reconnected);
    EXPECT_EQ(game.Count("OnChat"), 1);
}

// Stray bytes on a link that stays up: the first packet read across two is dropped and the
// connection closed, since only a new one can frame the stream again. In a hand the table
// reconnects; between hands it goes back to the hall. It never sits reading garbage.
TEST_F(LinkLossFixture, StrayBytesWithoutALossCloseTheLinkInsteadOfFreezing)
{
    for (bool inHand : {true, false}) {
        for (std::size_t stray : {std::size_t{1}, std::size_t{3}, std::size_t{11}, std::size_t{136}}) {
            SCOPED_TRACE(std::to_string(stray) + (inHand ? " in a hand" : " between hands"));
            LinkLossHarness h;
            h.Begin();
            h.state.HandInProgress = inHand;
            h.game.calls.clear();
            Bytes bytes(stray, 7);
            for (int i = 0; i < 3; ++i) {
                const Bytes chat = BytesOf(ChatLine());
                bytes.insert(bytes.end(), chat.begin(), chat.end());
            }
            h.platform.peer.Send(bytes);
            h.Ticks(6);
            EXPECT_FALSE(h.platform.peer.IsConnected());
            EXPECT_EQ(h.game.Count("OnChat"), 0);
            h.RunToNextAttempt();
            if (inHand) {
                EXPECT_EQ(h.platform.peer.Connects(), 2);
                EXPECT_EQ(h.LoginsOf(28), 1);
            } else {
                EXPECT_EQ(h.platform.peer.Connects(), 1);
                EXPECT_TRUE(h.HallRestored());
            }
            EXPECT_FALSE(h.ended);
        }
    }
}

// A deal that came in with the loss is dispatched before the watchdog decides: the table is
// then in a hand and reconnects rather than going back to the hall.
TEST_F(LinkLossFixture, PacketsThatCameWithTheLossAreDispatchedBeforeTheWatchdogDecides)
{
    state.HandInProgress = false;
    game.onHandStart = [this](const wire::DealView&) { state.HandInProgress = true; };
    Packet deal(Command::Deal);
    deal.SetByte(wire::offset::kSeat, 2);
    // The watchdog runs on the tick right after the arrival, before the receive task would.
    if (session.pump.watchdogCounter == 0)
        Ticks(1);
    ASSERT_EQ(session.pump.watchdogCounter, 1);
    Receive(deal);
    platform.peer.CloseFromPeer(1);
    Ticks(2);
    EXPECT_EQ(game.Count("OnHandStart"), 1);
    EXPECT_FALSE(HallRestored());
    RunToNextAttempt();
    EXPECT_EQ(platform.peer.Connects(), 2);
    EXPECT_EQ(LoginsOf(28), 1);
}

// The hand ended (its last sheet) while the link was down: back to the hall quietly, with no
// ready clock left running at a dead table.
TEST_F(LinkLossFixture, AHandThatEndsWhileTheLinkIsDownReturnsToTheHall)
{
    Cut();
    state.HandInProgress = false;
    state.clock.Countdown = 15;
    state.clock.SetOn(state::CountdownKind::Ready, true);
    RunToNextAttempt();
    EXPECT_TRUE(HallRestored());
    EXPECT_EQ(main.form.GetWindowState(), ui::WindowState::Minimized);
    EXPECT_FALSE(state.clock.On(state::CountdownKind::Ready));
    EXPECT_FALSE(session.Reconnecting());
    EXPECT_EQ(platform.peer.Connects(), 1);
    EXPECT_TRUE(platform.MessageBoxes().empty());
    EXPECT_FALSE(ended);
}

// Only command 29 ends the driver: an attempt the server accepted, never answered and closed is
// retried, and one that is never answered gives up 66 s after the loss.
TEST_F(LinkLossFixture, TheDriverEndsOnlyWithTheServersAnswer)
{
    Cut();
    const auto lost = platform.NowMs();
    RunToNextAttempt();
    ASSERT_EQ(platform.peer.Connects(), 2);
    platform.peer.CloseFromPeer();
    RunFor(3000);
    EXPECT_EQ(platform.peer.Connects(), 3);
    EXPECT_EQ(LoginsOf(28), 2);
    // This one stays open and silent.
    RunFor(60000);
    EXPECT_TRUE(notice.form.Visible());
    EXPECT_EQ(notice.Label1.Caption(), "网络已断开,请退出大厅重新登陆游戏");
    EXPECT_EQ(platform.peer.Connects(), 3);
    EXPECT_TRUE(HallRestored());
    EXPECT_GE(platform.NowMs() - lost, 60000);
    EXPECT_LE(platform.NowMs() - lost, 67000 + 6 * timing::kPumpIntervalMs);
}

TEST_F(LinkLossFixture, AnAnsweredReconnectStopsTheDriver)
{
    Cut();
    RunToNextAttempt();
    Receive(ReconnectAnswer(1));
    Ticks(2);
    EXPECT_TRUE(state.SessionActive);
    EXPECT_FALSE(session.Reconnecting());
    RunFor(70000);
    EXPECT_EQ(platform.peer.Connects(), 2);
    EXPECT_FALSE(notice.form.Visible());
}

// A refusal stops the driver before its box: no connection opens while the box is open.
TEST_F(LinkLossFixture, ARefusalStopsTheDriverBeforeItsBox)
{
    Cut();
    RunToNextAttempt();
    platform.messageBoxOpenMs = 10000;
    Receive(ReconnectAnswer(0));
    platform.peer.CloseFromPeer(1);
    Ticks(2);
    EXPECT_EQ(platform.peer.Connects(), 2);
    ASSERT_EQ(platform.MessageBoxes().size(), 1u);
    EXPECT_EQ(platform.MessageBoxes()[0].text, "重连服务器失败，退出后请重新入座！");
    EXPECT_EQ(ended, 0);
}

// 771 ("connected") is for a connection that is open, at startup and while reconnecting.
// The server had let the seat go between hands and answered the reconnect as a login: a new
// table. The driver stops and the old seats go, so the server's profiles of the own account
// (and of the others still shown) raise no duplicate-seat box; the next loss in a hand
// reconnects again and sends its login.
TEST_F(LinkLossFixture, AReconnectAnsweredAsALoginStartsAFreshTable)
{
    const Seat other{.seatBit = 4, .account = "bot1", .nickname = "乙"};
    Receive(SeatPacket(other));
    Ticks(4);
    ASSERT_EQ(state.SeatedCount, 2);
    Cut();
    RunToNextAttempt();
    ASSERT_EQ(LoginsOf(28), 1);
    // Nobody closes a box here: one that stopped the pump would wedge the table.
    platform.messageBoxOpenMs = 100000;
    Receive(LoginAnswer(1));
    Receive(SeatPacket({.seatBit = 2}));
    Receive(SeatPacket(other));
    Ticks(10);
    EXPECT_TRUE(platform.MessageBoxes().empty());
    EXPECT_FALSE(session.Reconnecting());
    EXPECT_TRUE(state.SessionActive);
    EXPECT_FALSE(state.HandInProgress);
    EXPECT_FALSE(state.Reconnected);
    EXPECT_EQ(state.SeatedCount, 2);
    EXPECT_EQ(state.PlayerRecords[0].name, "player01");
    EXPECT_EQ(state.PlayerRecords[0].seat, 2);
    // Long past the old driver's give-up: the table stays.
    RunFor(70000);
    EXPECT_FALSE(notice.form.Visible());
    EXPECT_FALSE(HallRestored());
    // The next hand, and the next cut.
    state.HandInProgress = true;
    Cut();
    RunToNextAttempt();
    EXPECT_EQ(platform.peer.Connects(), 3);
    EXPECT_EQ(LoginsOf(28), 2);
    EXPECT_TRUE(platform.peer.IsConnected());
    EXPECT_FALSE(ended);
}

// A box opened by a packet (here two seats with one account) stays open while the pump goes
// on: a loss meanwhile still reconnects and sends its login.
TEST_F(LinkLossFixture, ThePumpKeepsWorkingWhileABoxOpenedInATickIsOpen)
{
    platform.messageBoxOpenMs = 30000;
    Receive(SeatPacket({.seatBit = 4, .account = "player01", .nickname = "乙"}));
    platform.peer.CloseFromPeer(500);
    Ticks(4);
    ASSERT_EQ(platform.MessageBoxes().size(), 1u);
    EXPECT_EQ(platform.MessageBoxes()[0].text, "出现相同的seatid");
    EXPECT_EQ(platform.peer.Connects(), 2);
    EXPECT_EQ(LoginsOf(28), 1);
    EXPECT_TRUE(session.TimerBong().Enabled());
    EXPECT_FALSE(ended);
}

TEST_F(SessionFixture, TheHallHearsConnectedOnlyForAnOpenConnection)
{
    platform.peer.SetConnectAnswer(ScriptedPeer::ConnectAnswer::Refuse);
    Start();
    RunFor(2000);
    const auto codes = platform.hall.PostedCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), hall::kConnected), 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(LinkLossFixture, RefusedReconnectAttemptsAreNotConnected)
{
    Cut();
    platform.peer.SetConnectAnswer(ScriptedPeer::ConnectAnswer::Refuse);
    platform.hall.ClearReceived();
    RunFor(4 * 3000 + 600);
    EXPECT_EQ(platform.peer.Connects(), 5);
    const auto codes = platform.hall.PostedCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), hall::kConnecting), 4);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), hall::kConnected), 0);
}

TEST(WriteProfile, NumbersOutOfRangeAreClampedByADefinedRule)
{
    const struct {
        double value;
        std::uint64_t want;
    } cases[] = {
        {1e20, std::numeric_limits<std::uint64_t>::max()},
        {18446744073709551616.0, std::numeric_limits<std::uint64_t>::max()},
        {-1, 0},
        {std::nan(""), 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {12345.9, 12345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(state::ClampToUInt64(c.value), c.want);
        Packet p(Command::SeatAndProfile);
        PlayerProfile profile;
        profile.coins = c.value;
        WriteProfile(p, profile);
        EXPECT_EQ(p.ReadUInt32(96) | static_cast<std::uint64_t>(p.ReadUInt32(100)) << 32, c.want);
    }
}

} // namespace
} // namespace qfpy::session::testing
