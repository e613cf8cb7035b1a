#pragma once

// A whole client on the virtual platform with its own hand flow, logged in and seated at seat
// bit 2 (so that position p is seat bit SeatOf(p)), and the server's packets of a hand.

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/client.h"
#include "rules/card.h"
#include "session/session_fixture.h"
#include "support/virtual_platform.h"
#include "wire/views.h"

namespace qfpy::hand::testing {

using rules::CardCode;
using rules::MakeCard;
using wire::Packet;

inline constexpr std::uint8_t kLocalSeat = 2;
inline constexpr double kSmallScale = 0.78125;
// Time from a packet's arrival to its dispatch and a little more; the deal animates longer.
inline constexpr int kDispatchMs = 150;
inline constexpr int kDealMs = 2000;

// Seat bit of table position p for the local seat bit 2.
inline std::uint8_t SeatOf(int position)
{
    return static_cast<std::uint8_t>(1u << ((position + 1) % 4));
}

// 25 distinct cards: ranks 3..K in hearts (suit 4) and 3..Q in spades (suit 8), ids 1..25.
inline std::vector<CardCode> DealtCards()
{
    std::vector<CardCode> cards;
    int id = 1;
    for (int r = rules::kRankThree; r <= rules::kRankKing; ++r)
        cards.push_back(MakeCard(r, 4, id++));
    for (int r = rules::kRankThree; r <= rules::kRankQueen; ++r)
        cards.push_back(MakeCard(r, 8, id++));
    return cards;
}

// Eight bottom cards: four 2s of clubs (suit 2) and diamonds (suit 1), ids 26..33.
inline std::vector<CardCode> BottomCards()
{
    std::vector<CardCode> cards;
    for (int i = 0; i < 8; ++i)
        cards.push_back(MakeCard(rules::kRankTwo, i < 4 ? 2 : 1, 26 + i));
    return cards;
}

inline Packet DealPacket(std::uint8_t kind, std::uint8_t seat, const std::vector<CardCode>& cards)
{
    return wire::DealBuilder().Seat(seat).Kind(kind).Cards(cards).Build();
}

// Turns go from a seat to the next lower seat index; on every table the next player sits at the
// right, so the position after p is (p + 3) mod 4.
inline int NextInTurn(int position)
{
    return (position + 3) % 4;
}

// The first bidding step of a hand, as the server sends it: nobody has acted yet (byte 13 = 0).
inline Packet FirstBidStep(int firstBidder)
{
    return wire::BiddingBuilder().NextBidder(SeatOf(firstBidder)).StandingBid(0).PreviousBidder(0).Build();
}

inline Packet BidStep(int nextBidder, int standingBid, int previousBidder)
{
    return wire::BiddingBuilder()
        .NextBidder(SeatOf(nextBidder))
        .StandingBid(static_cast<std::uint8_t>(standingBid))
        .PreviousBidder(SeatOf(previousBidder))
        .Build();
}

inline Packet BidEnd(int landlord, int finalBid)
{
    return wire::BiddingBuilder()
        .Over()
        .StandingBid(static_cast<std::uint8_t>(finalBid))
        .PreviousBidder(SeatOf(landlord))
        .Build();
}

inline Packet PlayPacket(int player, int next, wire::TurnKind kind, int type, const std::vector<CardCode>& cards)
{
    return wire::PlayBuilder()
        .Seat(SeatOf(player))
        .NextSeat(SeatOf(next))
        .TurnKind(kind)
        .Cards(static_cast<std::uint8_t>(type), cards)
        .Build();
}

// `count` cards of rank `rank`, ids from 100.
inline std::vector<CardCode> SameRank(int rank, int count)
{
    std::vector<CardCode> cards;
    for (int i = 0; i < count; ++i)
        cards.push_back(MakeCard(rank, 1 << (i % 4), 100 + i));
    return cards;
}

struct HandHarness {
    explicit HandHarness(double scale = 1.0)
    {
        for (int id = 3; id <= 841; ++id)
            platform.resources.Add("GIF", id, {'G', 'I', 'F'});
        for (int id : {930, 931, 950, 951, 952})
            platform.resources.Add("GIF", id, {'G', 'I', 'F'});
        if (scale < 1.0)
            platform.screen = {800, 600};
        Guard([&] { client.Start(session::testing::LaunchLine()); });
        RunFor(4 * 50);
        Deliver(session::testing::LoginAnswer(1));
        session::testing::Seat me;
        me.seatBit = kLocalSeat;
        Deliver(session::testing::SeatPacket(me));
        platform.peer.ClearWrites();
        platform.hall.ClearReceived();
    }

    void Guard(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const platform::ProcessEnded& e) {
            ended = e.exitCode;
        }
    }
    void RunFor(int ms)
    {
        Guard([&] { platform.Advance(ms); });
    }
    void Deliver(const Packet& packet, int ms = kDispatchMs)
    {
        platform.peer.Send(platform::Bytes(packet.Bytes().begin(), packet.Bytes().end()));
        RunFor(ms);
    }

    // A new hand dealt to the local player.
    void DealHand() { Deliver(DealPacket(25, SeatOf(0), DealtCards()), kDealMs); }

    std::vector<Packet> Sent() const
    {
        std::vector<Packet> packets;
        const platform::Bytes all = platform.peer.WrittenBytes();
        for (std::size_t at = 0; at + wire::kPacketSize <= all.size(); at += wire::kPacketSize)
            packets.push_back(Packet::FromBytes(std::span<const std::uint8_t>(&all[at], wire::kPacketSize)));
        return packets;
    }

    ui::ImageControl& Card(int position, int index)
    {
        return *main.cardImage[static_cast<std::size_t>(position)][static_cast<std::size_t>(index)];
    }
    int PictureId(const ui::Control& control) const { return control.GetPicture().ResourceId(); }
    int Scaled(double units) const { return static_cast<int>(std::lround(units * state.UiScale)); }

    test::VirtualPlatform platform;
    client::Client client{platform};
    state::TableState& state = client.state;
    forms::MainForm& main = client.main;
    std::optional<int> ended;
};

struct HandFixture : ::testing::Test, HandHarness { };

} // namespace qfpy::hand::testing
