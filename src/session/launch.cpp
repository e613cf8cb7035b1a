#include "session/launch.h"

#include <charconv>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "wire/gbk.h"

namespace qfpy::session {

namespace {

constexpr char kFieldEnd = '$';
constexpr std::size_t kFieldCount = 13;
constexpr std::size_t kSpectatorFieldCount = 5;
constexpr std::int64_t kMaxPort = 65535;
// Largest whole number a double holds exactly.
constexpr std::int64_t kMaxSeatId = std::int64_t{1} << 53;

std::string_view TrimSpaces(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Ordinary decimal conversion of a whole field: optional surrounding spaces, an optional sign,
// digits and nothing else. Nothing when the text is no such number or lies outside [min, max].
std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t min, std::int64_t max)
{
    text = TrimSpaces(text);
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || (plus && text.front() == '-'))
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || value < min || value > max)
        return std::nullopt;
    return value;
}

// Lenient conversion: the number the text begins with (after spaces, with an optional sign,
// fraction and exponent), or 0 when it begins with none. "1abc" is 1, "" and "abc" are 0.
double LeadingNumber(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return 0;
    text.remove_prefix(first);
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return 0;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{})
        return 0;
    return value;
}

// The reason the login text of a field cannot go into the login packet, or nothing.
std::optional<std::string> CheckLoginText(std::string_view name, std::string_view text, std::size_t maxLength)
{
    if (!wire::IsSingleByteText(text))
        return std::string(name) + " has a character without a single-byte code";
    if (text.size() > maxLength)
        return std::string(name) + " is longer than " + std::to_string(maxLength) + " characters";
    return std::nullopt;
}

LaunchResult Failure(std::string reason)
{
    LaunchResult result;
    result.outcome = LaunchOutcome::Failed;
    result.reason = std::move(reason);
    return result;
}

// Stores field `number` (1-based); the reason when its text does not convert.
std::optional<std::string> StoreField(LaunchFields& fields, std::size_t number, std::string_view text)
{
    auto port = [&](std::string_view name, std::uint16_t& into) -> std::optional<std::string> {
        const auto value = ParseWholeNumber(text, 1, kMaxPort);
        if (!value)
            return std::string(name) + " is not a port number from 1 to 65535";
        into = static_cast<std::uint16_t>(*value);
        return std::nullopt;
    };
    auto credential = [&](std::string_view name, std::string& into) -> std::optional<std::string> {
        if (wire::Utf8ToGbk(text).size() > kProxyCredentialMaxBytes)
            return std::string(name) + " is longer than 255 bytes";
        into = std::string(text);
        return std::nullopt;
    };

    switch (number) {
    case 1:
        if (auto reason = CheckLoginText("AccountName", text, kAccountNameMaxLength))
            return reason;
        fields.AccountName = std::string(text);
        return std::nullopt;
    case 2:
        if (auto reason = CheckLoginText("LoginKey", text, kLoginKeyMaxLength))
            return reason;
        fields.LoginKey = std::string(text);
        return std::nullopt;
    case 3:
        fields.ServerHost = std::string(text);
        return std::nullopt;
    case 4:
        return port("ServerPort", fields.ServerPort);
    case 5:
        fields.LocationText = std::string(text);
        return std::nullopt;
    case 6: {
        const auto value = ParseWholeNumber(
            text, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
        if (!value)
            return std::string("ProxyType is not a 16-bit number");
        fields.ProxyType = static_cast<std::int16_t>(*value);
        return std::nullopt;
    }
    // Fields 7 to 10 describe the proxy: read only when the line asks for one. A hall that
    // connects directly leaves them empty or zero, and whatever stands there is ignored.
    case 7:
        if (fields.ProxyType == kProxyTypeSocks5)
            fields.ProxyHost = std::string(text);
        return std::nullopt;
    case 8:
        if (fields.ProxyType != kProxyTypeSocks5)
            return std::nullopt;
        return port("ProxyPort", fields.ProxyPort);
    case 9:
        if (fields.ProxyType != kProxyTypeSocks5)
            return std::nullopt;
        return credential("ProxyUser", fields.ProxyUser);
    case 10:
        if (fields.ProxyType != kProxyTypeSocks5)
            return std::nullopt;
        return credential("ProxyPassword", fields.ProxyPassword);
    case 11:
        fields.CustomHallFlag = LeadingNumber(text);
        return std::nullopt;
    case 12:
        fields.HallWindowTitle = std::string(text);
        return std::nullopt;
    case 13:
        fields.WindowCaption = std::string(text);
        return std::nullopt;
    default:
        return std::string("no field ") + std::to_string(number);
    }
}

} // namespace

std::string JoinLaunchArguments(int argc, const char* const* argv)
{
    std::string line;
    if (argv == nullptr)
        return line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line.push_back(' ');
        if (argv[i] != nullptr)
            line += argv[i];
    }
    return line;
}

LaunchResult ParseLaunchLine(std::string_view line)
{
    std::string_view rest = TrimSpaces(line);
    if (rest.empty()) {
        LaunchResult result;
        result.outcome = LaunchOutcome::Empty;
        return result;
    }
    const bool spectator = rest.back() != kFieldEnd;

    LaunchResult result;
    result.SpectatorMode = spectator;
    LaunchFields& fields = result.fields;
    const std::size_t fieldCount = spectator ? kSpectatorFieldCount : kFieldCount;
    for (std::size_t number = 1; number <= fieldCount; ++number) {
        const std::size_t end = rest.find(kFieldEnd);
        if (end == std::string_view::npos)
            return Failure("too few fields: " + std::to_string(number - 1) + " of " + std::to_string(fieldCount));
        if (auto reason = StoreField(fields, number, rest.substr(0, end)))
            return Failure(std::move(*reason));
        rest.remove_prefix(end + 1);
    }

    if (spectator) {
        // Fields 6 to 13 are not on a spectator's line: direct connection, no proxy, no custom
        // hall. `rest` is the seat id (never empty: the line does not end with "$").
        if (rest.find(kFieldEnd) != std::string_view::npos)
            return Failure("spectator line has more than 5 fields");
        const auto seatId = ParseWholeNumber(rest, 0, kMaxSeatId);
        if (!seatId)
            return Failure("spectator seat id is not a whole number");
        result.spectatorSeatId = static_cast<double>(*seatId);
    }

    if (fields.CustomHallFlag != 1) {
        fields.HallWindowTitle = std::string(kDefaultHallWindowTitle);
        fields.WindowCaption = std::string(kDefaultWindowCaption);
    }
    result.outcome = LaunchOutcome::Parsed;
    return result;
}

wire::Packet BuildLoginPacket(const LaunchFields& fields)
{
    if (auto reason = CheckLoginText("AccountName", fields.AccountName, kAccountNameMaxLength))
        throw Error(*reason);
    if (auto reason = CheckLoginText("LoginKey", fields.LoginKey, kLoginKeyMaxLength))
        throw Error(*reason);
    auto bytes = [](const std::string& text) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    wire::Packet packet(wire::Command::Login);
    packet.WriteBytes(kAccountNameOffset, bytes(fields.AccountName));
    packet.WriteBytes(kLoginKeyOffset, bytes(fields.LoginKey));
    return packet;
}

} // namespace qfpy::session
