/*
 * Builds a complete client on the virtual platform and drives it through startup, pump ticks and
 * incoming packets, with GIF resources registered for the dialog pictures and both table
 * backgrounds. Guard catches a ProcessEnded thrown by any step and stores its exit code in ended,
 * so a test can check that the process ended instead of stopping. Connect needs a harness that has
 * not been started yet: it starts the client, runs four ticks so the login goes out, then feeds a
 * login answer. TakeCalls reads the sound device's record and clears it, so each check sees only
 * the calls made since the previous take.
 */
#pragma once

// A whole client on the virtual platform, wired as the program wires it (its own sound, no
// recording seams), started and optionally logged in, with the pictures the sound settings show.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/client.h"
#include "session/session_fixture.h"
#include "session/timing.h"
#include "support/virtual_platform.h"
#include "table/extra_pictures.h"

namespace qfpy::sound::testing {

using Calls = std::vector<std::string>;

struct ClientHarness {
    ClientHarness()
    {
        // Ids 170 through 177 inclusive give eight pictures, each registered with one byte of
        // content.
        constexpr int kFirstDialogButton = 170;
        constexpr int kLastDialogButton = 177;
        for (int id = kFirstDialogButton; id <= kLastDialogButton; ++id)
            platform.resources.Add("GIF", id, {1});
        for (int id : {table::kTableBackground, table::kTableBackgroundBlue})
            platform.resources.Add("GIF", id, {1});
    }

    // A step that ends the process leaves ended set and lets the test go on with its checks.
    void Guard(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const platform::ProcessEnded& e) {
            ended = e.exitCode;
        }
    }
    void Start()
    {
        Guard([&] { client.Start(session::testing::LaunchLine()); });
    }
    void Ticks(int n)
    {
        // One tick is one pump interval, so Ticks(4) advances the clock by four times
        // kPumpIntervalMs.
        Guard([&] { platform.Advance(n * session::timing::kPumpIntervalMs); });
    }
    void Receive(const wire::Packet& packet)
    {
        platform.peer.Send(platform::Bytes(packet.Bytes().begin(), packet.Bytes().end()));
        // The packet is queued on the peer first, then two ticks run so the client can take it in.
        Ticks(2);
    }
    // Started, connected, logged in.
    void Connect()
    {
        Start();
        // Four ticks, because the login goes out on the fourth.
        Ticks(4);
        ASSERT_TRUE(platform.peer.IsConnected());
        Receive(session::testing::LoginAnswer(1));
        ASSERT_TRUE(client.state.SessionActive);
    }
    Calls TakeCalls()
    {
        Calls calls = platform.sound.Calls();
        platform.sound.ClearCalls();
        return calls;
    }
    int Count(const Calls& calls, const std::string& call) const
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    std::string Music() const { return platform.programFolder + "/../common/music/majiang.wav"; }
    std::string Tick() const { return platform.programFolder + "/../common/music/tishi.wav"; }

    test::VirtualPlatform platform;
    client::Client client{platform};
    // Declared after client, so client is built first and this reference into client.sound is
    // valid from construction on.
    ModSound& channel = client.sound.channel;
    // Empty until a guarded step ends the process; then it holds that step's exit code.
    std::optional<int> ended;
};

struct ClientSound : ::testing::Test, ClientHarness { };

} // namespace qfpy::sound::testing
