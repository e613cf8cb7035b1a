#pragma once

#include <map>
#include <string>
#include <utility>

#include <QByteArray>

#include "platform/platform.h"

namespace qfpy::platform {

// Resources compiled into the program with the Qt resource system: type "GIF", id N is the
// resource ":/GIF/N.gif". Bytes read once are kept, so the returned spans stay valid for the
// life of the store.
class QtResourceStore final : public ResourceStore {
public:
    std::optional<std::span<const std::uint8_t>> Resource(std::string_view type, int id) const override;

private:
    // Keyed by (type, id); a missing resource is remembered as null.
    mutable std::map<std::pair<std::string, int>, QByteArray> m_cache;
};

} // namespace qfpy::platform
