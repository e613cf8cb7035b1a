// The dispatcher: the session commands, the routing of game commands, and malformed packets.
#include <gtest/gtest.h>

#include "base/error.h"
#include "session_fixture.h"

namespace qfpy::session::testing {
namespace {

// Connected and logged in; the local player sits at seat bit 2, the others at 4, 8 and 1.
struct TableFixture : SessionFixture {
    // The listed GIF resources, each with a one-byte body, are registered before Connect so that
    // the portrait and ready-mark pictures set while seating can be found.
    void SetUp() override
    {
        for (int id : {240, 241, 251, 252, 280, 281, 282, 154})
            platform.resources.Add("GIF", id, {1});
        Connect();
    }
    // Each packet gets two ticks before the test looks at the table; the duplicate-account test
    // adds a third tick for its message box.
    void Deliver(const Packet& p)
    {
        Receive(p);
        Ticks(2);
    }
    // Seats bits 2, 4, 8 and 1 in that order, so the local account comes first and the fourth
    // packet fills the table; `ready` is passed to all four.
    void SeatEveryone(bool ready = false)
    {
        Deliver(SeatPacket({.seatBit = 2, .account = "player01", .nickname = "我", .ready = ready}));
        Deliver(SeatPacket({.seatBit = 4, .account = "east", .nickname = "东", .ready = ready}));
        Deliver(SeatPacket({.seatBit = 8, .account = "north", .nickname = "北", .ready = ready}));
        Deliver(SeatPacket({.seatBit = 1, .account = "west", .nickname = "西", .ready = ready}));
    }
};

// Each case runs in its own harness, so a case that ends the session cannot leak into the next.
// Only result 1 is accepted; both 0 and 2 end.
TEST_F(SessionFixture, LoginAnswers)
{
    const struct {
        const char* name;
        std::uint8_t result;
        bool ends;
        std::string line;
        std::uint32_t code;
    } cases[] = {
        {"accepted", 1, false, "连接服务器成功！", hall::kConnected},
        {"start failed", 2, true, "启动游戏失败，请重新在大厅就座后进入游戏！", hall::kConnecting},
        {"refused", 0, true, "验证错误，请重新在大厅就座后进入游戏！", hall::kConnecting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        h.Connect(false);
        // Clearing first makes PostedCodes()[0] the code posted for this answer rather than one
        // left from connecting.
        h.platform.hall.ClearReceived();
        // The ad address is sent only with an accepted answer. The 25 comes back as
        // PlayCountdownLength in the accepted branch.
        h.Receive(LoginAnswer(c.result, 25, c.result == 1 ? "http://ads.example/a.html" : ""));
        h.Ticks(2);
        EXPECT_EQ(h.ended.has_value(), c.ends);
        EXPECT_EQ(h.Lines(0), (std::vector<std::string>{c.line}));
        ASSERT_FALSE(h.platform.hall.PostedCodes().empty());
        EXPECT_EQ(h.platform.hall.PostedCodes()[0], c.code);
        // On every path the login wait is over and the keep-alive timer stays enabled, even when
        // the session ends.
        EXPECT_FALSE(h.state.AwaitingLogin);
        EXPECT_TRUE(h.session.TimerKeepAlive().Enabled());
        if (c.ends) {
            // An ending answer leaves the hall restored as the last message it received.
            EXPECT_EQ(h.platform.hall.Received().back().param, platform::kSysCommandRestore);
        } else {
            EXPECT_TRUE(h.state.SessionActive);
            EXPECT_EQ(h.state.clock.PlayCountdownLength, 25);
            EXPECT_EQ(h.Lines(1), (std::vector<std::string>{"欢迎进入qfpy.local"}));
            EXPECT_EQ(h.platform.web.Navigations(), (std::vector<std::string>{"http://ads.example/a.html"}));
            EXPECT_TRUE(h.main.WebBrowser1.Visible());
        }
    }
}

TEST_F(TableFixture, SeatsAndProfilesFillTheTable)
{
    // With 19999 coins the captions read "19999金币", "一级" and a "[新手]" prefix. Avatar "m1" gives
    // picture 240 on both the main and score forms.
    Deliver(SeatPacket({.seatBit = 2, .account = "player01", .nickname = "我", .coins = 19999, .avatar = "m1"}));
    EXPECT_EQ(state.PlayerRecords[0].seat, 2);
    EXPECT_EQ(main.Nid[0]->Caption(), "[新手] 我");
    EXPECT_EQ(main.Cash[0]->Caption(), "19999金币");
    EXPECT_EQ(main.Level[0]->Caption(), "一级");
    EXPECT_EQ(main.Tou[0]->GetPicture().ResourceId(), 240);
    EXPECT_EQ(score.Tou[0]->GetPicture().ResourceId(), 240);
    EXPECT_EQ(hero.ID[0]->Caption(), "我");
    EXPECT_EQ(main.OK[0]->GetPicture().ResourceId(), 280);
    // The ready mark has its picture but stays hidden because this seat packet is not ready.
    EXPECT_FALSE(main.OK[0]->Visible());
    EXPECT_FALSE(main.AnNiuPressed[forms::kBarStart]);

    // Later packets never move the local seat; positions follow the seat order.
    Deliver(SeatPacket({.seatBit = 4, .account = "east", .coins = 20000, .avatar = "w3", .ready = true, .byte6 = 4}));
    // The packet for seat 4 carries byte6 = 4, yet record 0 still holds seat 2: the local seat is
    // fixed by the first packet.
    EXPECT_EQ(state.PlayerRecords[0].seat, 2);
    EXPECT_EQ(state.PlayerRecords[1].name, "east");
    EXPECT_EQ(state.PlayerRecords[1].seat, 4);
    // Avatar "w3" maps to picture 252. Ready marks follow the position: 280 + 0, 281 + 1, 282 + 2.
    EXPECT_EQ(main.Tou[1]->GetPicture().ResourceId(), 252);
    EXPECT_EQ(main.OK[1]->GetPicture().ResourceId(), 281);
    EXPECT_TRUE(main.OK[1]->Visible());

    Deliver(SeatPacket({.seatBit = 8, .account = "north", .coins = 60000, .avatar = "x"}));
    EXPECT_EQ(main.OK[2]->GetPicture().ResourceId(), 282);
    EXPECT_TRUE(main.Tou[2]->GetPicture().IsNone()); // one character: no portrait

    // After three profiles, voices have been assigned exactly once, and the start line has not yet
    // appeared.
    EXPECT_EQ(game.Count("AssignVoices"), 1); // at the third profile
    EXPECT_TRUE(Lines(0).empty() || Lines(0).back() != "游戏将在15秒内开始");
    Deliver(SeatPacket({.seatBit = 1, .account = "west"}));
    // The fourth seat does several things together: it shows the 15-second start line, sets
    // TableCleared and posts a minimize to the hall.
    EXPECT_EQ(state.SeatedCount, 4);
    EXPECT_EQ(Lines(0), (std::vector<std::string>{"游戏将在15秒内开始"}));
    EXPECT_TRUE(state.TableCleared);
    EXPECT_EQ(platform.hall.Received().back().param, platform::kSysCommandMinimize);
}

TEST_F(TableFixture, ADuplicateAccountIsRefusedAndChangesNothing)
{
    Deliver(SeatPacket({.seatBit = 2, .account = "player01"}));
    Deliver(SeatPacket({.seatBit = 4, .account = "east", .nickname = "东"}));
    // Account "east" already sits at seat 4, so this packet for seat 8 is refused. The count stays
    // at 2 and position 2 stays blank.
    Deliver(SeatPacket({.seatBit = 8, .account = "east", .nickname = "冒充"}));
    // The box opens once the tick that read the packet is over.
    Ticks(1);
    ASSERT_EQ(platform.MessageBoxes().size(), 1u);
    EXPECT_EQ(platform.MessageBoxes()[0].text, "出现相同的seatid");
    EXPECT_EQ(state.SeatedCount, 2);
    EXPECT_TRUE(main.Nid[2]->Caption().empty());
}

TEST_F(TableFixture, ReadyMarksClearTheTableWhenTheOthersAreAllReady)
{
    SeatEveryone();
    // SeatEveryone already cleared the table at four seats. Clearing the calls and the flag here
    // makes the later checks count only what the ready packets cause.
    game.calls.clear();
    state.TableCleared = false;
    Deliver(AccountPacket(Command::Ready, "east", 1));
    // A ready value of 0 shows no mark and does not count toward the reset.
    Deliver(AccountPacket(Command::Ready, "north", 0)); // not ready: no mark
    Deliver(AccountPacket(Command::Ready, "north", 1));
    EXPECT_TRUE(main.OK[1]->Visible());
    EXPECT_TRUE(main.OK[2]->Visible());
    // Two of the three others are ready, so nothing is reset yet.
    EXPECT_EQ(game.Count("ResetTable"), 0);
    // West completes the three others; the local player's own ready is not needed. One ResetTable
    // and one ResetHandData follow.
    Deliver(AccountPacket(Command::Ready, "west", 1));
    EXPECT_EQ(game.Count("ResetTable"), 1);
    EXPECT_EQ(game.Count("ResetHandData"), 1);
    EXPECT_TRUE(state.TableCleared);
}

TEST_F(TableFixture, APlayerLeavingBetweenHands)
{
    SeatEveryone();
    // The ready countdown is running so that the departure can be seen to stop it.
    state.clock.SetOn(state::CountdownKind::Ready, true);
    // The leave line carries this clock. The test checks only the prefix "9:5:", which shows the
    // first two fields without padding.
    platform.startTime = {9, 5, 7};
    Deliver(AccountPacket(Command::PlayerLeft, "north"));
    EXPECT_EQ(state.SeatedCount, 3);
    EXPECT_FALSE(state.clock.On(state::CountdownKind::Ready));
    EXPECT_TRUE(main.Nid[2]->Caption().empty());
    EXPECT_TRUE(state.PlayerRecords[2].name.empty());
    // The departed position loses its record name, caption and whole profile; it becomes a default
    // PlayerProfile.
    EXPECT_EQ(state.Profiles[2], PlayerProfile{});
    ASSERT_EQ(Lines(0).size(), 1u);
    EXPECT_EQ(Lines(0)[0].rfind("北退出了游戏 9:5:", 0), 0u) << Lines(0)[0];
    EXPECT_FALSE(ended);

    // Another player leaving keeps the process alive; only the local account leaving ends it.
    Deliver(AccountPacket(Command::PlayerLeft, "player01"));
    EXPECT_TRUE(ended);
}

TEST_F(TableFixture, SomeoneLeavingDuringAHandEndsTheTable)
{
    SeatEveryone();
    state.HandInProgress = true;
    Packet gone(Command::ContinueOrLeave);
    // The seat byte holds the seats still present: 0x0F & ~8 = 0x07, so only seat 8 is gone.
    gone.SetByte(wire::offset::kSeat, 0x0F & ~8); // seat 8 is gone
    gone.SetByte(wire::offset::kChoice, 1);
    // The departing name is written at offset 16 with a 45-byte field and appears in the notice
    // caption.
    gone.WriteText(16, 45, "北");
    Deliver(gone);
    EXPECT_FALSE(state.HandInProgress);
    // During a hand, one departure closes the whole table session. The count drops to 0, the link
    // closes and one 2000 ms frozen wait runs, but the process keeps running.
    EXPECT_EQ(state.SeatedCount, 0); // the table session closes
    EXPECT_EQ(notice.Label1.Caption(), "北退出了游戏！游戏结束！");
    EXPECT_TRUE(notice.form.Visible());
    EXPECT_TRUE(notice.form.Topmost());
    EXPECT_FALSE(platform.peer.IsConnected());
    ASSERT_EQ(platform.FrozenWaits().size(), 1u);
    EXPECT_EQ(platform.FrozenWaits()[0].second, 2000);
    EXPECT_FALSE(ended);
}

TEST_F(TableFixture, TheLocalPlayerGoneDuringAHandEndsTheProcess)
{
    SeatEveryone();
    Packet gone(Command::ContinueOrLeave);
    // 0x0F & ~2 = 0x0D: the local seat is missing, so the process ends and the sound is stopped
    // once.
    gone.SetByte(wire::offset::kSeat, 0x0F & ~2);
    gone.SetByte(wire::offset::kChoice, 1);
    Deliver(gone);
    EXPECT_TRUE(ended);
    EXPECT_EQ(game.Count("StopSound"), 1);
}

TEST_F(TableFixture, PlayersOutOfCoins)
{
    const struct {
        const char* name;
        std::uint8_t gone; // seat bits
        std::string line;
        std::string notice;
    } cases[] = {
        {"only the local player", 2, "玩家，我金币不够，退出游戏！", "您的金币不够，退出游戏！游戏结束！"},
        {"the local player and two others", 2 | 4 | 1, "玩家西，东，我金币不够，退出游戏！",
            "西，东以及您的金币不够，退出游戏！游戏结束！"},
        {"another player", 8, "玩家北金币不够，退出游戏！", "北的金币不够，退出游戏！游戏结束！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        h.Connect();
        auto deliver = [&h](const Packet& p) {
            h.Receive(p);
            h.Ticks(2);
        };
        deliver(SeatPacket({.seatBit = 2, .account = "player01", .nickname = "我"}));
        deliver(SeatPacket({.seatBit = 4, .account = "east", .nickname = "东"}));
        deliver(SeatPacket({.seatBit = 8, .account = "north", .nickname = "北"}));
        deliver(SeatPacket({.seatBit = 1, .account = "west", .nickname = "西"}));
        // The table session clears the ticker right after the line is added: watch it.
        struct LineWatcher : ui::Observer {
            ui::ListBox* list = nullptr;
            std::vector<std::string> lines;
            void FormChanged(ui::Form&) override { }
            void ControlAdded(ui::Control&) override { }
            // Records the newest Sysmsg[0] item on every change. The session clears that list
            // right after adding the line, so reading it afterwards would find nothing.
            void ControlChanged(ui::Control& c) override
            {
                if (&c == list && !list->Items().empty())
                    lines.push_back(list->Items().back());
            }
            void StackingChanged(ui::Form&, ui::Control*) override { }
            void FocusChanged(ui::Form&) override { }
        } watcher;
        watcher.list = h.main.Sysmsg[0];
        h.main.form.SetObserver(&watcher);
        Packet broke(Command::ContinueOrLeave);
        // The byte again holds the seats that remain. For gone = 2|4|1 = 7 it is 0x08, so only
        // north is left. Choice 3 marks the departures as out of coins.
        broke.SetByte(wire::offset::kSeat, static_cast<std::uint8_t>(0x0F & ~c.gone));
        broke.SetByte(wire::offset::kChoice, 3);
        h.Receive(broke);
        h.Ticks(2);
        h.main.form.SetObserver(nullptr);
        // The line names the local player as "我" and the notice as "您", listed after the others.
        // Two frozen waits are expected, and the process stays.
        EXPECT_EQ(watcher.lines, std::vector<std::string>{c.line});
        EXPECT_EQ(h.notice.Label1.Caption(), c.notice);
        EXPECT_TRUE(h.notice.form.Visible());
        EXPECT_EQ(h.platform.FrozenWaits().size(), 2u);
        EXPECT_FALSE(h.platform.peer.IsConnected());
        EXPECT_FALSE(h.ended);
    }
}

// Seat byte 1 would mean three seats gone if it were read. Reasons 0 and 2 are ignored, so the
// hand, the four seats and the link all stay as they were.
TEST_F(TableFixture, Command16WithReasonZeroOrTwoChangesNothing)
{
    SeatEveryone();
    state.HandInProgress = true;
    for (std::uint8_t reason : {0, 2}) {
        Packet p(Command::ContinueOrLeave);
        p.SetByte(wire::offset::kSeat, 1);
        p.SetByte(wire::offset::kChoice, reason);
        Deliver(p);
    }
    EXPECT_TRUE(state.HandInProgress);
    EXPECT_EQ(state.SeatedCount, 4);
    EXPECT_TRUE(platform.peer.IsConnected());
}

TEST_F(TableFixture, AServerNoticeClosesTheTable)
{
    SeatEveryone();
    Packet note(Command::TableNotice);
    // The notice text goes at offset 16 in a 200-byte field and becomes the notice caption word
    // for word.
    note.WriteText(16, 200, "服务器维护，本桌结束");
    Deliver(note);
    EXPECT_TRUE(hero.form.Visible());
    EXPECT_EQ(notice.Label1.Caption(), "服务器维护，本桌结束");
    EXPECT_TRUE(notice.form.Visible());
    EXPECT_EQ(platform.FrozenWaits().size(), 2u); // the notice's own and the table session's
    EXPECT_FALSE(platform.peer.IsConnected());
}

TEST_F(TableFixture, ReconnectAnswerKeepsTheTokenAndRefusalEnds)
{
    Packet token(Command::Chat);
    // The token of an ordinary chat packet is adopted as the session token.
    token.SetToken(0x4242);
    Deliver(token);
    EXPECT_EQ(session.SessionToken, 0x4242);
    Packet ok(Command::ReconnectAnswer);
    ok.SetByte(wire::offset::kChoice, 1);
    // The accepted reconnect answer carries 0x9999, yet the token stays 0x4242: only the chat
    // packet's token was kept.
    ok.SetToken(0x9999);
    Deliver(ok);
    EXPECT_EQ(session.SessionToken, 0x4242);
    EXPECT_TRUE(state.Reconnected);
    EXPECT_EQ(Lines(0), (std::vector<std::string>{"正在重连服务器，请等待...！"}));

    // With no choice byte set, this answer takes the refusal path: a message box, then the end of
    // the process.
    Packet refused(Command::ReconnectAnswer);
    Deliver(refused);
    ASSERT_TRUE(ended);
    EXPECT_EQ(platform.MessageBoxes().back().text, "重连服务器失败，退出后请重新入座！");
}

// A game packet of `command` whose seat bytes (6, 11, 13) hold `seat`, with byte 8 `sub`.
Packet GamePacket(Command command, std::uint8_t seat, std::uint8_t sub = 0)
{
    // All three seat fields get the same value, so whichever one a handler reads names the same
    // seat.
    Packet p(command);
    p.SetByte(wire::offset::kSeat, seat);
    p.SetByte(wire::offset::kAddressee, seat);
    p.SetByte(wire::offset::kValue13, seat);
    p.SetByte(wire::offset::kSubCode, sub);
    return p;
}

TEST_F(TableFixture, GameCommandsReachTheirHandlers)
{
    game.calls.clear();
    // The routes are delivered in order, and the exact equality at the end checks both the order
    // and that nothing else was called. Subcodes 25, 8 and 33 pick the three deal handlers.
    const std::pair<Packet, const char*> routes[] = {
        // A new deal's seat byte is not read.
        {GamePacket(Command::Deal, 0, 25), "OnHandStart"},
        {GamePacket(Command::Deal, 4, 8), "OnBottomCards"},
        {GamePacket(Command::Deal, 8, 33), "OnShownHand"},
        // Only the low four bits name the seat.
        {GamePacket(Command::Bidding, 0x21, 1), "OnBidding"},
        {GamePacket(Command::ShowHand, 2), "OnShowHandChoice"},
        {GamePacket(Command::Play, 1), "OnPlay"},
        {GamePacket(Command::Settlement, 8), "OnSettlement"},
        {Packet(Command::Chat), "OnChat"},
    };
    std::vector<std::string> want;
    // Builds the expected call list in the same order the packets are delivered.
    for (const auto& [packet, handler] : routes) {
        Deliver(packet);
        want.push_back(handler);
    }
    // The first bidding step names nobody as the previous bidder.
    Packet first = GamePacket(Command::Bidding, 4, 1);
    // A previous-bidder byte of 0 is accepted only as "nobody"; the failure cases show 9 is
    // refused.
    first.SetByte(wire::offset::kValue13, 0);
    Deliver(first);
    want.push_back("OnBidding");
    // An unknown command 77 adds no call and does not end the session.
    Deliver(Packet(static_cast<Command>(77))); // unknown: nothing
    EXPECT_EQ(game.calls, want);
    EXPECT_FALSE(ended);
}

// One policy for every game command: a seat byte that names no single seat where the command
// needs one is a broken packet, and the table goes back to the hall; the game never sees it.
TEST_F(TableFixture, GameCommandsNamingNoSingleSeatTakeTheFailurePath)
{
    // The bad seat values are 0, 0xF0 (no bit in the low four), 3, 6, 12 and 15 (several bits),
    // plus addressee 5 = 4|1 and previous bidder 9 = 8|1.
    const struct {
        const char* name;
        Packet packet;
    } cases[] = {
        {"bottom cards of nobody", GamePacket(Command::Deal, 0, 8)},
        {"a shown hand of two seats", GamePacket(Command::Deal, 3, 33)},
        {"a bidding step to nobody", GamePacket(Command::Bidding, 0xF0, 1)},
        {"a bidding end with two landlords", GamePacket(Command::Bidding, 6, 0)},
        {"a show-hand choice of nobody", GamePacket(Command::ShowHand, 0)},
        {"a play by two seats", GamePacket(Command::Play, 12)},
        {"a settlement of every seat", GamePacket(Command::Settlement, 15)},
        {"a play whose next player is two seats",
            [] {
                Packet p = GamePacket(Command::Play, 1);
                p.SetByte(wire::offset::kAddressee, 5);
                return p;
            }()},
        {"a bidding step whose previous bidder is two seats",
            [] {
                Packet p = GamePacket(Command::Bidding, 1, 1);
                p.SetByte(wire::offset::kValue13, 9);
                return p;
            }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        h.Connect();
        // Clearing the calls lets the empty check cover only the bad packet, not anything from
        // connecting.
        h.game.calls.clear();
        h.Receive(c.packet);
        h.Ticks(2);
        EXPECT_TRUE(h.ended);
        // The failure path ends the process and leaves a restore as the hall's last message.
        EXPECT_EQ(h.platform.hall.Received().back().param, platform::kSysCommandRestore);
        EXPECT_TRUE(h.game.calls.empty());
    }
}

TEST_F(TableFixture, MalformedPacketsTakeTheFailurePath)
{
    const struct {
        const char* name;
        std::function<Packet()> packet;
        std::function<void()> arrange;
    } cases[] = {
        {"a seat byte without a bit", [] { return SeatPacket({.seatBit = 0, .account = "x"}); }, [] {}},
        {"a seat byte with two bits", [] { return SeatPacket({.seatBit = 3, .account = "x"}); }, [] {}},
        {"a game handler that finds a count out of range",
            [] {
                Packet p(Command::Deal);
                // A Deal with 99 in byte 8, the subcode byte.
                p.SetByte(8, 99);
                return p;
            },
            [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        h.Connect();
        // onHandStart is replaced with one that throws Error. A handler failure must then end the
        // table and restore the hall, just as a bad seat byte does.
        h.game.onHandStart = [](const wire::DealView&) { throw Error("card count 99"); };
        h.Receive(c.packet());
        h.Ticks(2);
        EXPECT_TRUE(h.ended);
        EXPECT_EQ(h.platform.hall.Received().back().param, platform::kSysCommandRestore);
    }
}

} // namespace
} // namespace qfpy::session::testing
