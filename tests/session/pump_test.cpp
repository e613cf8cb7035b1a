// The send path and the 50 ms pump: pacing of packets both ways, the countdowns and the link
// watchdog.
#include <gtest/gtest.h>

#include "session_fixture.h"

namespace qfpy::session::testing {
namespace {

// Marks a packet through its sub-code byte, so tests can tell queued or sent packets apart.
Packet Numbered(Command command, std::uint8_t mark)
{
    Packet p(command);
    p.SetByte(wire::offset::kSubCode, mark);
    return p;
}

// Concatenates whole packets so that several can arrive in a single read.
Bytes BytesOf(std::initializer_list<Packet> packets)
{
    Bytes all;
    for (const auto& p : packets)
        all.insert(all.end(), p.Bytes().begin(), p.Bytes().end());
    return all;
}

// Which tick (counted from now) each dispatched game packet arrived at.
struct PacedFixture : SessionFixture {
    std::vector<int> dispatchTicks;
    std::int64_t origin = 0;

    void SetUp() override
    {
        Connect();
        game.onHandStart = [this](const wire::DealView&) {
            // Tick index = elapsed ms / kPumpIntervalMs, counted from origin; e.g. 150 ms at 50 ms
            // is tick 3.
            dispatchTicks.push_back(static_cast<int>((platform.NowMs() - origin) / timing::kPumpIntervalMs));
        };
        // Taken after Connect, so ticks count from the start of the test body.
        origin = platform.NowMs();
    }
};

TEST_F(PacedFixture, ThreePacketsInOneReadGoOutOnThreeConsecutiveTicks)
{
    Receive(Numbered(Command::Deal, 25)); // nothing: just to check the receive counter restarts
    // Two packets in one read are not dispatched together: each takes a tick of its own.
    platform.peer.Send(BytesOf({Numbered(Command::Deal, 25), Numbered(Command::Deal, 25)}));
    Ticks(6);
    EXPECT_EQ(dispatchTicks, (std::vector<int>{2, 3, 4}));
}

TEST_F(PacedFixture, ASplitPacketWaitsForItsLastByte)
{
    const Packet deal = Numbered(Command::Deal, 25);
    // 271 of the 272 bytes: the incomplete packet is not dispatched, however many ticks pass.
    platform.peer.Send(Bytes(deal.Bytes().begin(), deal.Bytes().begin() + 271));
    Ticks(5);
    EXPECT_TRUE(dispatchTicks.empty());
    platform.peer.Send(Bytes{deal.Bytes().back()});
    Ticks(2);
    EXPECT_EQ(dispatchTicks, (std::vector<int>{7}));
}

TEST_F(PacedFixture, ASteadyStreamHoldsDispatchBackUntilTheLinePauses)
{
    const Packet deal = Numbered(Command::Deal, 25);
    // Sixteen-byte pieces, one every tick, for a whole packet.
    for (int i = 0; i < 17; ++i) {
        const std::size_t from = static_cast<std::size_t>(i) * 16;
        // The clamp keeps the last piece inside the packet; with 17*16 = 272 it is a full 16
        // bytes.
        const std::size_t to = std::min<std::size_t>(from + 16, wire::kPacketSize);
        platform.peer.Send(
            Bytes(deal.Bytes().begin() + from, deal.Bytes().begin() + to), i * timing::kPumpIntervalMs + 10);
    }
    Ticks(17);
    EXPECT_TRUE(dispatchTicks.empty());
    Ticks(3);
    // Dispatch comes only a tick after the pieces stop arriving, not as soon as the packet is
    // complete.
    EXPECT_EQ(dispatchTicks, (std::vector<int>{18}));
}

TEST_F(SessionFixture, QueuedPacketsLeaveOnePerTickInOrder)
{
    Connect();
    platform.peer.ClearWrites();
    session.SessionToken = 0xBEEF;
    // SendPacket only queues; nothing is written until the pump ticks.
    session.SendPacket(Numbered(Command::Bid, 10));
    session.SendPacket(Numbered(Command::Bid, 20));
    EXPECT_TRUE(platform.peer.Writes().empty());
    Ticks(1);
    ASSERT_EQ(Sent().size(), 1u);
    Ticks(1);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0].Byte(wire::offset::kSubCode), 10);
    EXPECT_EQ(Sent()[1].Byte(wire::offset::kSubCode), 20);
    // The session token is stamped on each queued packet.
    EXPECT_EQ(Sent()[1].Token(), 0xBEEF);
    EXPECT_EQ(platform.peer.Writes().size(), 2u); // one write per packet
}

TEST_F(SessionFixture, APacketTakenWhileDisconnectedIsLost)
{
    Connect();
    platform.peer.ClearWrites();
    session.SendPacket(Numbered(Command::KeepAlive, 0));
    // The link closes before the tick that would send the packet, so the pump drops it and it
    // never goes out after the reconnection.
    platform.peer.Close();
    Ticks(1);
    platform.peer.Connect("10.0.0.5", 7000);
    Ticks(3);
    EXPECT_TRUE(platform.peer.Writes().empty());
}

TEST_F(SessionFixture, AFullSendRingDropsTheNewPacket)
{
    // Start without Connect leaves the pump idle, so the ring is not drained.
    Start();
    for (int i = 0; i < 130; ++i)
        session.SendPacket(Numbered(Command::Bid, static_cast<std::uint8_t>(i)));
    // The ring holds 127 packets, so three of the 130 are dropped.
    EXPECT_EQ(session.SendRing.Waiting(), 127 * wire::kPacketSize);
    // The oldest packet is still first: the new packets are dropped, not the old.
    EXPECT_EQ(session.SendRing.TakePacket().Byte(wire::offset::kSubCode), 0);
}

TEST_F(SessionFixture, ChatTextIsPackedAsGbkAndCutAt100Characters)
{
    session.SessionToken = 0x0102;
    // Text is GBK-encoded from offset 16, so 100 letters end at 116 and "a" plus one Chinese
    // character (two bytes) ends at 19. Every byte from the end through 259 is zeroed, including
    // the 0x77 at 200, and the text is cleared once packed.
    const struct {
        const char* name;
        std::string text;
        std::size_t end; // first offset after the text
    } cases[] = {
        {"100 letters", std::string(100, 'a'), 116},
        {"101 letters are cut", std::string(101, 'a'), 116},
        {"a letter and a Chinese character", "a中", 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.SendRing.Reset();
        state.OutgoingChatText = c.text;
        Packet chat(Command::Chat);
        chat.SetByte(wire::offset::kSeat, 2);
        chat.MutableBytes()[200] = 0x77; // garbage after the text is cleared
        session.SendPacket(chat);
        EXPECT_TRUE(state.OutgoingChatText.empty());
        const Packet queued = session.SendRing.TakePacket();
        EXPECT_EQ(queued.Byte(wire::offset::kSeat), 2);
        for (std::size_t i = c.end; i < 260; ++i)
            ASSERT_EQ(queued.Byte(i), 0) << i;
        EXPECT_EQ(queued.Token(), 0x0102);
        EXPECT_NE(queued.Byte(c.end - 1), 0);
    }

    session.SendRing.Reset();
    std::string hundredChinese;
    for (int i = 0; i < 101; ++i)
        hundredChinese += "中";
    state.OutgoingChatText = hundredChinese;
    session.SendPacket(Packet(Command::Chat));
    const Packet queued = session.SendRing.TakePacket();
    // 101 two-byte characters are cut to 100, i.e. 200 bytes at offsets 16 to 215; these are the
    // first and last of those bytes, and 216 stays zero.
    EXPECT_EQ(queued.Byte(16), 0xD6);
    EXPECT_EQ(queued.Byte(215), 0xD0);
    EXPECT_EQ(queued.Byte(216), 0);

    // No text, no packet.
    session.SendRing.Reset();
    // With no text, nothing is queued.
    session.SendPacket(Packet(Command::Chat));
    EXPECT_FALSE(session.SendRing.HasPacket());
}

TEST_F(SessionFixture, KeepAliveEveryFiveSecondsFromTheLoginAnswer)
{
    Connect(false);
    platform.peer.ClearWrites();
    // No keep-alive goes out before the login answer, even over 10 s.
    RunFor(10000);
    EXPECT_TRUE(Sent().empty());
    Receive(LoginAnswer(1));
    Ticks(2);
    RunFor(10000);
    // Counted from the login answer, 10 s gives two keep-alives with command 24.
    EXPECT_EQ(SentCommands(), (std::vector<int>{24, 24}));
    session.TimerKeepAlive().SetEnabled(false); // a hand starts
    RunFor(10000);
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(SessionFixture, CountdownShowsSecondsTurnsRedAndExpiresASecondAfterZero)
{
    Connect();
    session.TimerKeepAlive().SetEnabled(false);
    platform.peer.ClearWrites();
    game.calls.clear();
    // Each 20 ticks of 50 ms is one second. The caption shows the count; its colour is 255 ("r")
    // from 5 down and another value ("g") above 5.
    state.clock.Countdown = 15;
    state.clock.SetOn(state::CountdownKind::Bid, true);
    state.AwaitingMyAction = true;
    main.btnJiaofen[0]->SetVisible(true);

    std::vector<std::string> shown;
    for (int second = 1; second <= 15; ++second) {
        Ticks(20);
        shown.push_back(main.Number.Caption() + (main.Number.ForeColour() == 255 ? "r" : "g"));
    }
    EXPECT_EQ(shown,
        (std::vector<std::string>{
            "14g", "13g", "12g", "11g", "10g", "9g", "8g", "7g", "6g", "5r", "4r", "3r", "2r", "1r", "0r"}));
    EXPECT_TRUE(game.calls.empty());
    // A second after 0 the countdown goes to its owner, once.
    Ticks(20);
    // Kind 0 is Bid: the expiry goes to the owner a second after 0 is shown.
    EXPECT_EQ(game.calls, (std::vector<std::string>{"CountdownExpired 0"}));
    game.calls.clear();
    // Turning the kind off is what stops repeated expiry calls.
    state.clock.SetOn(state::CountdownKind::Bid, false); // as the owner does
    Ticks(100);
    EXPECT_TRUE(game.calls.empty());
}

// Each countdown's expiry reaches its owner with its kind, due countdowns in the order of their
// kinds.
TEST_F(SessionFixture, ExpiredCountdownsGoToTheirOwnerInTheOrderOfTheirKinds)
{
    Connect();
    game.calls.clear();
    state.clock.Countdown = 0;
    // They are turned on in another order, but expiries are reported in kind order, 0 to 3.
    for (auto kind : {state::CountdownKind::Ready, state::CountdownKind::Play, state::CountdownKind::ShowChoice,
             state::CountdownKind::Bid})
        state.clock.SetOn(kind, true);
    Ticks(20);
    EXPECT_EQ(game.calls,
        (std::vector<std::string>{
            "CountdownExpired 0", "CountdownExpired 1", "CountdownExpired 2", "CountdownExpired 3"}));
}

TEST_F(SessionFixture, PlayCountdownWarnsEverySecondBelowSix)
{
    Connect();
    state.clock.Countdown = 8;
    state.clock.SetOn(state::CountdownKind::Play, true);
    Ticks(20 * 8);
    // Eight seconds from 8 reach 0; warnings fall at 5, 4, 3, 2, 1 and 0, six in all.
    EXPECT_EQ(game.Count("PlayCountdownWarning"), 6); // at 5, 4, 3, 2, 1, 0
}

TEST_F(SessionFixture, CountdownsRunOnlyWhileTheSessionIsActive)
{
    // Connect(false) leaves the session inactive, so the pump leaves the countdown at 3.
    Connect(false);
    state.clock.Countdown = 3;
    state.clock.SetOn(state::CountdownKind::Play, true);
    Ticks(100);
    EXPECT_EQ(state.clock.Countdown, 3);
}

TEST_F(SessionFixture, WatchdogBetweenHandsGoesBackToTheHallQuietly)
{
    Connect();
    // Between hands, a lost link minimises the window, restores the hall with a system command,
    // stops the bong timer and neither ends the process nor shows a message.
    platform.peer.CloseFromPeer();
    Ticks(2);
    EXPECT_EQ(main.form.GetWindowState(), ui::WindowState::Minimized);
    EXPECT_EQ(platform.hall.Received().back().param, platform::kSysCommandRestore);
    EXPECT_FALSE(session.TimerBong().Enabled());
    EXPECT_FALSE(ended);
    EXPECT_TRUE(platform.MessageBoxes().empty());
}

TEST_F(SessionFixture, WatchdogInAHandStartsTheReconnectDriver)
{
    Connect();
    // During a hand, the watchdog disarms itself, keeps keep-alives on and leaves reconnection to
    // a driver that tries again after about 3 s and shows its status line.
    state.HandInProgress = true;
    platform.peer.CloseFromPeer();
    Ticks(2);
    EXPECT_FALSE(state.SessionActive);
    EXPECT_FALSE(session.pump.WatchdogArmed);
    EXPECT_TRUE(session.TimerKeepAlive().Enabled());
    EXPECT_EQ(platform.peer.Connects(), 1);
    RunFor(3001);
    EXPECT_EQ(platform.peer.Connects(), 2);
    EXPECT_EQ(Lines(0), (std::vector<std::string>{"正在重新连接服务器..."}));
}

TEST_F(SessionFixture, WatchdogWithoutAHallEndsWithItsMessage)
{
    Connect();
    // Without a hall, the lost link ends the process with a single message box.
    platform.hall.SetPresent(false);
    platform.peer.CloseFromPeer();
    Ticks(2);
    ASSERT_TRUE(ended);
    ASSERT_EQ(platform.MessageBoxes().size(), 1u);
    EXPECT_EQ(platform.MessageBoxes()[0].text, "没有找到松风山居！");
}

TEST_F(SessionFixture, LongSilenceInAHandCountsAsALostLink)
{
    Connect();
    state.HandInProgress = true;
    session.pump.SilenceCount = 4990;
    // The receive task runs every second tick, so 17 ticks add 8 counts: 4990 becomes 4998.
    Ticks(17); // receive task every second tick: 4998
    EXPECT_EQ(session.pump.SilenceCount, 4998);
    Receive(Numbered(Command::Deal, 25));
    Ticks(2);
    // Any arriving packet resets the silence count.
    EXPECT_EQ(session.pump.SilenceCount, 0);
    // From 4999, the next receive task treats the silence as a lost link: the hand is cleared, the
    // window minimised and the link dropped.
    session.pump.SilenceCount = 4999;
    Ticks(2);
    EXPECT_EQ(Lines(0), (std::vector<std::string>{})); // the reset clears the line again
    EXPECT_FALSE(state.HandInProgress);
    EXPECT_EQ(main.form.GetWindowState(), ui::WindowState::Minimized);
    EXPECT_FALSE(platform.peer.IsConnected());
}

TEST_F(SessionFixture, ReceiveRingOverflowEndsTheProcess)
{
    Connect();
    // A read of the ring's full size cannot be taken in, so the process ends and the hall is
    // restored.
    platform.peer.Send(Bytes(PacketRing::kSize, 0));
    RunFor(1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(platform.hall.Received().back().param, platform::kSysCommandRestore);
}

TEST_F(SessionFixture, ChatButtonBlinksEightTimes)
{
    // Both GIF resources must exist for the button to show a picture.
    platform.resources.Add("GIF", 152, {1});
    platform.resources.Add("GIF", 153, {1});
    Connect();
    session.pump.BlinkCount = 8;
    session.pump.BlinkOn = true;
    session.pump.blinkCounter = 0;
    // Eight ticks to the first step, then one step a tick until the count runs out.
    Ticks(7);
    EXPECT_TRUE(main.AnNiu[forms::kBarChat]->GetPicture().IsNone());
    std::vector<int> pictures;
    for (int i = 0; i < 9; ++i) {
        Ticks(1);
        pictures.push_back(main.AnNiu[forms::kBarChat]->GetPicture().ResourceId());
    }
    // The pictures alternate for eight steps starting with 153, then stay on 152 once blinking
    // stops.
    EXPECT_EQ(pictures, (std::vector<int>{153, 152, 153, 152, 153, 152, 153, 152, 152}));
    EXPECT_FALSE(session.pump.BlinkOn);
}

} // namespace
} // namespace qfpy::session::testing
