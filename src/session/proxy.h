#pragma once

// The SOCKS5 handshake (RFC 1928, with RFC 1929 user and password) that runs on the game link
// before any game packet when the hall asks for a proxy. While it runs, received bytes come here
// instead of the receive ring; once the proxy has connected us to the game server the link is
// handed back to the session.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/platform.h"

namespace qfpy::session {

struct ProxySettings {
    std::string proxyHost;
    std::uint16_t proxyPort = 0;
    std::string user; // at most 255 bytes
    std::string password; // at most 255 bytes
    // The game server: dotted-decimal IPv4 is sent as an address, anything else as a name.
    std::string serverHost;
    std::uint16_t serverPort = 0;
};

// `ProxyState`: what the handshake is doing.
enum class ProxyState : std::uint8_t {
    Idle = 0,
    SendGreeting = 1,
    AwaitMethod = 2,
    SendAuth = 3,
    AwaitAuth = 4,
    SendConnect = 5,
    AwaitConnect = 6,
};

class ProxyHandshake {
public:
    struct Hooks {
        // The proxy connection is open (or the attempt ended) and the greeting goes out next:
        // the session sets AwaitingLogin and arms its link watchdog.
        std::function<void()> onProxyConnected;
        // The proxy connected us to the game server. `gameBytes` are the bytes that followed
        // the proxy's answer in the same arrival: the first game bytes.
        std::function<void(std::span<const std::uint8_t> gameBytes)> onSucceeded;
        // The proxy refused; the socket is already closed. The session shows `message`.
        std::function<void(const std::string& message)> onRefused;
        // The proxy sent more than the handshake buffer holds.
        std::function<void()> onOverflow;
    };

    ProxyHandshake(platform::Platform& platform, Hooks hooks);

    // `ProxyStart`: connects to the proxy, waits (handling events) until the connection is
    // open or has definitely failed, then sends the greeting.
    void Start(const ProxySettings& settings);
    // Bytes that arrived while the handshake runs.
    void OnBytes(std::span<const std::uint8_t> bytes);
    ProxyState State() const { return m_state; }
    // Abandons the handshake (the table was left or reset): a start still waiting for the
    // proxy connection returns without going on, and later bytes are not read.
    void Cancel();

    // `ProxyBuffer` size. One arrival that leaves more unread bytes than fit is an overflow.
    static constexpr std::size_t kProxyBufferSize = 1024;
    // The link gives up on its own after 15 s; this only bounds a link that never reports.
    static constexpr int kConnectWaitMs = 15500;

private:
    // `ProxyBuffer`: every reply is read from byte 0; the write index is reset before each request.
    struct ProxyBuffer {
        std::array<std::uint8_t, kProxyBufferSize> bytes{};
        std::size_t write = 0;
    };

    // The longest request: 1, ulen, 255 user bytes, plen, 255 password bytes.
    static constexpr std::size_t kRequestMax = 3 + 2 * 255;
    struct Request {
        std::array<std::uint8_t, kRequestMax> bytes{};
        std::size_t size = 0;
    };

    void SendStep();
    void ReplyStep();
    // The CONNECT answer (state 6) is complete and accepted.
    void Succeed(std::size_t replyLength);
    void Refuse(const std::string& message);
    bool BuildRequest(Request& request) const;

    platform::Platform& m_platform;
    Hooks m_hooks;
    ProxySettings m_settings;
    ProxyState m_state = ProxyState::Idle;
    ProxyBuffer m_buffer;
    // Bumped by every Start: a Start that waits for its connection and finds a newer Start
    // took over (an event handler ran it meanwhile) leaves the handshake to that one.
    std::uint64_t m_startGeneration = 0;
};

} // namespace qfpy::session
