#include "session/proxy.h"

#include <exception>
#include <string_view>
#include <utility>

#include "wire/utf8.h"

namespace qfpy::session {
namespace {

constexpr std::uint8_t kSocksVersion = 5;
constexpr std::uint8_t kAuthVersion = 1; // RFC 1929 sub-negotiation
constexpr std::uint8_t kMethodNone = 0;
constexpr std::uint8_t kMethodUserPassword = 2;
constexpr std::uint8_t kCommandConnect = 1;
constexpr std::uint8_t kReserved = 0;
constexpr std::uint8_t kReplySucceeded = 0;
constexpr std::uint8_t kAuthSucceeded = 0;

enum class AddressType : std::uint8_t { IPv4 = 1, DomainName = 3, IPv6 = 4 };

// CONNECT answer: version, reply, reserved, address type (byte 3), bound address, 2 port bytes.
constexpr std::size_t kReplyTypeOffset = 3;
constexpr std::size_t kReplyNameLengthOffset = 4; // ATYP 3: length of the name that follows
constexpr std::size_t kReplyHeadSize = 4;
constexpr std::size_t kReplyPortSize = 2;
constexpr std::size_t kMaxField = 255; // one length byte

const std::string kMethodRefused = "请求代理失败！";
const std::string kAuthRefused = "代理服务器用户验证失败！";
const std::string kConnectRefused = "通过代理连接主站失败！";

// Four numbers 0..255 of one to three digits, separated by single dots, nothing else.
bool ParseDottedIPv4(std::string_view text, std::array<std::uint8_t, 4>& address)
{
    std::size_t pos = 0;
    for (std::size_t part = 0; part < address.size(); ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return false;
            ++pos;
        }
        unsigned value = 0;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 3) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255)
            return false;
        address[part] = static_cast<std::uint8_t>(value);
    }
    return pos == text.size();
}

class RequestWriter {
public:
    RequestWriter(std::uint8_t* bytes, std::size_t capacity, std::size_t& size)
        : m_bytes(bytes)
        , m_capacity(capacity)
        , m_size(size)
    {
    }

    void Put(std::uint8_t byte)
    {
        if (m_size < m_capacity)
            m_bytes[m_size++] = byte;
    }

    // A length byte, then one byte per character: ASCII as itself, every other character (one
    // UTF-8 sequence) as 0, since it has no single-byte code. At most 255 characters.
    void PutCharacters(std::string_view utf8)
    {
        const std::size_t lengthAt = m_size;
        Put(0);
        std::size_t count = 0;
        for (std::size_t i = 0; i < utf8.size() && count < kMaxField; ++count) {
            const std::size_t length = wire::Utf8SequenceAt(utf8, i);
            Put(length == 1 ? static_cast<std::uint8_t>(utf8[i]) : 0);
            i += length == 0 ? 1 : length;
        }
        if (lengthAt < m_size)
            m_bytes[lengthAt] = static_cast<std::uint8_t>(count);
    }

private:
    std::uint8_t* m_bytes;
    std::size_t m_capacity;
    std::size_t& m_size;
};

} // namespace

ProxyHandshake::ProxyHandshake(platform::Platform& platform, Hooks hooks)
    : m_platform(platform)
    , m_hooks(std::move(hooks))
{
}

void ProxyHandshake::Start(const ProxySettings& settings)
{
    // Errors here are swallowed: a connection that did not come up is found by the session's
    // link watchdog.
    try {
        const std::uint64_t generation = ++m_startGeneration;
        m_settings = settings;
        m_state = ProxyState::Idle;
        m_buffer.write = 0;

        platform::TcpLink& link = m_platform.Link();
        link.Connect(m_settings.proxyHost, m_settings.proxyPort);
        platform::WaitUntil(
            m_platform,
            [&link] {
                const platform::LinkState state = link.State();
                return state != platform::LinkState::Connecting;
            },
            kConnectWaitMs);
        if (generation != m_startGeneration)
            return;

        if (m_hooks.onProxyConnected)
            m_hooks.onProxyConnected();
        if (generation != m_startGeneration)
            return;
        m_buffer.write = 0;
        m_state = ProxyState::SendGreeting;
        SendStep();
    } catch (const std::exception&) {
    }
}

void ProxyHandshake::Cancel()
{
    ++m_startGeneration;
    m_state = ProxyState::Idle;
}

void ProxyHandshake::OnBytes(std::span<const std::uint8_t> bytes)
{
    if (m_state != ProxyState::AwaitMethod && m_state != ProxyState::AwaitAuth && m_state != ProxyState::AwaitConnect)
        return;
    for (const std::uint8_t byte : bytes) {
        m_buffer.bytes[m_buffer.write] = byte;
        m_buffer.write = (m_buffer.write + 1) % kProxyBufferSize;
        if (m_buffer.write == 0) { // caught up with the read index, which stays at 0
            m_state = ProxyState::Idle;
            if (m_hooks.onOverflow)
                m_hooks.onOverflow();
            return;
        }
    }
    ReplyStep();
}

void ProxyHandshake::SendStep()
{
    Request request;
    if (!BuildRequest(request)) {
        Refuse(kConnectRefused);
        return;
    }
    switch (m_state) {
    case ProxyState::SendGreeting:
        m_state = ProxyState::AwaitMethod;
        break;
    case ProxyState::SendAuth:
        m_state = ProxyState::AwaitAuth;
        break;
    case ProxyState::SendConnect:
        m_state = ProxyState::AwaitConnect;
        break;
    default:
        return;
    }
    m_buffer.write = 0;
    // Not connected: nothing goes out and the watchdog takes over.
    m_platform.Link().Write(std::span(request.bytes.data(), request.size));
}

bool ProxyHandshake::BuildRequest(Request& request) const
{
    RequestWriter out(request.bytes.data(), request.bytes.size(), request.size);
    switch (m_state) {
    case ProxyState::SendGreeting:
        out.Put(kSocksVersion);
        out.Put(2); // two methods offered
        out.Put(kMethodNone);
        out.Put(kMethodUserPassword);
        return true;
    case ProxyState::SendAuth:
        out.Put(kAuthVersion);
        out.PutCharacters(m_settings.user);
        out.PutCharacters(m_settings.password);
        return true;
    case ProxyState::SendConnect: {
        out.Put(kSocksVersion);
        out.Put(kCommandConnect);
        out.Put(kReserved);
        std::array<std::uint8_t, 4> address{};
        if (ParseDottedIPv4(m_settings.serverHost, address)) {
            out.Put(static_cast<std::uint8_t>(AddressType::IPv4));
            for (const std::uint8_t part : address)
                out.Put(part);
        } else {
            // A name travels as its bytes; one that does not fit its length byte cannot be sent.
            if (m_settings.serverHost.size() > kMaxField)
                return false;
            out.Put(static_cast<std::uint8_t>(AddressType::DomainName));
            out.Put(static_cast<std::uint8_t>(m_settings.serverHost.size()));
            for (const char c : m_settings.serverHost)
                out.Put(static_cast<std::uint8_t>(c));
        }
        out.Put(static_cast<std::uint8_t>(m_settings.serverPort / 256));
        out.Put(static_cast<std::uint8_t>(m_settings.serverPort % 256));
        return true;
    }
    default:
        return true;
    }
}

void ProxyHandshake::ReplyStep()
{
    const std::size_t have = m_buffer.write;
    const auto& b = m_buffer.bytes;
    if (have < 2)
        return; // the two bytes every answer is judged by are not all here yet
    switch (m_state) {
    case ProxyState::AwaitMethod:
        if (b[0] == kSocksVersion && (b[1] == kMethodNone || b[1] == kMethodUserPassword)) {
            m_state = b[1] == kMethodUserPassword ? ProxyState::SendAuth : ProxyState::SendConnect;
            SendStep();
        } else {
            Refuse(kMethodRefused);
        }
        return;
    case ProxyState::AwaitAuth:
        if (b[0] == kAuthVersion && b[1] == kAuthSucceeded) {
            m_state = ProxyState::SendConnect;
            SendStep();
        } else {
            Refuse(kAuthRefused);
        }
        return;
    case ProxyState::AwaitConnect: {
        if (b[0] != kSocksVersion || b[1] != kReplySucceeded) {
            Refuse(kConnectRefused);
            return;
        }
        // The answer carries the proxy's bound address; its length depends on byte 3.
        if (have <= kReplyTypeOffset)
            return;
        std::size_t replyLength = 0;
        switch (static_cast<AddressType>(b[kReplyTypeOffset])) {
        case AddressType::IPv4:
            replyLength = kReplyHeadSize + 4 + kReplyPortSize;
            break;
        case AddressType::IPv6:
            replyLength = kReplyHeadSize + 16 + kReplyPortSize;
            break;
        case AddressType::DomainName:
            if (have <= kReplyNameLengthOffset)
                return;
            replyLength = kReplyHeadSize + 1 + b[kReplyNameLengthOffset] + kReplyPortSize;
            break;
        default:
            // Not an answer of this protocol: where the game data would start is unknown.
            Refuse(kConnectRefused);
            return;
        }
        if (have >= replyLength)
            Succeed(replyLength);
        return;
    }
    default:
        return;
    }
}

void ProxyHandshake::Succeed(std::size_t replyLength)
{
    // Copied out: the session's handler may start a new handshake, which reuses the buffer.
    std::array<std::uint8_t, kProxyBufferSize> gameBytes{};
    const std::size_t count = m_buffer.write - replyLength;
    for (std::size_t i = 0; i < count; ++i)
        gameBytes[i] = m_buffer.bytes[replyLength + i];
    m_buffer.write = 0;
    m_state = ProxyState::Idle;
    if (m_hooks.onSucceeded)
        m_hooks.onSucceeded(std::span<const std::uint8_t>(gameBytes.data(), count));
}

void ProxyHandshake::Refuse(const std::string& message)
{
    m_state = ProxyState::Idle;
    m_buffer.write = 0;
    m_platform.Link().Close();
    if (m_hooks.onRefused)
        m_hooks.onRefused(message);
}

} // namespace qfpy::session
