// The login key parser: any text either parses, and then formats back to exactly itself, or
// is refused. Links qfpy_server_game.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/login_key.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto key = qfpy::server::ParseLoginKey(text);
    if (key && key->Format() != text)
        std::abort();
    return 0;
}
