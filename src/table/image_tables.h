#pragma once

// Which picture id shows what: the lookup tables built once the screen scale is known.

#include <array>
#include <optional>

#include "platform/platform.h"
#include "platform/ui/control.h"
#include "platform/ui/picture.h"

namespace qfpy::table {

struct ImageTables {
    std::array<int, 64> CardFaceRes{}; // 0 = no card
    std::array<int, 64> SmallCardRes{};
    std::array<int, 20> BarButtonRes{};
    std::array<int, 8> DialogButtonRes{};
    std::array<int, 15> PlayButtonRes{};
    std::array<int, 8> BidButtonRes{};
    std::array<int, 33> BubbleRes{};
    std::array<int, 20> AvatarRes{};
    std::array<int, 3> ReadyRes{};
};

// `smallScreen`: the table runs at the reduced scale.
ImageTables BuildImageTables(bool smallScreen);

// The picture of resource `id`, or nothing when the program holds no such picture (the caller
// then leaves its control's picture as it is).
std::optional<ui::Picture> LoadGifResource(const platform::ResourceStore& resources, int id);

// Sets the control's picture when the resource exists; otherwise leaves it unchanged.
void LoadGifInto(const platform::ResourceStore& resources, ui::Control& control, int id);

} // namespace qfpy::table
