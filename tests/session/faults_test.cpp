// Faults found by driving the table the way a hall and a server do: leaving while the table
// waits for its connection, departures and seats that break the count, the local seat byte.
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
