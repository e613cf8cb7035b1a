/*
 * Turns resources and in-memory GIF bytes into files, pictures and sizes. SaveResourceFile copies
 * a resource's bytes to disk, PictureFromGifBytes decodes the GIF and composes its first picture,
 * and GifPictureSize reads only the header. The three functions share no state and need no order
 * of calls.
 */
#include "table/image_resource.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <fstream>

#include "table/gif_decoder.h"

namespace qfpy::table {

bool SaveResourceFile(const platform::ResourceStore& resources, int id, std::string_view type, const std::string& path)
{
    const auto bytes = resources.Resource(type, id);
    if (!bytes)
        return false;
    {
        // If the file cannot be opened, the function returns before anything is removed. A failed
        // write or close falls out of this scope to the removal below.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
        file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        file.close();
        if (file)
            return true;
    }
    std::remove(path.c_str());
    return false;
}

std::optional<ui::Picture> PictureFromGifBytes(std::span<const std::uint8_t> bytes)
{
    const auto animation = DecodeGif(bytes);
    if (!animation)
        return std::nullopt;
    // One Next call on a freshly built composer gives the picture that is returned.
    GifComposer composer(*animation);
    return ui::Picture::FromBitmap(composer.Next());
}

std::optional<ImageSize> GifPictureSize(std::span<const std::uint8_t> bytes)
{
    // "GIF87a" or "GIF89a", then the logical screen's width and height, little-endian.
    constexpr std::size_t kHeaderBytes = 10;
    if (bytes.size() < kHeaderBytes || bytes[0] != 'G' || bytes[1] != 'I' || bytes[2] != 'F' || bytes[3] != '8'
        || (bytes[4] != '7' && bytes[4] != '9') || bytes[5] != 'a')
        return std::nullopt;
    const auto field = [&](std::size_t at) {
        // The bytes 0x40 0x01 give 320. Anything above 32767 is clamped to fit ImageSize's int16_t
        // fields, so 0xFF 0xFF gives 32767.
        const int value = bytes[at] | (bytes[at + 1] << 8);
        return static_cast<std::int16_t>(std::min(value, int{std::numeric_limits<std::int16_t>::max()}));
    };
    return ImageSize{field(6), field(8)};
}

} // namespace qfpy::table
