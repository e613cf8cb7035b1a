// The whole session through a SOCKS5 proxy on the virtual clock: the handshake's bytes go to
// the proxy buffer, the login follows the CONNECT answer, game bytes in the same read as that
// answer reach the receive ring, a refusal shows its box, and the proxy is used again by the
// reconnect driver and by the hall's connect-again.
#include <gtest/gtest.h>

#include "session_fixture.h"

namespace qfpy::session::testing {
namespace {

const Bytes kGreeting{5, 2, 0, 2};
const Bytes kMethodNone{5, 0};
// CONNECT to 10.0.0.5:7000.
const Bytes kConnectRequest{5, 1, 0, 1, 10, 0, 0, 5, 0x1B, 0x58};
const Bytes kConnectOk{5, 0, 0, 1, 0, 0, 0, 0, 0, 0};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes BytesOf(const Packet& packet)
{
    return Bytes(packet.Bytes().begin(), packet.Bytes().end());
}

struct ProxySessionFixture : SessionFixture {
    // Answers the greeting and the CONNECT request; `afterConnect` rides on the CONNECT answer.
    void CompleteHandshake(const Bytes& afterConnect = {})
    {
        ASSERT_FALSE(platform.peer.Writes().empty());
        EXPECT_EQ(platform.peer.Writes().back(), kGreeting);
        platform.peer.Send(kMethodNone);
        RunFor(10);
        EXPECT_EQ(platform.peer.Writes().back(), kConnectRequest);
        platform.peer.Send(Concat({kConnectOk, afterConnect}));
        RunFor(10);
    }
};

TEST_F(ProxySessionFixture, LoginFollowsTheConnectAnswerAndGameBytesInTheSameReadAreKept)
{
    Start(LaunchLine({{6, "5"}, {7, "127.0.0.1"}, {8, "1080"}}));
    EXPECT_EQ(platform.peer.Host(), "127.0.0.1");
    EXPECT_EQ(platform.peer.Port(), 1080);
    EXPECT_FALSE(session.DataMode);
    EXPECT_TRUE(state.AwaitingLogin);
    EXPECT_FALSE(session.TimerBong().Enabled());

    CompleteHandshake(BytesOf(LoginAnswer(1)));
    EXPECT_TRUE(session.DataMode);
    EXPECT_TRUE(session.TimerBong().Enabled());
    EXPECT_EQ(Lines(0), std::vector<std::string>{"连接代理服务器成功！"});
    EXPECT_EQ(platform.hall.PostedCodes(), std::vector<std::uint32_t>{hall::kConnected});
    // The login is the first write after the CONNECT request, whole, in one write.
    ASSERT_EQ(platform.peer.Writes().size(), 3u);
    EXPECT_EQ(platform.peer.Writes()[2], BytesOf(session.LoginPacket));

    // The login answer that came with the CONNECT answer is in the ring: dispatched two ticks on.
    Ticks(2);
    EXPECT_TRUE(state.SessionActive);
    EXPECT_FALSE(state.AwaitingLogin);
}

TEST_F(ProxySessionFixture, ARefusedMethodShowsItsBoxAndClosesTheLink)
{
    Start(LaunchLine({{6, "5"}}));
    platform.peer.Send(Bytes{5, 0xFF});
    RunFor(10);
    ASSERT_EQ(platform.MessageBoxes().size(), 1u);
    EXPECT_EQ(platform.MessageBoxes()[0].text, "请求代理失败！");
    EXPECT_EQ(platform.MessageBoxes()[0].title, "");
    EXPECT_EQ(platform.peer.State(), platform::LinkState::Closed);
    EXPECT_FALSE(session.DataMode);
    EXPECT_FALSE(ended);
}

TEST_F(ProxySessionFixture, TheReconnectDriverGoesThroughTheProxyAgain)
{
    Start(LaunchLine({{6, "5"}}));
    CompleteHandshake(BytesOf(LoginAnswer(1)));
    Ticks(2);
    Receive(SeatPacket({.seatBit = 2}));
    Packet withToken(Command::Chat);
    withToken.SetToken(0x4321);
    Receive(withToken);
    Ticks(4);
    state.HandInProgress = true;
    platform.peer.CloseFromPeer();
    Ticks(2);
    platform.peer.ClearWrites();
    RunFor(3001); // the first attempt
    EXPECT_EQ(platform.peer.Host(), "127.0.0.1");
    EXPECT_EQ(platform.peer.Port(), 1080);
    CompleteHandshake();
    ASSERT_EQ(platform.peer.Writes().size(), 3u);
    const Packet reconnect = Packet::FromBytes(platform.peer.Writes()[2]);
    EXPECT_EQ(reconnect.CommandByte(), static_cast<std::uint8_t>(Command::Reconnect));
    EXPECT_EQ(reconnect.Token(), 0x4321);
    EXPECT_TRUE(session.DataMode);
}

TEST_F(ProxySessionFixture, TheHallsConnectAgainGoesThroughTheProxyAgain)
{
    Start(LaunchLine({{6, "5"}}));
    CompleteHandshake(BytesOf(LoginAnswer(1)));
    Ticks(2);
    platform.hall.SendToTable(hall::kLeaveUnlessBusy);
    RunFor(1000);
    EXPECT_EQ(platform.peer.State(), platform::LinkState::Closed);
    platform.peer.ClearWrites();
    platform.hall.ClearReceived();

    platform.hall.SendToTable(hall::kConnectAgain);
    RunFor(10);
    CompleteHandshake();
    ASSERT_EQ(platform.peer.Writes().size(), 3u);
    EXPECT_EQ(Packet::FromBytes(platform.peer.Writes()[2]).CommandByte(), static_cast<std::uint8_t>(Command::Login));
    EXPECT_EQ(platform.hall.PostedCodes(), std::vector<std::uint32_t>{hall::kConnected});
}

} // namespace
} // namespace qfpy::session::testing
