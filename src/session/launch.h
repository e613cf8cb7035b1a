#pragma once

// The launch line: the hall starts the client for one seat at one table with 13 fields, each
// ended by "$". A spectator's line carries fields 1 to 5 and then the seat id, with no final "$".
//
// The line is the program's arguments joined by single spaces (a hall passes it as one
// argument), trimmed of spaces. Field i is the text before the i-th "$"; text after the 13th "$"
// is ignored.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wire/packet.h"

namespace qfpy::session {

// Login packet: bytes 16-31 the account name, 32-259 the login key, one byte per character.
inline constexpr std::size_t kAccountNameOffset = wire::offset::kPayload;
inline constexpr std::size_t kLoginKeyOffset = 32;
inline constexpr std::size_t kAccountNameMaxLength = kLoginKeyOffset - kAccountNameOffset; // 16
inline constexpr std::size_t kLoginKeyMaxLength = wire::offset::kToken - kLoginKeyOffset; // 228
// The SOCKS5 user/password step sends each length as one byte.
inline constexpr std::size_t kProxyCredentialMaxBytes = 255;

// `ProxyType` values.
inline constexpr std::int16_t kProxyTypeDirect = 0;
inline constexpr std::int16_t kProxyTypeSocks5 = 5;

inline constexpr std::string_view kDefaultHallWindowTitle = "松风山居";
inline constexpr std::string_view kDefaultWindowCaption = "qfpy";

// The 13 fields, in line order. Text is UTF-8.
struct LaunchFields {
    std::string AccountName; // 1: single-byte text, at most 16 characters
    std::string LoginKey; // 2: single-byte text, at most 228 characters
    std::string ServerHost; // 3
    std::uint16_t ServerPort = 0; // 4: 1..65535
    std::string LocationText; // 5: caption of the `Location` label
    std::int16_t ProxyType = 0; // 6: 0 direct, 5 SOCKS5, anything else: no connection
    // 7 to 10: read and checked only when ProxyType is 5; otherwise empty and 0, whatever the
    // line holds there.
    std::string ProxyHost; // 7
    std::uint16_t ProxyPort = 0; // 8: 1..65535
    std::string ProxyUser; // 9: at most 255 bytes in GBK
    std::string ProxyPassword; // 10: at most 255 bytes in GBK
    double CustomHallFlag = 0; // 11: fields 12 and 13 count only when this equals 1
    std::string HallWindowTitle; // 12: "松风山居" unless the custom flag is 1
    std::string WindowCaption; // 13: "qfpy" unless the custom flag is 1

    friend bool operator==(const LaunchFields&, const LaunchFields&) = default;
};

enum class LaunchOutcome : std::uint8_t {
    Empty, // nothing on the line: the client was not started by a hall
    Failed, // a field is missing or malformed: the startup handler's path
    Parsed,
};

struct LaunchResult {
    LaunchOutcome outcome = LaunchOutcome::Failed;
    // Failed only: a short reason for tests and logs. It names the field and never quotes a
    // field's text, so neither the login key nor the proxy password can leak through it.
    std::string reason;
    LaunchFields fields; // Parsed only
    bool SpectatorMode = false; // Parsed only: the line does not end with "$"
    // SpectatorMode only: the number after field 5, the seat id of the local player's profile
    // (a whole number of at most 2^53, so a double holds it exactly).
    double spectatorSeatId = 0;
};

// The program's arguments after the program name, joined by single spaces.
std::string JoinLaunchArguments(int argc, const char* const* argv);

// Reads a launch line (UTF-8). Never throws for any input text.
LaunchResult ParseLaunchLine(std::string_view line);

// The login packet: command 18, `AccountName` from byte 16, `LoginKey` from byte 32, token 0,
// every other byte 0. The fields must pass the checks `ParseLaunchLine` makes on them (single-
// byte text within its length); otherwise throws qfpy::Error.
wire::Packet BuildLoginPacket(const LaunchFields& fields);

} // namespace qfpy::session
