// Proxy replies cut anywhere, after each step of the handshake.
#include <cstddef>
#include <cstdint>

#include "session/proxy.h"
#include "support/virtual_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qfpy::test::VirtualPlatform platform;
    qfpy::session::ProxyHandshake handshake(platform, {});
    // Every reply the peer sends goes straight into the handshake.
    platform.peer.SetHandlers({.onData = [&](std::span<const std::uint8_t> bytes) { handshake.OnBytes(bytes); }});
    // The input size's parity picks an IP address or a host name as the target, so both address
    // forms are exercised.
    handshake.Start({"127.0.0.1", 1080, "user", "secret", size % 2 ? "10.0.0.5" : "game.example", 7000});
    std::size_t at = 0;
    while (at < size) {
        // Each chunk's first byte gives its length, 1 to 16. For example, 0x23 is 35, and 35 % 16
        // + 1 = 4 bytes. The end is clamped to the input.
        const std::size_t length = data[at] % 16 + 1;
        const std::size_t end = at + 1 + length < size ? at + 1 + length : size;
        // A length byte with no data after it sends nothing but still advances the clock.
        if (at + 1 < end)
            platform.peer.Send(qfpy::platform::Bytes(data + at + 1, data + end));
        // Advancing one tick after each chunk lets the handshake react between pieces of a reply
        // cut anywhere.
        platform.Advance(1);
        at = end;
    }
    return 0;
}
