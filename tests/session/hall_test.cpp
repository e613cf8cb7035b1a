// The hall link, leaving, resetting and the reconnect driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "session_fixture.h"

namespace qfpy::session::testing {
namespace {

// Starts every test from a connected session with player01 at seat bit 2, then clears the hall's
// received codes and the peer's writes, so each test sees only what it causes.
struct HallFixture : SessionFixture {
    void SetUp() override
    {
        Connect();
        Receive(SeatPacket({.seatBit = 2, .account = "player01", .nickname = "我"}));
        // Two ticks let the session handle the seat packet before the logs are cleared; the leave
        // packet checked later carries this seat as byte 2.
        Ticks(2);
        platform.hall.ClearReceived();
        platform.peer.ClearWrites();
    }
    // Hands a hall code to the table and runs the clock for 0 ms, so the handler runs at once
    // without any timer advancing.
    void FromHall(std::uint32_t code)
    {
        platform.hall.SendToTable(code);
        RunFor(0);
    }
};

// Each case sets the two flags directly, sends one code and expects exactly one posted answer,
// with the socket still open and nothing written. 771 between hands is not busy and is covered by
// the leaving test instead.
TEST_F(HallFixture, BusyQuestionsAreAnswered)
{
    const struct {
        const char* name;
        std::uint32_t code;
        bool awaitingLogin;
        bool inHand;
        std::uint32_t answer;
    } cases[] = {
        {"1125 in a hand", hall::kAskBusy, false, true, hall::kHandInProgress},
        {"1125 between hands", hall::kAskBusy, false, false, hall::kIdle},
        {"771 while the login is pending", hall::kLeaveUnlessBusy, true, false, hall::kLoginPending},
        {"771 in a hand", hall::kLeaveUnlessBusy, false, true, hall::kHandInProgress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.AwaitingLogin = c.awaitingLogin;
        state.HandInProgress = c.inHand;
        platform.hall.ClearReceived();
        FromHall(c.code);
        EXPECT_EQ(platform.hall.PostedCodes(), std::vector<std::uint32_t>{c.answer});
        EXPECT_TRUE(platform.peer.IsConnected()); // nothing else changes
        EXPECT_TRUE(platform.peer.Writes().empty());
    }
}

TEST_F(HallFixture, LeavingSendsOneLeavePacketBeforeTheSocketCloses)
{
    std::vector<std::string> order;
    platform.peer.SetHandlers({}); // keep writes only; the state is watched below
    FromHall(hall::kLeaveUnlessBusy);
    ASSERT_EQ(Sent().size(), 1u);
    const Packet leave = Sent()[0];
    // Command 16 is the leave packet; its seat byte matches the fixture's seat bit 2, and its
    // choice byte and token are zero.
    EXPECT_EQ(leave.CommandByte(), 16);
    EXPECT_EQ(leave.Byte(wire::offset::kSeat), 2);
    EXPECT_EQ(leave.Byte(wire::offset::kChoice), 0);
    EXPECT_EQ(leave.Token(), 0);
    EXPECT_FALSE(platform.peer.IsConnected());
    // When not busy, 771 answers kIdle and also closes the socket, unlike the busy cases, where it
    // only answers.
    EXPECT_EQ(platform.hall.PostedCodes(), std::vector<std::uint32_t>{hall::kIdle});
    // Both timers are stopped, so the 100 ticks below cannot produce a keep-alive write.
    EXPECT_FALSE(session.TimerBong().Enabled());
    EXPECT_FALSE(session.TimerKeepAlive().Enabled());
    // Nothing more leaves later.
    Ticks(100);
    EXPECT_EQ(Sent().size(), 1u);
}

// kLeaveNow writes the same command 16 but, unlike 771, posts nothing back to the hall.
TEST_F(HallFixture, LeaveNowGivesTheHallNoAnswer)
{
    FromHall(hall::kLeaveNow);
    EXPECT_EQ(SentCommands(), std::vector<int>{16});
    EXPECT_TRUE(platform.hall.PostedCodes().empty());
}

TEST_F(HallFixture, LeaveTableWaitsLongerAfterAReconnect)
{
    // A fresh harness for each value keeps Reconnected from carrying over. LeaveTable must advance
    // the platform clock by 400 ms, or by 800 ms once Reconnected is set.
    for (bool reconnected : {false, true}) {
        SessionHarness h;
        h.Connect();
        h.state.Reconnected = reconnected;
        const auto before = h.platform.NowMs();
        h.Guard([&] { h.session.LeaveTable(); });
        EXPECT_EQ(h.platform.NowMs() - before, reconnected ? 800 : 400);
    }
}

// The session empties what it owns and asks the game above for its part (the sheets, the
// records and their file, the hand's buttons: the hand's tests show them gone).
TEST_F(HallFixture, ResetSessionEmptiesTheTableAndAsksTheGameForItsPart)
{
    // A visible OK button, a shown exit dialog and a queued keep-alive give ResetSession something
    // to clear; calls are emptied so the counts below come only from ResetSession.
    main.OK[2]->SetVisible(true);
    exitDialog.form.Show();
    session.SendPacket(Packet(Command::KeepAlive));
    game.calls.clear();

    session.ResetSession();

    EXPECT_TRUE(main.Nid[0]->Caption().empty());
    EXPECT_TRUE(main.Tou[0]->GetPicture().IsNone());
    EXPECT_EQ(state.PlayerRecords[0].seat, 0);
    EXPECT_TRUE(state.PlayerRecords[0].name.empty());
    EXPECT_FALSE(main.OK[2]->Visible());
    EXPECT_FALSE(exitDialog.form.Visible());
    // The keep-alive queued above must be dropped from the send ring, not sent later.
    EXPECT_FALSE(session.SendRing.HasPacket());
    EXPECT_EQ(state.SeatedCount, 0);
    EXPECT_TRUE(main.AnNiuPressed[forms::kBarStart]);
    EXPECT_FALSE(platform.peer.IsConnected());
    EXPECT_EQ(game.Count("TableLeft"), 1);
    EXPECT_EQ(game.Count("HideSpeechBubbles"), 1);
    EXPECT_EQ(game.Count("ResetTable"), 0);
}

TEST_F(HallFixture, ConnectAgainUsesTheSameFieldsAndTheStoredLoginPacket)
{
    // Leaving first closes the socket, so connect-again starts with no link; the count of 2 is the
    // fixture's connect plus this one.
    FromHall(hall::kLeaveUnlessBusy);
    platform.peer.ClearWrites();
    platform.hall.ClearReceived();
    FromHall(hall::kConnectAgain);
    EXPECT_EQ(platform.peer.Connects(), 2);
    EXPECT_FALSE(main.AnNiuPressed[forms::kBarStart]);
    Ticks(4);
    // After four ticks the only write is command 18, the stored login packet, and the hall gets
    // kConnecting and then kConnected.
    EXPECT_EQ(SentCommands(), std::vector<int>{18});
    EXPECT_EQ(platform.hall.PostedCodes(), (std::vector<std::uint32_t>{hall::kConnecting, hall::kConnected}));
}

TEST_F(HallFixture, ReconnectDriverTimingAndGivingUp)
{
    // The reconnect driver runs only while a hand is in progress. The chat packet carries token
    // 0x3456, which the rebuilt login packet must hold.
    state.HandInProgress = true;
    Packet withToken(Command::Chat);
    withToken.SetToken(0x3456);
    Receive(withToken);
    Ticks(2);
    // Every connect attempt is refused, so the driver keeps counting instead of succeeding.
    platform.peer.SetConnectAnswer(test::ScriptedPeer::ConnectAnswer::Refuse);
    platform.peer.CloseFromPeer();
    Ticks(2); // the watchdog notices
    const auto lost = platform.NowMs();
    const int connectsAtLoss = platform.peer.Connects();

    // No attempt at exactly 3000 ms after the loss, and one 2 ms later: the first try waits a full
    // 3 s interval.
    RunFor(3000);
    EXPECT_EQ(platform.peer.Connects(), connectsAtLoss);
    RunFor(2);
    EXPECT_EQ(platform.peer.Connects(), connectsAtLoss + 1);
    EXPECT_EQ(session.LoginPacket.CommandByte(), 28);
    EXPECT_EQ(session.LoginPacket.Token(), 0x3456);
    EXPECT_EQ(session.ReconnectAttempts, 1);

    // Every 3 s; the 22nd tick gives up.
    RunFor(static_cast<int>(lost + 21 * 3000 + 1 - platform.NowMs()));
    EXPECT_EQ(session.ReconnectAttempts, 21);
    EXPECT_FALSE(notice.form.Visible());
    // The 22nd tick makes no attempt; it shows the notice topmost and minimizes the main window.
    // The 30 s after it bring no connects and do not end the process.
    RunFor(3000);
    EXPECT_EQ(notice.Label1.Caption(), "网络已断开,请退出大厅重新登陆游戏");
    EXPECT_TRUE(notice.form.Visible());
    EXPECT_TRUE(notice.form.Topmost());
    EXPECT_EQ(main.form.GetWindowState(), ui::WindowState::Minimized);
    const int connects = platform.peer.Connects();
    RunFor(30000);
    EXPECT_EQ(platform.peer.Connects(), connects);
    EXPECT_FALSE(ended);
}

TEST_F(HallFixture, ReconnectSucceedsWithCommand28AndTheServersAnswer)
{
    // The token is set directly. Stopping the keep-alive and clearing writes leaves the reconnect
    // packet as the only write to check.
    state.HandInProgress = true;
    session.SessionToken = 0x0A0B;
    platform.peer.CloseFromPeer();
    Ticks(2);
    session.TimerKeepAlive().SetEnabled(false);
    platform.peer.ClearWrites();
    RunFor(3001); // first attempt; the pump's connect task writes the stored packet
    Ticks(4);
    ASSERT_EQ(SentCommands(), std::vector<int>{28});
    EXPECT_EQ(Sent()[0].Token(), 0x0A0B);
    // The key is read from offset 32 with length 228, where BuildLoginPacket puts it.
    EXPECT_EQ(Sent()[0].ReadText(32, 228), "K3Y");
    Packet answer(Command::ReconnectAnswer);
    answer.SetByte(wire::offset::kChoice, 1);
    // A reconnect answer with choice byte 1 makes the session active again.
    Receive(answer);
    Ticks(2);
    EXPECT_TRUE(state.SessionActive);
    session.TimerKeepAlive().SetEnabled(false);
    RunFor(3000); // the driver's next tick finds the link up and stops
    // Two connects in all, the fixture's and the one successful attempt; the next driver tick made
    // none.
    EXPECT_EQ(platform.peer.Connects(), 2);

    // A later hall request to connect sends the same stored packet.
    platform.peer.ClearWrites();
    state.HandInProgress = false;
    FromHall(hall::kLeaveUnlessBusy);
    platform.peer.ClearWrites();
    // After a reconnect, connect-again writes command 28 again rather than the original 18.
    FromHall(hall::kConnectAgain);
    Ticks(4);
    ASSERT_EQ(SentCommands(), std::vector<int>{28});
}

TEST_F(HallFixture, ReconnectDriverStopsWhenTheHandIsOver)
{
    state.HandInProgress = true;
    platform.peer.SetConnectAnswer(test::ScriptedPeer::ConnectAnswer::Refuse);
    platform.peer.CloseFromPeer();
    Ticks(2);
    const int connects = platform.peer.Connects();
    // Clearing the hand flag after the loss stops the driver: ten seconds pass with no attempt and
    // no notice.
    state.HandInProgress = false;
    RunFor(10000);
    EXPECT_EQ(platform.peer.Connects(), connects);
    EXPECT_FALSE(notice.form.Visible());
}

TEST_F(HallFixture, ExitDialogShowsTheWarningOnlyForAPlayerInAHand)
{
    const struct {
        bool inHand;
        bool spectator;
        bool warning;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto& c : cases) {
        state.HandInProgress = c.inHand;
        state.SpectatorMode = c.spectator;
        session.ToggleExitDialog();
        EXPECT_TRUE(exitDialog.form.Visible());
        EXPECT_EQ(exitDialog.Label2.Visible(), c.warning);
        session.ToggleExitDialog();
        EXPECT_FALSE(exitDialog.form.Visible());
    }
}

TEST_F(HallFixture, LeavingThroughTheExitDialog)
{
    state.HandInProgress = true;
    main.form.CloseRequested(); // the window's close button opens the dialog
    ASSERT_TRUE(exitDialog.form.Visible());
    // A press and release 5 pixels inside the leave button's top-left corner make up a click on
    // it.
    const int x = exitDialog.cmdLeave.Left() + 5;
    const int y = exitDialog.cmdLeave.Top() + 5;
    Guard([&] {
        exitDialog.form.MouseDown(ui::MouseButton::Left, x, y);
        exitDialog.form.MouseUp(ui::MouseButton::Left, x, y);
    });
    // With a hall present, leaving sends command 16, closes the socket, minimizes the main window,
    // sends the hall a restore command last and keeps the process running.
    EXPECT_EQ(SentCommands(), std::vector<int>{16});
    EXPECT_FALSE(platform.peer.IsConnected());
    EXPECT_EQ(main.form.GetWindowState(), ui::WindowState::Minimized);
    EXPECT_EQ(platform.hall.Received().back().param, platform::kSysCommandRestore);
    EXPECT_FALSE(exitDialog.form.Visible());
    EXPECT_FALSE(ended);

    // Without a hall the same leave ends the process.
    SessionHarness h;
    h.Connect();
    h.platform.hall.SetPresent(false);
    h.Guard([&] { h.session.ExitDialogLeave(); });
    EXPECT_TRUE(h.ended);
}

TEST_F(HallFixture, NoticeDialogButtons)
{
    notice.form.Show();
    // Cancel only hides the notice and keeps the link.
    notice.cmdCancel.onClick({});
    EXPECT_FALSE(notice.form.Visible());
    EXPECT_TRUE(platform.peer.IsConnected());

    notice.form.Show();
    // OK hides the notice, closes the link, minimizes the main window and adds one more
    // ResetTable.
    Guard([&] { notice.cmdOK.onClick({}); });
    EXPECT_FALSE(notice.form.Visible());
    EXPECT_FALSE(platform.peer.IsConnected());
    EXPECT_EQ(main.form.GetWindowState(), ui::WindowState::Minimized);
    EXPECT_EQ(game.Count("ResetTable"), 2); // the login answer's and this one
}

} // namespace
} // namespace qfpy::session::testing
