// The virtual clock must behave like the real event loop in the ways the system leans on:
// waits that let other handlers run, timers that never re-enter themselves, a fixed order for
// simultaneous events, and network bytes in exactly the chunks a test sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/virtual_platform.h"

namespace qfpy::test {
namespace {

using platform::LinkState;

TEST(VirtualPlatform, WaitProcessingEventsRunsOtherTimersInsideIt)
{
    VirtualPlatform p;
    std::vector<std::string> log;
    auto slow = p.CreateTimer();
    auto fast = p.CreateTimer();
    slow->SetInterval(100);
    fast->SetInterval(30);
    slow->SetTickHandler([&] {
        slow->SetEnabled(false);
        log.push_back("slow begins at " + std::to_string(p.NowMs()));
        p.WaitMs(100);
        log.push_back("slow ends at " + std::to_string(p.NowMs()));
    });
    fast->SetTickHandler([&] { log.push_back("fast at " + std::to_string(p.NowMs())); });
    slow->SetEnabled(true);
    fast->SetEnabled(true);

    p.Advance(200);

    EXPECT_EQ(log,
        (std::vector<std::string>{"fast at 30", "fast at 60", "fast at 90", "slow begins at 100", "fast at 120",
            "fast at 150", "fast at 180", "slow ends at 200"}));
}

TEST(VirtualPlatform, FrozenWaitLetsNothingRun)
{
    VirtualPlatform p;
    int ticks = 0;
    auto other = p.CreateTimer();
    other->SetInterval(10);
    other->SetTickHandler([&] { ++ticks; });
    other->SetEnabled(true);

    p.FrozenWaitMs(2000);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(p.NowMs(), 2000);
    // Once events are processed again the overdue timer fires once, not two hundred times.
    p.RunPending();
    EXPECT_EQ(ticks, 1);
}

TEST(VirtualPlatform, TimerIsNotReenteredByItsOwnTicks)
{
    VirtualPlatform p;
    auto timer = p.CreateTimer();
    timer->SetInterval(50);
    int depth = 0;
    int maxDepth = 0;
    int ticks = 0;
    timer->SetTickHandler([&] {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        if (ticks == 1)
            p.WaitMs(500); // ten of its own intervals pass inside the handler
        --depth;
    });
    timer->SetEnabled(true);

    p.Advance(600);
    EXPECT_EQ(maxDepth, 1);
    // First tick at 50 waits until 550, the overdue tick runs at once, the next one at 600.
    EXPECT_EQ(ticks, 3);
}

TEST(VirtualPlatform, TimerDisabledInItsOwnTickStaysQuiet)
{
    VirtualPlatform p;
    auto timer = p.CreateTimer();
    timer->SetInterval(50);
    int ticks = 0;
    timer->SetTickHandler([&] {
        ++ticks;
        timer->SetEnabled(false);
        p.WaitMs(200);
    });
    timer->SetEnabled(true);
    p.Advance(1000);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer->Enabled());

    // Re-enabled it starts a fresh interval.
    timer->SetEnabled(true);
    p.Advance(49);
    EXPECT_EQ(ticks, 1);
    p.Advance(1);
    EXPECT_EQ(ticks, 2);
}

TEST(VirtualPlatform, SimultaneousEventsRunInSchedulingOrder)
{
    VirtualPlatform p;
    std::string order;
    auto a = p.CreateTimer();
    auto b = p.CreateTimer();
    auto c = p.CreateTimer();
    for (auto* t : {a.get(), b.get(), c.get()})
        t->SetInterval(100);
    a->SetTickHandler([&] { order += 'a'; });
    b->SetTickHandler([&] { order += 'b'; });
    c->SetTickHandler([&] { order += 'c'; });
    // Enabled in the order c, a, b: that order holds on every tick.
    c->SetEnabled(true);
    a->SetEnabled(true);
    b->SetEnabled(true);
    p.Schedule(100, [&] { order += '!'; });

    p.Advance(300);
    EXPECT_EQ(order, "cab!cabcab");
}

TEST(VirtualPlatform, DestroyingATimerInItsOwnTickIsSafe)
{
    VirtualPlatform p;
    auto timer = p.CreateTimer();
    timer->SetInterval(10);
    int ticks = 0;
    timer->SetTickHandler([&] {
        ++ticks;
        timer.reset();
    });
    timer->SetEnabled(true);
    p.Advance(100);
    EXPECT_EQ(ticks, 1);
}

TEST(ScriptedPeer, BytesArriveInTheChunksTheTestSent)
{
    VirtualPlatform p;
    std::vector<std::pair<std::int64_t, Bytes>> arrivals;
    p.peer.SetHandlers({.onData = [&](std::span<const std::uint8_t> bytes) {
        arrivals.emplace_back(p.NowMs(), Bytes(bytes.begin(), bytes.end()));
    }});
    p.peer.Connect("127.0.0.1", 7000);
    EXPECT_EQ(p.peer.State(), LinkState::Connecting);
    p.RunPending();
    ASSERT_EQ(p.peer.State(), LinkState::Connected);

    p.peer.Send({1, 2, 3});
    p.peer.Send({4});
    p.peer.Send({5, 6}, 30);
    p.Advance(50);

    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_EQ(arrivals[0], (std::pair<std::int64_t, Bytes>{0, {1, 2, 3}}));
    EXPECT_EQ(arrivals[1], (std::pair<std::int64_t, Bytes>{0, {4}}));
    EXPECT_EQ(arrivals[2], (std::pair<std::int64_t, Bytes>{30, {5, 6}}));
}

TEST(ScriptedPeer, ConnectAnswersAndClosing)
{
    VirtualPlatform p;
    std::vector<LinkState> states;
    int closedByPeer = 0;
    p.peer.SetHandlers(
        {.onClosedByPeer = [&] { ++closedByPeer; }, .onStateChanged = [&](LinkState s) { states.push_back(s); }});

    p.peer.SetConnectAnswer(ScriptedPeer::ConnectAnswer::Refuse, 5);
    p.peer.Connect("h", 1);
    EXPECT_FALSE(p.peer.Write(Bytes{1}));
    p.Advance(5);
    EXPECT_EQ(p.peer.State(), LinkState::Failed);

    p.peer.SetConnectAnswer(ScriptedPeer::ConnectAnswer::Silence);
    p.peer.Connect("h", 1);
    p.Advance(14999);
    EXPECT_EQ(p.peer.State(), LinkState::Connecting);
    p.Advance(1);
    EXPECT_EQ(p.peer.State(), LinkState::Failed);

    p.peer.SetConnectAnswer(ScriptedPeer::ConnectAnswer::Accept);
    p.peer.Connect("h", 1);
    p.RunPending();
    EXPECT_TRUE(p.peer.Write(Bytes{7, 8}));
    p.peer.CloseFromPeer();
    p.RunPending();
    EXPECT_EQ(closedByPeer, 1);
    EXPECT_EQ(states,
        (std::vector<LinkState>{LinkState::Failed, LinkState::Failed, LinkState::Connected, LinkState::Closed}));
    EXPECT_EQ(p.peer.WrittenBytes(), (Bytes{7, 8}));

    // Bytes sent after the client closed its side are never delivered.
    p.peer.Connect("h", 1);
    p.RunPending();
    int arrivals = 0;
    p.peer.SetHandlers({.onData = [&](std::span<const std::uint8_t>) { ++arrivals; }});
    p.peer.Send({1}, 10);
    p.peer.Close();
    p.Advance(20);
    EXPECT_EQ(arrivals, 0);
}

TEST(FakeHall, RecordsWhatTheTableSendsAndDeliversCodes)
{
    VirtualPlatform p;
    std::vector<std::uint32_t> incoming;
    p.hall.SetIncomingHandler([&](platform::HallMessage m) { incoming.push_back(m.msg); });

    EXPECT_TRUE(p.hall.PostCode(771));
    EXPECT_TRUE(p.hall.SendRestore());
    p.hall.SetPresent(false);
    EXPECT_FALSE(p.hall.PostCode(22));
    EXPECT_FALSE(p.hall.Exists());
    EXPECT_EQ(p.hall.PostedCodes(), (std::vector<std::uint32_t>{771}));
    ASSERT_EQ(p.hall.Received().size(), 2u);
    EXPECT_EQ(p.hall.Received()[1].param, platform::kSysCommandRestore);

    p.hall.SendToTable(1125, 100);
    p.Advance(99);
    EXPECT_TRUE(incoming.empty());
    p.Advance(1);
    EXPECT_EQ(incoming, (std::vector<std::uint32_t>{1125}));
}

TEST(VirtualPlatform, EndProcessFlushesAndStopsTheCaller)
{
    VirtualPlatform p;
    bool after = false;
    try {
        p.EndProcess(3);
        after = true;
    } catch (const platform::ProcessEnded& ended) {
        EXPECT_EQ(ended.exitCode, 3);
    }
    EXPECT_FALSE(after);
    EXPECT_EQ(p.ExitCode(), 3);
    EXPECT_EQ(p.peer.Flushes(), 1);
    EXPECT_EQ(p.hall.Flushes(), 1);
}

TEST(VirtualPlatform, WaitUntilStopsAtTheConditionOrTheLimit)
{
    VirtualPlatform p;
    p.peer.SetConnectAnswer(ScriptedPeer::ConnectAnswer::Accept, 120);
    p.peer.Connect("h", 1);
    EXPECT_TRUE(platform::WaitUntil(
        p, [&] { return p.peer.IsConnected(); }, 1000));
    EXPECT_GE(p.NowMs(), 120);
    EXPECT_LT(p.NowMs(), 140);
    EXPECT_FALSE(platform::WaitUntil(
        p, [] { return false; }, 500));
    EXPECT_GE(p.NowMs(), 620);
}

} // namespace
} // namespace qfpy::test
