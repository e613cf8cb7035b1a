/*
 * Builds the client's single launch argument. LaunchFields places the settings into thirteen
 * fields in a fixed order, choosing the proxy type and port from whether a proxy host is set.
 * LaunchLine joins the fields, ending each with the terminator, and refuses the whole line if any
 * field holds it.
 */
#include "launch_line.h"

namespace qfpy::hall {

namespace {
constexpr char kTerminator = '$';
constexpr const char* kCustomHall = "1";
// The client wants a port number in field 8 even when it connects directly.
constexpr std::uint16_t kUnusedProxyPort = 1080;
} // namespace

std::array<std::string, kLaunchFieldCount> LaunchFields(const LaunchSettings& s)
{
    const bool proxy = !s.proxyHost.empty();
    return {
        s.account,
        s.key,
        s.serverHost,
        std::to_string(s.serverPort),
        s.location,
        std::to_string(proxy ? kSocks5 : kDirect),
        s.proxyHost,
        std::to_string(proxy ? s.proxyPort : kUnusedProxyPort),
        s.proxyUser,
        s.proxyPassword,
        kCustomHall,
        s.hallTitle,
        s.windowCaption,
    };
}

std::string LaunchLine(const LaunchSettings& settings)
{
    std::string line;
    for (const std::string& field : LaunchFields(settings)) {
        // An empty string signals refusal. A real line is never empty, since it holds at least
        // thirteen terminators.
        if (field.find(kTerminator) != std::string::npos)
            return {};
        line += field;
        line += kTerminator;
    }
    return line;
}

} // namespace qfpy::hall
