// The SOCKS5 handshake against a scripted proxy on the virtual clock: every request byte, every
// way a proxy can refuse, answers cut anywhere, and game bytes that ride on the last answer.
#include "session/proxy.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/virtual_platform.h"

namespace qfpy::session {
namespace {

using platform::Bytes;
using platform::LinkState;
using test::ScriptedPeer;
using test::VirtualPlatform;

// SOCKS5 greeting: version 5, two methods offered, 0 (no authentication) and 2
// (username/password).
const Bytes kGreeting{5, 2, 0, 2};
// The proxy picks method 0, so no authentication step follows.
const Bytes kMethodNone{5, 0};
// The proxy picks method 2, so the username/password request follows.
const Bytes kMethodUserPassword{5, 2};
// Authentication answer: version 1, status 0 (accepted).
const Bytes kAuthOk{1, 0};
// CONNECT answer with an IPv4 bound address 0.0.0.0:0.
const Bytes kConnectOk{5, 0, 0, 1, 0, 0, 0, 0, 0, 0};

// Joins byte strings in order, for requests with long fields and for answers followed by game
// bytes in the same read.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The proxy played by the test, the handshake, and what the handshake told the session. Bytes
// reach the handshake while it runs and are recorded as game bytes afterwards, as the session's
// arrival handler does.
struct ProxyFixture {
    // Each callback appends one string to events, so a test can compare the exact sequence.
    // onRefused also snapshots the link state at that moment, which shows whether the link was
    // already closed when the session heard of the refusal.
    ProxyFixture()
        : handshake(platform,
            {
                .onProxyConnected = [this] { events.push_back("connected"); },
                .onSucceeded =
                    [this](std::span<const std::uint8_t> bytes) {
                        events.push_back("succeeded");
                        gameBytes.insert(gameBytes.end(), bytes.begin(), bytes.end());
                    },
                .onRefused =
                    [this](const std::string& message) {
                        events.push_back("refused " + message);
                        linkAtRefusal = platform.peer.State();
                    },
                .onOverflow = [this] { events.push_back("overflow"); },
            })
    {
        // The handshake's state is checked on every arrival. Once it is Idle, whether after
        // success, refusal or overflow, the bytes go to gameBytes instead.
        platform.peer.SetHandlers({.onData = [this](std::span<const std::uint8_t> bytes) {
            if (handshake.State() != ProxyState::Idle)
                handshake.OnBytes(bytes);
            else
                gameBytes.insert(gameBytes.end(), bytes.begin(), bytes.end());
        }});
    }

    // Each entry is one arrival from the proxy.
    void Arrive(std::initializer_list<Bytes> reads)
    {
        // RunPending after each send delivers that read before the next is sent, so the entries
        // stay separate arrivals and are not merged.
        for (const auto& read : reads) {
            platform.peer.Send(read);
            platform.RunPending();
        }
    }

    ProxySettings settings{
        .proxyHost = "192.168.1.9",
        .proxyPort = 1080,
        .user = "",
        .password = "",
        .serverHost = "10.0.0.5",
        .serverPort = 8000,
    };
    VirtualPlatform platform;
    ProxyHandshake handshake;
    std::vector<std::string> events;
    Bytes gameBytes;
    // Starts at Connecting, a value the refusal tests never expect, so checking for Closed proves
    // that onRefused ran.
    LinkState linkAtRefusal = LinkState::Connecting;
};

TEST(ProxyHandshake, MethodNoneGoesStraightToConnectAndHandsOverTheGameBytes)
{
    ProxyFixture f;
    // Start connects to the proxy host and port, not the server, and sends only the greeting.
    f.handshake.Start(f.settings);
    EXPECT_EQ(f.platform.peer.Host(), "192.168.1.9");
    EXPECT_EQ(f.platform.peer.Port(), 1080);
    EXPECT_EQ(f.platform.peer.Writes(), std::vector<Bytes>{kGreeting});
    EXPECT_EQ(f.handshake.State(), ProxyState::AwaitMethod);

    // Method 0 skips authentication: the next write is the CONNECT request.
    f.Arrive({kMethodNone});
    ASSERT_EQ(f.platform.peer.Writes().size(), 2u);
    EXPECT_EQ(f.platform.peer.Writes()[1], (Bytes{5, 1, 0, 1, 10, 0, 0, 5, 31, 64}));
    EXPECT_EQ(f.handshake.State(), ProxyState::AwaitConnect);

    // The first game bytes come in the same read as the proxy's answer.
    f.Arrive({Concat({kConnectOk, {0xAA, 0xBB, 0xCC}})});
    // "connected" was recorded during Start, once the connection wait ended; "succeeded" comes
    // with the leftover bytes of the answer's read.
    EXPECT_EQ(f.events, (std::vector<std::string>{"connected", "succeeded"}));
    EXPECT_EQ(f.gameBytes, (Bytes{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(f.handshake.State(), ProxyState::Idle);
    EXPECT_TRUE(f.platform.peer.IsConnected());

    // The proxy is transparent now: later bytes are no business of the handshake.
    f.handshake.OnBytes(Bytes{5, 1});
    f.Arrive({{0xDD}});
    EXPECT_EQ(f.gameBytes, (Bytes{0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_EQ(f.platform.peer.Writes().size(), 2u);
    EXPECT_TRUE(f.platform.MessageBoxes().empty());
}

TEST(ProxyHandshake, UserAndPasswordRequestWhenTheProxyAsksForIt)
{
    // The request is version 1, a length byte, the user, a length byte, then the password. For
    // example "ann"/"s3cr" gives {1,3,'a','n','n',4,'s','3','c','r'}. Lengths count characters, so
    // the four-byte string "l\xC3\xA9o" yields length 3.
    const struct {
        const char* name;
        std::string user;
        std::string password;
        Bytes want;
    } cases[] = {
        {"plain", "ann", "s3cr", {1, 3, 'a', 'n', 'n', 4, 's', '3', 'c', 'r'}},
        {"empty", "", "", {1, 0, 0}},
        // Characters without a single-byte code go out as 0, one byte each.
        {"non-ASCII", "l\xC3\xA9o", "\xE5\xAF\x86x", {1, 3, 'l', 0, 'o', 2, 0, 'x'}},
        {"longest", std::string(255, 'u'), std::string(255, 'p'),
            Concat({{1, 255}, Bytes(255, 'u'), {255}, Bytes(255, 'p')})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case gives each case a new link, an empty event list and no writes.
        ProxyFixture f;
        f.settings.user = c.user;
        f.settings.password = c.password;
        f.handshake.Start(f.settings);
        f.Arrive({kMethodUserPassword});
        ASSERT_EQ(f.platform.peer.Writes().size(), 2u);
        EXPECT_EQ(f.platform.peer.Writes()[1], c.want);
        EXPECT_EQ(f.handshake.State(), ProxyState::AwaitAuth);

        f.Arrive({kAuthOk});
        ASSERT_EQ(f.platform.peer.Writes().size(), 3u);
        // After authentication the CONNECT request is the same as without it.
        EXPECT_EQ(f.platform.peer.Writes()[2], (Bytes{5, 1, 0, 1, 10, 0, 0, 5, 31, 64}));
        f.Arrive({kConnectOk});
        EXPECT_EQ(f.events, (std::vector<std::string>{"connected", "succeeded"}));
        EXPECT_TRUE(f.gameBytes.empty());
    }
}

TEST(ProxyHandshake, ConnectRequestAddressesTheServerByNumberOrByName)
{
    // The address is sent as type 1 with four bytes only when the host is exactly four
    // dot-separated numbers, each from 0 to 255; leading zeros are read as decimal, so "010" is
    // 10. Anything else is type 3: a length byte and the text as given. The port is big-endian,
    // e.g. 256 gives {1,0} and 65535 gives {255,255}.
    const struct {
        const char* name;
        std::string host;
        std::uint16_t port;
        Bytes want;
    } cases[] = {
        {"IPv4", "10.0.0.5", 8000, {5, 1, 0, 1, 10, 0, 0, 5, 31, 64}},
        {"IPv4 edges", "255.0.1.200", 65535, {5, 1, 0, 1, 255, 0, 1, 200, 255, 255}},
        {"leading zeros", "010.000.0.1", 1, {5, 1, 0, 1, 10, 0, 0, 1, 0, 1}},
        {"name", "game.example", 256,
            Concat({{5, 1, 0, 3, 12}, Bytes{'g', 'a', 'm', 'e', '.', 'e', 'x', 'a', 'm', 'p', 'l', 'e'}, {1, 0}})},
        {"number above 255 is a name", "256.0.0.1", 80,
            Concat({{5, 1, 0, 3, 9}, Bytes{'2', '5', '6', '.', '0', '.', '0', '.', '1'}, {0, 80}})},
        {"three parts is a name", "1.2.3", 80, {5, 1, 0, 3, 5, '1', '.', '2', '.', '3', 0, 80}},
        {"five parts is a name", "1.2.3.4.5", 80, {5, 1, 0, 3, 9, '1', '.', '2', '.', '3', '.', '4', '.', '5', 0, 80}},
        {"trailing blank is a name", "1.2.3.4 ", 80, {5, 1, 0, 3, 8, '1', '.', '2', '.', '3', '.', '4', ' ', 0, 80}},
        {"longest name", std::string(255, 'h'), 80, Concat({{5, 1, 0, 3, 255}, Bytes(255, 'h'), {0, 80}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyFixture f;
        f.settings.serverHost = c.host;
        f.settings.serverPort = c.port;
        f.handshake.Start(f.settings);
        f.Arrive({kMethodNone});
        ASSERT_EQ(f.platform.peer.Writes().size(), 2u);
        // Only the CONNECT request is checked; the greeting is always the first write.
        EXPECT_EQ(f.platform.peer.Writes()[1], c.want);
    }
}

TEST(ProxyHandshake, RefusalsCloseTheLinkAndNameTheStep)
{
    // Each refusal closes the link before onRefused is called, and its message names the failed
    // step: method, authentication or connect. A method other than 0 or 2, or a version other than
    // 5, fails the first step. An authentication answer must start with 1, and a connect answer
    // must be version 5 with reply 0 and a known address type. {5,4} is refused on its first two
    // bytes, without waiting for the rest.
    const struct {
        const char* name;
        std::vector<Bytes> reads;
        std::string message;
        // The greeting, plus an authentication request, plus a CONNECT request, for as many as
        // were sent.
        std::size_t writes; // requests sent before the refusal
    } cases[] = {
        {"no acceptable method", {{5, 0xFF}}, "请求代理失败！", 1},
        {"method 1 (GSSAPI) chosen", {{5, 1}}, "请求代理失败！", 1},
        {"SOCKS4 answer", {{4, 0}}, "请求代理失败！", 1},
        {"method refusal split", {{5}, {0xFF}}, "请求代理失败！", 1},
        {"bad password", {kMethodUserPassword, {1, 1}}, "代理服务器用户验证失败！", 2},
        {"auth answer with SOCKS version", {kMethodUserPassword, {5, 0}}, "代理服务器用户验证失败！", 2},
        {"connect refused by rules", {kMethodNone, {5, 2, 0, 1, 0, 0, 0, 0, 0, 0}}, "通过代理连接主站失败！", 2},
        {"host unreachable, answer cut short", {kMethodNone, {5, 4}}, "通过代理连接主站失败！", 2},
        {"connect answer with wrong version", {kMethodUserPassword, kAuthOk, {1, 0}}, "通过代理连接主站失败！", 3},
        {"unknown bound address type", {kMethodNone, {5, 0, 0, 7, 1, 2, 3, 4, 5, 6}}, "通过代理连接主站失败！", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyFixture f;
        f.handshake.Start(f.settings);
        for (const auto& read : c.reads)
            f.Arrive({read});
        // The refusal is the only event after "connected": neither success nor overflow follows
        // it.
        EXPECT_EQ(f.events, (std::vector<std::string>{"connected", "refused " + c.message}));
        EXPECT_EQ(f.linkAtRefusal, LinkState::Closed);
        EXPECT_EQ(f.platform.peer.Writes().size(), c.writes);
        EXPECT_EQ(f.handshake.State(), ProxyState::Idle);
    }
}

TEST(ProxyHandshake, NameTooLongForItsLengthByteIsRefusedWithoutSending)
{
    ProxyFixture f;
    // 256 characters cannot fit the single length byte, whose limit is 255, so the CONNECT request
    // is never written and only the greeting remains.
    f.settings.serverHost = std::string(256, 'h');
    f.handshake.Start(f.settings);
    f.Arrive({kMethodNone});
    EXPECT_EQ(f.events, (std::vector<std::string>{"connected", "refused 通过代理连接主站失败！"}));
    EXPECT_EQ(f.platform.peer.Writes().size(), 1u);
    EXPECT_EQ(f.platform.peer.State(), LinkState::Closed);
}

// Every answer one byte per read; the CONNECT answer's bound address in each of its forms, with
// game bytes in the read that completes it. Nothing may be decided before its bytes are in.
TEST(ProxyHandshake, AnswersSplitAcrossReadsWaitForTheirLastByte)
{
    // The CONNECT answer's length depends on its address type: 4 bytes for IPv4, a length byte
    // plus the name (4 gives "prox"; 0 gives an empty name), or 16 bytes for IPv6, each followed
    // by two port bytes. The handshake must read the type, and the name length, before it knows
    // where the answer ends.
    const struct {
        const char* name;
        Bytes connectAnswer;
    } cases[] = {
        {"IPv4", kConnectOk},
        {"name", {5, 0, 0, 3, 4, 'p', 'r', 'o', 'x', 0x04, 0x38}},
        {"empty name", {5, 0, 0, 3, 0, 0x04, 0x38}},
        {"IPv6", Concat({{5, 0, 0, 4}, Bytes(16, 0xFE), {0x04, 0x38}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyFixture f;
        f.handshake.Start(f.settings);
        // The method and authentication answers each arrive one byte at a time; the next request
        // goes out only with the second byte.
        for (const Bytes& answer : {kMethodUserPassword, kAuthOk}) {
            const std::size_t writes = f.platform.peer.Writes().size();
            f.Arrive({{answer[0]}});
            EXPECT_EQ(f.platform.peer.Writes().size(), writes);
            f.Arrive({{answer[1]}});
            EXPECT_EQ(f.platform.peer.Writes().size(), writes + 1);
        }
        // After every byte but the last, the handshake is still waiting.
        for (std::size_t i = 0; i + 1 < c.connectAnswer.size(); ++i) {
            f.Arrive({{c.connectAnswer[i]}});
            ASSERT_EQ(f.handshake.State(), ProxyState::AwaitConnect) << "after byte " << i;
        }
        // The final byte shares its read with two game bytes, which must reach onSucceeded and not
        // be taken as part of the answer.
        f.Arrive({{c.connectAnswer.back(), 0x11, 0x22}});
        EXPECT_EQ(f.events, (std::vector<std::string>{"connected", "succeeded"}));
        EXPECT_EQ(f.gameBytes, (Bytes{0x11, 0x22}));
        // Greeting, authentication request and CONNECT request.
        EXPECT_EQ(f.platform.peer.Writes().size(), 3u);
    }
}

// The handshake keeps at most 1023 unread bytes; the 1024th, in whatever read, overflows.
TEST(ProxyHandshake, MoreThan1023UnreadBytesOverflow)
{
    // kConnectOk is 10 bytes: 4 arrive first and stay unread, then the other 6 come with the game
    // bytes. With "fits", 4 + 6 + 1013 = 1023 unread bytes; with "one too many", 1014 game bytes
    // make 1024 and overflow.
    const struct {
        const char* name;
        std::size_t gameBytes; // after a CONNECT answer sent as 4 bytes, then the rest in one read
        const char* want;
    } cases[] = {
        {"fits", 1023 - kConnectOk.size(), "succeeded"},
        {"one too many", 1024 - kConnectOk.size(), "overflow"},
        {"far too many", 5000, "overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyFixture f;
        f.handshake.Start(f.settings);
        f.Arrive({kMethodNone, Bytes(kConnectOk.begin(), kConnectOk.begin() + 4)});
        f.Arrive({Concat({Bytes(kConnectOk.begin() + 4, kConnectOk.end()), Bytes(c.gameBytes, 0x5A)})});
        // Overflow takes the place of success, and the handshake ends Idle either way.
        EXPECT_EQ(f.events, (std::vector<std::string>{"connected", c.want}));
        if (std::string(c.want) == "succeeded") {
            EXPECT_EQ(f.gameBytes, Bytes(c.gameBytes, 0x5A));
        }
        EXPECT_EQ(f.handshake.State(), ProxyState::Idle);
    }
}

TEST(ProxyHandshake, StartWaitsForTheConnectionToOpenOrFail)
{
    // Start blocks on the virtual clock until the connection attempt resolves. The greeting is
    // written only if the link opens.
    const struct {
        const char* name;
        ScriptedPeer::ConnectAnswer answer;
        int afterMs;
        LinkState linkAfter;
        std::size_t greetings;
    } cases[] = {
        {"accepted after 3 s", ScriptedPeer::ConnectAnswer::Accept, 3000, LinkState::Connected, 1},
        {"refused at once", ScriptedPeer::ConnectAnswer::Refuse, 0, LinkState::Failed, 0},
        {"refused after 2 s", ScriptedPeer::ConnectAnswer::Refuse, 2000, LinkState::Failed, 0},
        {"never answered: the link gives up at 15 s", ScriptedPeer::ConnectAnswer::Silence, 0, LinkState::Failed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyFixture f;
        f.platform.peer.SetConnectAnswer(c.answer, c.afterMs);
        f.handshake.Start(f.settings);
        // A silent proxy is given up on at 15000 ms; otherwise the wait ends at the scripted
        // answer time, within 50 ms.
        const int waited = c.answer == ScriptedPeer::ConnectAnswer::Silence ? 15000 : c.afterMs;
        EXPECT_GE(f.platform.NowMs(), waited);
        EXPECT_LE(f.platform.NowMs(), waited + 50);
        EXPECT_EQ(f.platform.peer.State(), c.linkAfter);
        EXPECT_EQ(f.platform.peer.Writes().size(), c.greetings);
        // The steps go on as for an open link: the session's watchdog finds the dead one.
        EXPECT_EQ(f.events, std::vector<std::string>{"connected"});
        EXPECT_EQ(f.handshake.State(), ProxyState::AwaitMethod);
    }
}

TEST(ProxyHandshake, StartAgainBeginsAFreshHandshake)
{
    ProxyFixture f;
    f.handshake.Start(f.settings);
    // Authentication status 1 is a refusal, which closes the link.
    f.Arrive({kMethodUserPassword, {1, 1}}); // refused
    ASSERT_EQ(f.platform.peer.State(), LinkState::Closed);
    f.platform.peer.ClearWrites();
    f.events.clear();

    // Start on a closed link connects again and resends the greeting, and the new handshake runs
    // to success.
    f.handshake.Start(f.settings);
    EXPECT_EQ(f.platform.peer.Connects(), 2);
    EXPECT_EQ(f.platform.peer.Writes(), std::vector<Bytes>{kGreeting});
    f.Arrive({kMethodNone, kConnectOk});
    EXPECT_EQ(f.events, (std::vector<std::string>{"connected", "succeeded"}));
}

// An event handler that runs during the connection wait (a reconnect attempt, a hall request)
// may start another handshake: the first one then leaves the link to it.
TEST(ProxyHandshake, StartDuringTheConnectionWaitTakesOver)
{
    ProxyFixture f;
    f.platform.peer.SetConnectAnswer(ScriptedPeer::ConnectAnswer::Accept, 1000);
    // At 500 ms, inside the first Start's 1000 ms connection wait, a second Start begins.
    f.platform.Schedule(500, [&f] { f.handshake.Start(f.settings); });
    f.handshake.Start(f.settings);
    // Two connection attempts, but only one greeting and one "connected" event: the outer Start
    // sends nothing after the inner one takes the link.
    EXPECT_EQ(f.platform.peer.Connects(), 2);
    EXPECT_EQ(f.platform.peer.Writes(), std::vector<Bytes>{kGreeting});
    EXPECT_EQ(f.events, std::vector<std::string>{"connected"});
    f.Arrive({kMethodNone, kConnectOk});
    EXPECT_EQ(f.events, (std::vector<std::string>{"connected", "succeeded"}));
}

} // namespace
} // namespace qfpy::session
