/*
 * Builds a one-frame GIF in memory with giflib. EGifOpen gets the output vector as user data and
 * Append as its write callback, so every byte giflib writes lands in that vector. The palette is
 * padded to a power of two, the screen and image descriptors are written, then the flat pixel
 * buffer goes out one row at a time. The colour map and the giflib handle are released before any
 * failure is thrown.
 */
#include "gif_maker.h"

#include <cstring>
#include <stdexcept>

#include <gif_lib.h>

namespace qfpy::chat::testing {

namespace {

// Returning the full length tells giflib each write succeeded completely.
int Append(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

} // namespace

std::vector<std::uint8_t> MakeGif(
    int width, int height, const std::vector<std::uint8_t>& pixels, const std::vector<std::uint32_t>& palette)
{
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Append, &error);
    if (!gif)
        throw std::runtime_error("EGifOpen");
    // GIF colour tables hold a power of two entries, at least 2. Three colours give size 4, and
    // the fourth entry stays zero-initialised black.
    int size = 2;
    while (size < static_cast<int>(palette.size()))
        size *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
            static_cast<GifByteType>(palette[i])};
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; ok && y < height; ++y) {
        // Row y begins at y * width in the row-major pixel buffer.
        std::memcpy(line.data(), pixels.data() + static_cast<std::size_t>(y) * width, line.size());
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    if (!ok)
        throw std::runtime_error("EGifPut");
    return out;
}

} // namespace qfpy::chat::testing
