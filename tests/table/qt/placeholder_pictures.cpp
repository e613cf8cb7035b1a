/*
 * Builds a GIF for every id in the range table once, at construction. Each picture is a flat fill
 * in its kind's colour, with a dark one-pixel edge and the id written in the middle. giflib
 * encodes it into an in-memory byte vector, which is kept in a map keyed by id. KindOf chooses the
 * fill from fixed id bands, SizeOf and the constructor read the same range table, and Resource
 * hands out a view of the stored bytes. Spans returned by Resource point into the map, so they
 * last only as long as the object does.
 */
#include "placeholder_pictures.h"

#include <array>
#include <stdexcept>
#include <string>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <gif_lib.h>

namespace qfpy::table::testing {

namespace {

// One row of the picture set: ids first to last inclusive, all of the same width and height in
// pixels.
struct Range {
    int first;
    int last;
    int width;
    int height;
};

// Ids and sizes of the picture set, full and small-screen pictures alike.
constexpr std::array kRanges{
    Range{3, 17, 92, 122},
    Range{18, 18, 78, 103},
    Range{19, 63, 92, 122},
    Range{150, 151, 48, 30},
    Range{152, 169, 55, 31},
    Range{170, 177, 70, 29},
    Range{178, 186, 66, 38},
    Range{187, 192, 62, 25},
    Range{212, 220, 66, 38},
    Range{221, 238, 131, 102},
    Range{240, 259, 85, 90},
    Range{280, 282, 57, 29},
    Range{283, 300, 43, 24},
    Range{301, 354, 72, 95},
    Range{361, 383, 131, 102},
    Range{516, 519, 57, 13},
    Range{520, 520, 61, 81},
    Range{603, 663, 48, 62},
    Range{811, 811, 108, 200},
    Range{812, 814, 240, 200},
    Range{815, 815, 84, 156},
    Range{816, 818, 188, 157},
    Range{821, 821, 146, 126},
    Range{822, 824, 220, 175},
    Range{825, 825, 114, 98},
    Range{826, 828, 172, 137},
    Range{831, 831, 216, 200},
    Range{832, 834, 240, 200},
    Range{835, 835, 169, 156},
    Range{836, 838, 188, 157},
    Range{840, 841, 100, 110},
    Range{PlaceholderPictures::kClockId, PlaceholderPictures::kClockId, 81, 38},
};

constexpr int kGifColours = 256;
constexpr QRgb kEdge = 0xFF202020;

// giflib output callback: appends each chunk to the vector given to EGifOpen as user data and
// reports the full length as written.
int WriteBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

std::vector<std::uint8_t> Gif(const QImage& picture)
{
    // Thresholding without dithering keeps each flat fill as one palette entry instead of a
    // speckled mix.
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    std::array<GifColorType, kGifColours> colours{};
    const auto table = indexed.colorTable();
    // At most 256 entries are copied; any palette slots past the image's colour table stay zeroed.
    for (int i = 0; i < table.size() && i < kGifColours; ++i)
        colours[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(qRed(table[i])),
            static_cast<GifByteType>(qGreen(table[i])), static_cast<GifByteType>(qBlue(table[i]))};
    std::vector<std::uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteBytes, &error);
    if (gif == nullptr)
        throw std::runtime_error("EGifOpen failed");
    ColorMapObject* map = GifMakeMapObject(kGifColours, colours.data());
    EGifSetGifVersion(gif, true);
    // Colour resolution 8 and background index 0. The image descriptor covers the whole screen
    // with no local map, so the global map set here applies.
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    // The map is freed whether or not the writes above succeeded.
    GifFreeMapObject(map);
    // Close runs even after a failed line, so the handle is released before the throw.
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok)
        throw std::runtime_error("writing a GIF failed");
    return bytes;
}

} // namespace

PictureKind PlaceholderPictures::KindOf(int id)
{
    // Id 18 also lies inside the card band 3 to 63, so the card-back test must come first.
    if (id == 18 || id == 520)
        return PictureKind::CardBack;
    if ((id >= 3 && id <= 63) || (id >= 301 && id <= 354) || (id >= 603 && id <= 663))
        return PictureKind::Card;
    if ((id >= 150 && id <= 177) || (id >= 283 && id <= 300))
        return PictureKind::BarButton;
    if (id >= 178 && id <= 220)
        return PictureKind::PlayButton;
    if ((id >= 221 && id <= 238) || (id >= 361 && id <= 383))
        return PictureKind::Bubble;
    if (id >= 240 && id <= 259)
        return PictureKind::Portrait;
    if (id >= 280 && id <= 282)
        return PictureKind::Mark;
    if (id >= 811 && id <= 838)
        return PictureKind::Fan;
    return PictureKind::Other;
}

// The first matching row wins; for example, id 160 falls in 152 to 169 and gives 55 × 31.
std::pair<int, int> PlaceholderPictures::SizeOf(int id)
{
    for (const Range& r : kRanges)
        if (id >= r.first && id <= r.last)
            return {r.width, r.height};
    return {0, 0};
}

PlaceholderPictures::PlaceholderPictures()
{
    QFont font;
    font.setPixelSize(10);
    for (const Range& r : kRanges) {
        for (int id = r.first; id <= r.last; ++id) {
            QImage picture(r.width, r.height, QImage::Format_RGB32);
            // The kind's 0xAARRGGBB value is used as the fill as it stands, so tests can compare
            // pixels against the enum.
            picture.fill(static_cast<QRgb>(KindOf(id)));
            QPainter painter(&picture);
            painter.setPen(QColor::fromRgb(kEdge));
            // Using width − 1 and height − 1 keeps the outline on the last column and row instead
            // of past them.
            painter.drawRect(0, 0, r.width - 1, r.height - 1);
            painter.setFont(font);
            painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(id));
            painter.end();
            // If an id were listed in two rows, the later row's picture would replace the earlier
            // one.
            m_gifs[id] = Gif(picture);
        }
    }
}

std::optional<std::span<const std::uint8_t>> PlaceholderPictures::Resource(std::string_view type, int id) const
{
    const auto it = m_gifs.find(id);
    // An unknown id and any type other than "GIF" both give nullopt.
    if (type != "GIF" || it == m_gifs.end())
        return std::nullopt;
    return std::span<const std::uint8_t>(it->second);
}

} // namespace qfpy::table::testing
