#pragma once

// The end of a hand as the server sends it: the four command-9 packets of a hand in which
// position 1 was the landlord, on a whole client that played the hand up to its bottom cards.

#include <array>
#include <string>
#include <vector>

#include "hand_fixture.h"

namespace qfpy::hand::testing {

using Lines = std::vector<std::string>;
using wire::HandResult;
using wire::HandRole;

inline constexpr std::uint32_t kRoomValue = 5;

// What the server settles for one position.
struct Outcome {
    HandRole role = HandRole::Farmer;
    HandResult result = HandResult::Lost;
    bool sideWon = false;
    std::uint64_t beforeTax = 300;
    std::uint64_t total = 300;
    std::uint8_t level = 3;
    std::uint8_t seat = 0; // 0: the position's own seat bit
    bool bombCap = false;
    std::vector<CardCode> cards;
    std::uint8_t countByte = 0; // 0: the number of cards
};

// Position 1 the landlord at `bid`, the bottom cards given; the four packets of a hand in which
// the landlord and his side won.
struct SettlementFixture : HandHarness {
    explicit SettlementFixture(int bid = 20)
    {
        DealHand();
        Deliver(BidEnd(1, bid));
        Deliver(DealPacket(8, SeatOf(1), BottomCards()));
        outcomes[1] = {
            HandRole::Landlord, HandResult::Won, true, 900, 873, 40, 0, true, {MakeCard(9, 1, 40), MakeCard(4, 2, 41)}};
    }

    Packet SettlementPacket(int position) const
    {
        const Outcome& o = outcomes[static_cast<std::size_t>(position)];
        Packet packet = wire::SettlementBuilder()
                            .Seat(o.seat != 0 ? o.seat : SeatOf(position))
                            .RoomValue(kRoomValue)
                            .Currency(wire::kCurrencyCoins)
                            .Cards(o.cards)
                            .Role(o.role)
                            .Result(o.result)
                            .TotalBeforeTax(o.beforeTax)
                            .FinalTotal(o.total)
                            .Level(o.level)
                            .ShowHandMultiplier(2)
                            .SideWon(o.sideWon)
                            .BombCapReached(o.bombCap)
                            .Build();
        if (o.countByte != 0)
            packet.SetByte(wire::settlement::kCardCount, o.countByte);
        return packet;
    }
    void Settle()
    {
        for (int p = 0; p < state::kPositions; ++p)
            Deliver(SettlementPacket(p));
    }

    const Lines& Sheet(int list) const { return client.score.State[static_cast<std::size_t>(list)]->Items(); }
    int Continues() const
    {
        int n = 0;
        for (const Packet& packet : Sent())
            if (packet.CommandByte() == static_cast<std::uint8_t>(wire::Command::ContinueOrLeave)) {
                EXPECT_EQ(packet.Byte(wire::offset::kSeat), kLocalSeat);
                EXPECT_EQ(packet.Byte(wire::offset::kChoice), 1);
                ++n;
            }
        return n;
    }
    std::string LastSoundLoaded() const
    {
        std::string last;
        for (const std::string& call : platform.sound.Calls())
            if (call.rfind("load ", 0) == 0)
                last = call;
        return last;
    }
    void PressContinue() { main.AnNiu[forms::kBarStart]->onClick({}); }

    std::array<Outcome, state::kPositions> outcomes{};
};

} // namespace qfpy::hand::testing
