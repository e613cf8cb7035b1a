// The server's intake of outside bytes: a connection's byte stream cut into packets, each
// packet handled by a table of four seated players on a clock that the input moves on.
//
// Input: byte 0 picks the read size (1..256), byte 1 the sending seat of the packets that
// follow; the rest is the stream. Links qfpy_server_game (with qfpy::wire and qfpy::rules).
#include <cstddef>
#include <cstdint>
#include <span>

#include "game/intake.h"
#include "game/table.h"

namespace {

class NullOutput final : public qfpy::server::TableOutput {
public:
    void Send(int, int, const qfpy::wire::Packet&) override { }
    qfpy::server::CommitResult CommitHand(const qfpy::server::SettledHand&) override
    {
        return qfpy::server::CommitResult::Stored;
    }
    void Log(int, int, std::string_view) override { }
    void SeatClosed(int, int) override { }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qfpy::server;
    if (size < 2)
        return 0;
    const std::size_t readSize = 1 + data[0];
    const int seat = data[1] % kSeatCount;
    NullOutput output;
    TableConfig config;
    config.bots = 0;
    Table table(1, config, output, 1);
    std::int64_t now = 0;
    for (int s = 0; s < kSeatCount; ++s) {
        PlayerInfo p;
        p.account = "f" + std::to_string(s);
        p.coins = 1000;
        table.Sit(s, p, false, now);
    }
    // Everyone ready: a hand is dealt, so plays reach the rules.
    for (int s = 0; s < kSeatCount; ++s) {
        qfpy::wire::Packet ready(qfpy::wire::Command::ContinueOrLeave);
        ready.SetByte(qfpy::wire::offset::kSeat, SeatBitOf(s));
        ready.SetByte(qfpy::wire::offset::kChoice, 1);
        table.OnPacket(s, ready, now);
    }
    table.Advance(now);

    PacketIntake intake;
    const auto stream = std::span<const std::uint8_t>(data + 2, size - 2);
    for (std::size_t at = 0; at < stream.size(); at += readSize) {
        if (!intake.Append(stream.subspan(at, std::min(readSize, stream.size() - at))))
            return 0; // a flood: the connection would be closed
        while (auto packet = intake.Next()) {
            if (table.IsOccupied(seat))
                table.OnPacket(seat, *packet, now);
            now += packet->Byte(0) * 100;
            table.Advance(now);
        }
    }
    return 0;
}
