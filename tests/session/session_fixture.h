/*
 * Provides a session on the virtual platform with its windows, a recording game above it, the
 * platform's scripted peer and hall, and builders for the packets a server sends. RecordingGame
 * implements all five game seams, logging each call's name into `calls`; its drawing calls are
 * forwarded to the client's own TablePictures. SessionHarness builds the platform, the game and a
 * client wired to the game, and exposes references to the client's state, forms and session. Tests
 * drive it with Start, Ticks/RunFor and Receive, then read back Sent, SentCommands and Lines.
 * SessionFixture joins the harness to gtest's Test for TEST_F.
 */
#pragma once

// A session on the virtual platform with its windows, a recording game above it, a scripted
// server and a fake hall, plus builders for the packets a server sends.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/client.h"
#include "forms/main_form.h"
#include "session/hall_codes.h"
#include "session/seams.h"
#include "session/session.h"
#include "state/profile.h"
#include "support/virtual_platform.h"
#include "wire/packet.h"

namespace qfpy::session::testing {

using platform::Bytes;
using state::PlayerProfile;
using state::WriteProfile;
using test::MessageBoxShown;
using test::VirtualPlatform;
using wire::Command;
using wire::Packet;

// The game above the session, recording what it is asked to do. Pictures still go to the
// client's own picture tables, so the windows show what they would.
struct RecordingGame : GameCommands, CountdownActions, TableResets, SessionSounds, TableDrawing {
    std::vector<std::string> calls;
    std::function<void(const wire::DealView&)> onHandStart;
    // Must be set before any picture call, because LoadImageResources and the three forwarders
    // dereference it; SessionHarness sets it in its constructor.
    table::TablePictures* pictures = nullptr;

    void OnHandStart(const wire::DealView& deal) override
    {
        calls.push_back("OnHandStart");
        // An optional hook that lets a test act while the session is dispatching the hand-start
        // packet.
        if (onHandStart)
            onHandStart(deal);
    }
    void OnBottomCards(const wire::DealView&) override { calls.push_back("OnBottomCards"); }
    void OnShownHand(const wire::DealView&) override { calls.push_back("OnShownHand"); }
    void OnBidding(const wire::BiddingView&) override { calls.push_back("OnBidding"); }
    void OnShowHandChoice(const wire::ShowChoiceRequestView&) override { calls.push_back("OnShowHandChoice"); }
    void OnPlay(const wire::PlayView&) override { calls.push_back("OnPlay"); }
    void OnSettlement(const wire::SettlementView&) override { calls.push_back("OnSettlement"); }
    void OnChat(const wire::ChatView&) override { calls.push_back("OnChat"); }

    void CountdownExpired(state::CountdownKind kind) override
    {
        // The kind is logged as its integer value, e.g. "CountdownExpired 2".
        calls.push_back("CountdownExpired " + std::to_string(static_cast<int>(kind)));
    }

    void TableLeft() override { calls.push_back("TableLeft"); }

    void StartSound() override { calls.push_back("StartSound"); }
    void StopSound() override { calls.push_back("StopSound"); }
    void PlayCountdownWarning() override { calls.push_back("PlayCountdownWarning"); }
    void AssignVoices() override { calls.push_back("AssignVoices"); }

    void LoadImageResources(bool smallScreen) override
    {
        calls.push_back("LoadImageResources");
        pictures->Load(smallScreen);
    }
    void PaintWindowFrame() override { calls.push_back("PaintWindowFrame"); }
    void LayoutTablePanels() override { calls.push_back("LayoutTablePanels"); }
    void LayoutTableCards() override { calls.push_back("LayoutTableCards"); }
    void ResetTable() override { calls.push_back("ResetTable"); }
    void ResetHandData() override { calls.push_back("ResetHandData"); }
    void HideSpeechBubbles() override { calls.push_back("HideSpeechBubbles"); }
    // The bar, ready-mark and avatar calls are forwarded without being logged in `calls`, so Count
    // never sees them.
    void ShowBarButton(int button, BarPicture picture) override
    {
        pictures->ShowBarButton(button, static_cast<int>(picture));
    }
    void LoadReadyMark(int position, int mark) override { pictures->LoadReadyMark(position, mark); }
    void ShowAvatar(int position, int portrait) override { pictures->ShowAvatar(position, portrait); }

    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
};

// A launch line of 13 fields with the given replacements (field number -> text).
inline std::string LaunchLine(std::initializer_list<std::pair<int, std::string>> replace = {})
{
    // Defaults for the 13 fields. Replacements use field numbers 1 to 13: {{6, "5"}} sets the
    // sixth field. Every field, the last included, is followed by '$'.
    std::vector<std::string> fields
        = {"player01", "K3Y", "10.0.0.5", "7000", "北京", "0", "127.0.0.1", "1080", "", "", "0", "", ""};
    for (const auto& [i, text] : replace)
        fields[static_cast<std::size_t>(i - 1)] = text;
    std::string line;
    for (const auto& f : fields)
        line += f + "$";
    return line;
}

inline Packet LoginAnswer(std::uint8_t result, std::uint8_t turnSeconds = 20, const std::string& page = "")
{
    Packet p(Command::Login);
    // The login result goes in the choice byte. `page` is written as text at offset 16, 100 bytes
    // wide.
    p.SetByte(wire::offset::kChoice, result);
    p.SetByte(wire::offset::kTurnSeconds, turnSeconds);
    p.WriteText(16, 100, page);
    return p;
}

struct Seat {
    std::uint8_t seatBit = 1;
    std::string account = "player01";
    std::string nickname = "甲";
    double coins = 1000;
    std::string avatar = "m1";
    bool ready = false;
    // When nonzero, this byte is written at kSeat instead of the seat bit, so a test can send a
    // seat byte that differs from the profile's seatId.
    std::uint8_t byte6 = 0; // 0: the seat bit
};

inline Packet SeatPacket(const Seat& seat)
{
    Packet p(Command::SeatAndProfile);
    PlayerProfile profile;
    profile.nickname = seat.nickname;
    profile.avatar = seat.avatar;
    profile.coins = seat.coins;
    profile.account = seat.account;
    profile.title = "新手";
    profile.level = "一级";
    profile.seatId = seat.seatBit;
    WriteProfile(p, profile);
    // 0 falls back to the seat bit: Seat{.seatBit = 2} writes 2, and Seat{.seatBit = 2, .byte6 =
    // 4} writes 4.
    p.SetByte(wire::offset::kSeat, seat.byte6 ? seat.byte6 : seat.seatBit);
    p.SetByte(wire::profile::kReady, seat.ready ? 1 : 0);
    return p;
}

inline Packet AccountPacket(Command command, const std::string& account, std::uint8_t byte15 = 0)
{
    Packet p(command);
    p.WriteText(16, 16, account);
    p.SetByte(wire::offset::kChoice, byte15);
    return p;
}

// A client on the virtual platform whose game is the recording one.
struct SessionHarness {
    // Runs after all members are built, in declaration order: platform, game, then client. Only
    // now does `client.pictures` exist to point at.
    SessionHarness() { game.pictures = &client.pictures; }

    VirtualPlatform platform;
    RecordingGame game;
    // The same recording object serves all five seams, so one `calls` list shows their
    // interleaving.
    client::Client client{platform, {&game, &game, &game, &game, &game}};
    state::TableState& state = client.state;
    forms::MainForm& main = client.main;
    forms::ScoreForm& score = client.score;
    forms::HeroForm& hero = client.hero;
    forms::NoticeDialog& notice = client.notice;
    forms::ExitDialog& exitDialog = client.exitDialog;
    Session& session = client.session;
    // Holds the exit code if a guarded step ended the process; it stays empty otherwise.
    std::optional<int> ended;

    // Runs `step`, noting a process end instead of letting it escape.
    void Guard(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const platform::ProcessEnded& e) {
            ended = e.exitCode;
        }
    }
    void Start(const std::string& line = LaunchLine())
    {
        Guard([&] { session.Startup(line); });
    }
    void RunFor(int ms)
    {
        Guard([&] { platform.Advance(ms); });
    }
    // One tick is timing::kPumpIntervalMs, so Ticks(4) advances the virtual clock by four pump
    // intervals.
    void Ticks(int n) { RunFor(n * timing::kPumpIntervalMs); }

    // Started, connected, the login written (four ticks), optionally the login accepted.
    void Connect(bool accepted = true)
    {
        Start();
        Ticks(4);
        // ASSERT here returns only from Connect; the test continues and later fails on the missing
        // link.
        ASSERT_TRUE(platform.peer.IsConnected());
        if (accepted) {
            Receive(LoginAnswer(1));
            Ticks(2);
        }
    }

    void Receive(const Packet& packet) { platform.peer.Send(Bytes(packet.Bytes().begin(), packet.Bytes().end())); }

    // Every whole packet the client wrote, in order.
    std::vector<Packet> Sent() const
    {
        std::vector<Packet> packets;
        const Bytes all = platform.peer.WrittenBytes();
        // A trailing partial packet is left out: 2.5 packets' worth of bytes yields two packets.
        for (std::size_t at = 0; at + wire::kPacketSize <= all.size(); at += wire::kPacketSize)
            packets.push_back(Packet::FromBytes(std::span<const std::uint8_t>(&all[at], wire::kPacketSize)));
        return packets;
    }
    std::vector<int> SentCommands() const
    {
        std::vector<int> commands;
        for (const auto& p : Sent())
            commands.push_back(p.CommandByte());
        return commands;
    }
    // `list` picks one of the main form's Sysmsg lists, e.g. 0 for the first.
    std::vector<std::string> Lines(int list) const { return main.Sysmsg[static_cast<std::size_t>(list)]->Items(); }
};

struct SessionFixture : ::testing::Test, SessionHarness { };

} // namespace qfpy::session::testing
