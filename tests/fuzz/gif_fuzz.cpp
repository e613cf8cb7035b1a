// libFuzzer target: any bytes through the GIF reader and the animated picture control's load,
// composition, mirroring and scaling. Links qfpy::table (and its giflib) only.
#include <cstddef>
#include <cstdint>
#include <span>

#include "table/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto animation = qfpy::table::DecodeGif(std::span(data, size));
    if (!animation)
        return 0;
    auto frames = qfpy::table::ComposeAll(*animation);
    if (!frames.empty()) {
        qfpy::table::MirrorBitmap(*frames.back(), true, true);
        // A small fixed size keeps each run fast whatever the picture's size.
        qfpy::table::ScaleBitmap(*frames.front(), 17, 9);
    }
    return 0;
}
