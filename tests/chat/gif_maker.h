#pragma once

// Small GIFs for tests, written with giflib.

#include <cstdint>
#include <vector>

namespace qfpy::chat::testing {

// A one-frame GIF of `width` x `height` pixels, each an index into `palette` (0xRRGGBB).
std::vector<std::uint8_t> MakeGif(
    int width, int height, const std::vector<std::uint8_t>& pixels, const std::vector<std::uint32_t>& palette);

} // namespace qfpy::chat::testing
