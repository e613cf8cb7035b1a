// The server's config file reader on any bytes. Links qfpy_server_game.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto config = qfpy::server::ParseConfig(std::string_view(reinterpret_cast<const char*>(data), size));
    // Keys that were kept are well formed.
    for (const auto& [key, value] : config.values) {
        if (key.empty() || key.find('=') != std::string::npos)
            std::abort();
    }
    return 0;
}
