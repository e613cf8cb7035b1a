#include "table/image_resource.h"

#include <cstdio>
#include <fstream>

#include "table/gif_decoder.h"

namespace qfpy::table {

bool SaveResourceFile(const platform::ResourceStore& resources, int id, std::string_view type, const std::string& path)
{
    const auto bytes = resources.Resource(type, id);
    if (!bytes)
        return false;
    {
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
    GifComposer composer(*animation);
    return ui::Picture::FromBitmap(composer.Next());
}

} // namespace qfpy::table
