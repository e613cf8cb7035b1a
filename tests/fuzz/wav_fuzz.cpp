// Any file bytes through the WAV reader: a sound whose samples lie inside the file, or a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    (void)qfpy::platform::ParseWav(std::span<const std::uint8_t>(data, size), error);
    return 0;
}
