#include "platform/qt/qt_resource_store.h"

#include <QFile>
#include <QString>

namespace qfpy::platform {

std::optional<std::span<const std::uint8_t>> QtResourceStore::Resource(std::string_view type, int id) const
{
    // Types are folder names: nothing that could climb out of the resource tree.
    if (type.empty() || id < 0)
        return std::nullopt;
    for (const char c : type)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return std::nullopt;

    auto key = std::make_pair(std::string(type), id);
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        const QString typeName = QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size()));
        QFile file(QStringLiteral(":/%1/%2.%3").arg(typeName).arg(id).arg(typeName.toLower()));
        QByteArray bytes; // null when missing
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
            if (bytes.isNull())
                bytes = QByteArray("", 0); // an empty resource is still a resource
        }
        it = m_cache.emplace(std::move(key), std::move(bytes)).first;
    }
    if (it->second.isNull())
        return std::nullopt;
    return std::span(
        reinterpret_cast<const std::uint8_t*>(it->second.constData()), static_cast<std::size_t>(it->second.size()));
}

} // namespace qfpy::platform
