#pragma once

// Pictures from the resources compiled into the program.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/ui/picture.h"
#include "table/position_layout.h"

namespace qfpy::table {

// Writes the bytes of resource (`type`, `id`) to the file at `path`, replacing what it held.
// False when there is no such resource or the file cannot be written completely; a file that
// failed half way is removed.
bool SaveResourceFile(const platform::ResourceStore& resources, int id, std::string_view type, const std::string& path);

// The first picture of a GIF held in memory, made without any file; nothing when the bytes are
// not a readable GIF.
std::optional<ui::Picture> PictureFromGifBytes(std::span<const std::uint8_t> bytes);

// The picture size a GIF's header names (its logical screen), without decoding it; nothing when
// the bytes do not start with a GIF header.
std::optional<ImageSize> GifPictureSize(std::span<const std::uint8_t> bytes);

} // namespace qfpy::table
