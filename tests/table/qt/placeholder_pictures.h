#pragma once

// Stand-in pictures for the numbered picture set: real GIF bytes at each id's listed size, a
// flat colour by kind of picture with a dark edge and the id written on it. Tests and the
// benchmark render the table with them and find controls by their colour.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace qfpy::table::testing {

// Fill colours, 0xAARRGGBB.
enum class PictureKind : std::uint32_t {
    Card = 0xFFFFFFF0,
    CardBack = 0xFF3050A0,
    BarButton = 0xFFB0B0B0,
    PlayButton = 0xFFF0A030,
    Bubble = 0xFFFFF070,
    Portrait = 0xFFA070D0,
    Mark = 0xFF40C0C0,
    Fan = 0xFF2040C0,
    Other = 0xFFD0D0D0,
};

class PlaceholderPictures final : public platform::ResourceStore {
public:
    // Makes every id of the set up front.
    PlaceholderPictures();

    std::optional<std::span<const std::uint8_t>> Resource(std::string_view type, int id) const override;

    static PictureKind KindOf(int id);
    // Width and height of picture `id`, or {0, 0} for an id outside the set.
    static std::pair<int, int> SizeOf(int id);

    // The turn clock's picture (not one of the numbered set), 81 x 38.
    static constexpr int kClockId = 930;

private:
    std::map<int, std::vector<std::uint8_t>> m_gifs;
};

} // namespace qfpy::table::testing
