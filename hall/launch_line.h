#pragma once

// The command line the hall starts the client with: one argument of 13 fields, each ended by
// "$" (account, key, server host, server port, location, proxy type, proxy host, proxy port,
// proxy user, proxy password, custom hall flag, hall title, window caption).

#include <array>
#include <cstdint>
#include <string>

namespace qfpy::hall {

inline constexpr int kLaunchFieldCount = 13;
inline constexpr int kDirect = 0;
inline constexpr int kSocks5 = 5;

struct LaunchSettings {
    std::string account;
    std::string key;
    std::string serverHost = "127.0.0.1";
    std::uint16_t serverPort = 7020;
    std::string location = "松风山居";
    // Empty: connect directly.
    std::string proxyHost;
    std::uint16_t proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword;
    std::string hallTitle = "松风山居";
    std::string windowCaption = "qfpy";
};

std::array<std::string, kLaunchFieldCount> LaunchFields(const LaunchSettings& settings);

// The fields joined, each followed by "$". Fields must not contain "$" themselves: those
// are refused (empty result), as the client would split them.
std::string LaunchLine(const LaunchSettings& settings);

} // namespace qfpy::hall
