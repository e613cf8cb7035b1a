// Any launch line: parsed or refused with a reason, never more; a parsed one builds its login.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "session/launch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto result = qfpy::session::ParseLaunchLine(line);
    if (result.outcome == qfpy::session::LaunchOutcome::Parsed) {
        const auto login = qfpy::session::BuildLoginPacket(result.fields);
        if (login.CommandByte() != 18)
            std::abort();
    }
    return 0;
}
