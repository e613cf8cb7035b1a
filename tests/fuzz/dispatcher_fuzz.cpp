// Received bytes, cut at points the input chooses, through the path real arrivals take: the
// link's data event, the receive ring, the pump, the dispatcher, on a logged-in table.
#include <cstddef>
#include <cstdint>

#include "client/client.h"
#include "support/virtual_platform.h"

namespace {

constexpr char kLine[] = "fuzz01$K3Y$10.0.0.5$7000$上海$0$$0$$$0$$$";
constexpr int kTick = 50;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qfpy::test::VirtualPlatform platform;
    qfpy::client::Client client(platform);
    try {
        client.Start(kLine);
        platform.Advance(4 * kTick);
        // Byte i of the input, read as a cut: the next arrival is (cut + 1) * 7 bytes long.
        std::size_t at = 0;
        std::size_t cutAt = 0;
        while (at < size) {
            const std::size_t length = (static_cast<std::size_t>(data[cutAt % size]) + 1) * 7;
            ++cutAt;
            const std::size_t end = at + length < size ? at + length : size;
            platform.peer.Send(qfpy::platform::Bytes(data + at, data + end));
            platform.Advance(kTick);
            at = end;
        }
        // Time enough for every waiting packet and for the countdowns they started.
        platform.Advance(130 * kTick + 20000);
    } catch (const qfpy::platform::ProcessEnded&) {
        // Ending the process is a specified answer to bad input.
    }
    return 0;
}
