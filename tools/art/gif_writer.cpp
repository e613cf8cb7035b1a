/*
 * Encodes a picture as a GIF through giflib. The file gets a screen descriptor, an optional
 * looping block, and then, for each frame, a graphics control extension, a local palette and
 * indexed rows. IndexFrame turns a frame into that palette and its indices. Pixels with alpha
 * below 128 take a transparent index placed after the last real colour. Other pixels are blended
 * onto the matte and get an exact palette when there are at most 255 of them, or a dithered median
 * cut otherwise. A unique_ptr closes the file on every early failure; the success path closes it
 * explicitly so the result can be checked.
 */
#include "gif_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace qfpy::art {

namespace {

constexpr int kOpaqueFrom = 128; // alpha at which a pixel is drawn rather than transparent
constexpr int kMaxColours = 255; // the 256th palette entry is the transparent one
constexpr int kColourResolution = 8;
// Identifier of the well-known application extension that carries a loop count.
constexpr std::array<GifByteType, 11> kNetscapeId = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
// Sub-block id 1 says that a 16-bit loop count follows.
constexpr GifByteType kLoopSubBlockId = 1;

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        // This deleter discards the close error; it only runs on failure paths, after WriteGif has
        // already chosen its message.
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct MapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Straight (not premultiplied) colour of an opaque-enough pixel, blended onto the matte.
std::uint32_t Flatten(QRgb premultiplied, const QColor& matte)
{
    // a is at least kOpaqueFrom here, so inv is at most 127.
    const int a = qAlpha(premultiplied);
    const int inv = 255 - a;
    // Premultiplied channels already carry a; add the matte's share.
    const int r = std::min(255, qRed(premultiplied) + (matte.red() * inv + 127) / 255);
    const int g = std::min(255, qGreen(premultiplied) + (matte.green() * inv + 127) / 255);
    const int b = std::min(255, qBlue(premultiplied) + (matte.blue() * inv + 127) / 255);
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

int PaletteSizeFor(int entries)
{
    // Palette sizes are powers of two, with 2 as the smallest. 4 entries give 4, 5 give 8, and 256
    // give 256.
    int size = 2;
    while (size < entries)
        size *= 2;
    return size;
}

// Palette and pixel indices of one frame. Pixels with alpha below kOpaqueFrom get `transparent`.
struct Indexed {
    std::vector<GifColorType> colours;
    std::vector<GifByteType> pixels;
    int transparent = 0;
};

Indexed IndexFrame(const QImage& source, const QColor& matte)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(w) * h, 0);
    std::vector<bool> opaque(rgb.size(), false);
    // A std::map keeps the colours ascending and merges duplicates; the mapped index is filled in
    // later.
    std::map<std::uint32_t, int> unique;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (qAlpha(line[x]) >= kOpaqueFrom) {
                opaque[i] = true;
                rgb[i] = Flatten(line[x], matte);
                unique.emplace(rgb[i], 0);
            }
        }
    }

    Indexed out;
    out.pixels.assign(rgb.size(), 0);
    // One slot of the 256 is kept for transparency, so an exact palette can hold only 255 colours.
    if (unique.size() <= static_cast<std::size_t>(kMaxColours)) {
        // Few colours: an exact palette in colour order.
        int next = 0;
        // Indices follow ascending colour order.
        for (auto& [colour, index] : unique) {
            index = next++;
            out.colours.push_back({static_cast<GifByteType>(colour >> 16), static_cast<GifByteType>(colour >> 8),
                static_cast<GifByteType>(colour)});
        }
        for (std::size_t i = 0; i < rgb.size(); ++i)
            if (opaque[i])
                out.pixels[i] = static_cast<GifByteType>(unique[rgb[i]]);
    } else {
        // Many colours: median cut over the opaque pixels only. The quantizer keeps five bits
        // a channel, which turns smooth gradients into rings; an ordered dither of up to one
        // such step before it spreads each ring edge into a fine pattern.
        static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        // Bayer thresholds run from 0 to 15, so a channel rises by 0 to 7 and is clamped. For
        // example, 250 with threshold 15 gives 257, stored as 255.
        auto dither = [](std::uint32_t channel, int threshold) {
            return static_cast<GifByteType>(std::min<int>(255, static_cast<int>(channel & 0xFF) + threshold / 2));
        };
        std::vector<GifByteType> r, g, b;
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            if (!opaque[i])
                continue;
            // Row and column come from the full-image position, so the 4 x 4 pattern stays aligned
            // to the image and not to the list of opaque pixels.
            const int t = kBayer[(i / w) % 4][(i % w) % 4];
            r.push_back(dither(rgb[i] >> 16, t));
            g.push_back(dither(rgb[i] >> 8, t));
            b.push_back(dither(rgb[i], t));
        }
        // The opaque pixels are passed as a single row r.size() wide.
        std::vector<GifByteType> indices(r.size(), 0);
        std::vector<GifColorType> map(256);
        // `size` is both input and output: up to 255 colours are requested, and the number
        // actually made is written back.
        int size = kMaxColours;
        GifQuantizeBuffer(
            static_cast<unsigned>(r.size()), 1, &size, r.data(), g.data(), b.data(), indices.data(), map.data());
        // Only the colours the quantizer filled are kept.
        out.colours.assign(map.begin(), map.begin() + size);
        std::size_t k = 0;
        // `indices` follows the order in which opaque pixels were gathered, so k walks it in step.
        for (std::size_t i = 0; i < rgb.size(); ++i)
            if (opaque[i])
                out.pixels[i] = indices[k++];
    }
    // The transparent index is the first free slot. 12 colours give index 12, and 255 colours give
    // 255, which still fits in a byte.
    out.transparent = static_cast<int>(out.colours.size());
    for (std::size_t i = 0; i < rgb.size(); ++i)
        if (!opaque[i])
            out.pixels[i] = static_cast<GifByteType>(out.transparent);
    // A placeholder colour for the transparent slot.
    out.colours.push_back({0, 0, 0});
    return out;
}

} // namespace

bool WriteGif(const Picture& picture, int scale, const QString& path, QString* error)
{
    int code = 0;
    // `false` lets an existing file be overwritten.
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpenFileName(path.toLocal8Bit().constData(), false, &code));
    auto fail = [&](const char* what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromLatin1(what));
        return false;
    };
    if (!gif)
        return fail("cannot open for writing");
    // Selects GIF89, which the extension blocks need.
    EGifSetGifVersion(gif.get(), true);
    // The screen is the logical size times the scale. There is no global colour map, so every
    // frame carries its own.
    if (EGifPutScreenDesc(gif.get(), picture.width * scale, picture.height * scale, kColourResolution, 0, nullptr)
        == GIF_ERROR)
        return fail("screen descriptor");

    if (picture.loops >= 0) {
        // The loop count is stored low byte first: 300 becomes 0x2C, 0x01. A negative count writes
        // no block at all.
        const GifByteType loop[3] = {kLoopSubBlockId, static_cast<GifByteType>(picture.loops & 0xFF),
            static_cast<GifByteType>((picture.loops >> 8) & 0xFF)};
        if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
            || EGifPutExtensionBlock(gif.get(), static_cast<int>(kNetscapeId.size()), kNetscapeId.data()) == GIF_ERROR
            || EGifPutExtensionBlock(gif.get(), 3, loop) == GIF_ERROR
            || EGifPutExtensionTrailer(gif.get()) == GIF_ERROR)
            return fail("loop block");
    }

    for (const Frame& frame : picture.frames) {
        // A frame made without Blank() would come out at a quarter of its place on a 2x screen.
        if (frame.image.devicePixelRatio() != scale)
            return fail("a frame drawn at another scale than its picture");
        Indexed indexed = IndexFrame(frame.image, picture.matte);
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = frame.disposal;
        gcb.UserInputFlag = false;
        gcb.DelayTime = frame.delayCs;
        // Marks the slot appended by IndexFrame as transparent for this frame.
        gcb.TransparentColor = indexed.transparent;
        GifByteType extension[4];
        // Packs the control block into the four bytes of a graphics extension.
        const size_t length = EGifGCBToExtension(&gcb, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR)
            return fail("graphic control block");

        const int paletteSize = PaletteSizeFor(static_cast<int>(indexed.colours.size()));
        // Black entries pad the palette up to its power-of-two size.
        indexed.colours.resize(static_cast<std::size_t>(paletteSize), GifColorType{0, 0, 0});
        std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(paletteSize, indexed.colours.data()));
        const int w = frame.image.width();
        const int h = frame.image.height();
        if (!map
            || EGifPutImageDesc(gif.get(), frame.offset.x() * scale, frame.offset.y() * scale, w, h, false, map.get())
                == GIF_ERROR)
            return fail("image descriptor");
        for (int y = 0; y < h; ++y)
            if (EGifPutLine(gif.get(), indexed.pixels.data() + static_cast<std::size_t>(y) * w, w) == GIF_ERROR)
                return fail("pixels");
    }
    // Released so the deleter does not close the file a second time. The explicit close reports
    // the final write's result, which the deleter would discard.
    GifFileType* raw = gif.release();
    if (EGifCloseFile(raw, &code) == GIF_ERROR)
        return fail("close");
    return true;
}

} // namespace qfpy::art
