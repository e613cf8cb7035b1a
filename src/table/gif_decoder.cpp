/*
 * Reads GIF bytes from memory through giflib into a GifAnimation, then turns its frames into whole
 * pictures that can be mirrored and scaled. DecodeGif walks the file's records in order: a graphic
 * control extension fills a pending record that the next image takes and then clears, and a
 * NETSCAPE2.0 block sets the loop count. ReadFrame checks the size limits, reads palette indices
 * row by row (interlaced files in four passes) and turns them into opaque ARGB, or 0 for the
 * transparent index. GifComposer paints frames onto one canvas following each frame's disposal.
 * ScaleBitmap filters bilinearly and, when it enlarges enough, redraws the outline with
 * SmoothOutline.
 */
#include "table/gif_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

#include <gif_lib.h>

namespace qfpy::table {

namespace {

constexpr std::size_t kSignatureLength = 6; // "GIF89a"
// The file stores delays in hundredths of a second, so a stored 7 becomes 70 ms.
constexpr int kMsPerDelayUnit = 10;
// Every palette colour gets alpha FF, so the value 0 can only mean a transparent pixel; the
// composer relies on that.
constexpr std::uint32_t kOpaque = 0xFF000000u;
// Graphic control block: byte 0 is the length (4), byte 1 packed flags, 2-3 delay, 4 index.
constexpr int kGcbLength = 4;
// Bit 0 of the packed byte flags transparency; disposal is taken from bits 2 and 3, giving 0..3 as
// in Disposal.
constexpr GifByteType kGcbTransparentFlag = 0x01;
constexpr int kGcbDisposalShift = 2;
constexpr GifByteType kGcbDisposalMask = 0x03;
// Application block "NETSCAPE2.0", then a 3-byte sub-block {1, count lo, count hi}.
constexpr std::array<char, 11> kNetscape = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
// The sub-block's length byte is 3: an id byte, then the count's low and high bytes.
constexpr int kLoopSubBlockLength = 3;
// Interlaced rows come in four passes: start row and step of each.
constexpr int kInterlaceStart[4] = {0, 4, 2, 1};
// Pass 1 reads rows 0, 8, 16…, pass 2 rows 4, 12…, pass 3 rows 2, 6, 10…, pass 4 the odd rows, so
// each row is read exactly once.
constexpr int kInterlaceStep[4] = {8, 8, 4, 2};

// Source for giflib's read callback; `position` only grows and never passes the end of `bytes`.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

// Copies at most what is left, so at the end of the data it returns fewer bytes than asked, down
// to 0.
int ReadBytes(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* reader = static_cast<Reader*>(gif->UserData);
    if (length <= 0)
        return 0;
    const std::size_t left = reader->bytes.size() - reader->position;
    const std::size_t n = std::min(left, static_cast<std::size_t>(length));
    std::memcpy(buffer, reader->bytes.data() + reader->position, n);
    reader->position += n;
    return static_cast<int>(n);
}

// Deleter for the unique_ptr, so every early return in DecodeGif closes the handle; the close
// error is ignored.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Compares the first six bytes upper-cased, so "gif89a" passes; fewer than six bytes fail.
bool SignatureOk(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kSignatureLength)
        return false;
    std::array<char, kSignatureLength> upper{};
    for (std::size_t i = 0; i < kSignatureLength; ++i)
        upper[i] = static_cast<char>(std::toupper(bytes[i]));
    return std::memcmp(upper.data(), "GIF89A", kSignatureLength) == 0
        || std::memcmp(upper.data(), "GIF87A", kSignatureLength) == 0;
}

// What the last graphic control block said; it applies to the next image only and is then reset.
struct PendingControl {
    int delayMs = 0;
    bool hasTransparency = false;
    std::uint8_t transparentIndex = 0;
    Disposal disposal = Disposal::Unspecified;
};

// Without any palette, index 3 becomes 0xFF030303.
std::uint32_t Colour(const ColorMapObject* map, GifPixelType index)
{
    if (!map) {
        // No palette at all: a grey ramp, so the picture is at least visible.
        return kOpaque | (std::uint32_t{index} << 16) | (std::uint32_t{index} << 8) | index;
    }
    if (index >= map->ColorCount)
        return kOpaque; // black: an index past the palette's end
    const GifColorType c = map->Colors[index];
    return kOpaque | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
}

// Before reading pixels, checks the frame's own area, the picture it would grow to and the running
// total of pictures. The total adds the covered area, not the frame's: a 20 x 10 frame at (90, 0)
// on a 100 x 100 picture adds 110 x 100 = 11000, because each frame is composed as a whole
// picture.
bool ReadFrame(GifFileType* gif, const PendingControl& control, GifAnimation& out, std::int64_t& totalPixels)
{
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        return false;
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0)
        return false;
    const std::int64_t pixels = std::int64_t{desc.Width} * desc.Height;
    const std::int64_t coverW = std::max<std::int64_t>(out.width, std::int64_t{desc.Left} + desc.Width);
    const std::int64_t coverH = std::max<std::int64_t>(out.height, std::int64_t{desc.Top} + desc.Height);
    totalPixels += coverW * coverH;
    if (pixels > kMaxGifPixels || coverW * coverH > kMaxGifPixels || totalPixels > kMaxGifTotalPixels)
        return false;

    // One palette index per pixel; `row(y)` points at the start of row y, which lets interlaced
    // passes fill rows out of order.
    std::vector<GifPixelType> indices(static_cast<std::size_t>(pixels));
    auto row = [&](int y) { return indices.data() + static_cast<std::size_t>(y) * desc.Width; };
    if (desc.Interlace) {
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kInterlaceStart[pass]; y < desc.Height; y += kInterlaceStep[pass])
                if (DGifGetLine(gif, row(y), desc.Width) == GIF_ERROR)
                    return false;
    } else {
        for (int y = 0; y < desc.Height; ++y)
            if (DGifGetLine(gif, row(y), desc.Width) == GIF_ERROR)
                return false;
    }

    GifFrame frame;
    frame.left = desc.Left;
    frame.top = desc.Top;
    frame.width = desc.Width;
    frame.height = desc.Height;
    frame.delayMs = control.delayMs;
    frame.hasTransparency = control.hasTransparency;
    frame.transparentIndex = control.transparentIndex;
    frame.disposal = control.disposal;
    // Restoring to what was there before the first frame means nothing: keep it.
    if (out.frames.empty() && frame.disposal == Disposal::RestorePrevious)
        frame.disposal = Disposal::Unspecified;
    // A frame's local palette wins over the file's global one, which may also be missing.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    frame.argb.resize(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        frame.argb[i] = (frame.hasTransparency && indices[i] == frame.transparentIndex) ? 0 : Colour(map, indices[i]);
    // The picture only grows, so its size covers every frame read so far.
    out.width = static_cast<int>(coverW);
    out.height = static_cast<int>(coverH);
    out.frames.push_back(std::move(frame));
    return true;
}

// Reads one extension and drains its sub-blocks. A graphic control block sets the pending delay,
// flags and index. After a NETSCAPE2.0 header, only the first following sub-block is examined for
// the loop count: {3, 1, 5, 0} gives loops = 5.
bool ReadExtension(GifFileType* gif, PendingControl& control, GifAnimation& out)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return false;
    bool netscape = false;
    if (block && code == GRAPHICS_EXT_FUNC_CODE && block[0] >= kGcbLength) {
        control.hasTransparency = (block[1] & kGcbTransparentFlag) != 0;
        control.disposal = static_cast<Disposal>((block[1] >> kGcbDisposalShift) & kGcbDisposalMask);
        // Delay bytes 0x0A, 0x00 give 10 x 10 = 100 ms.
        control.delayMs = (block[2] | (block[3] << 8)) * kMsPerDelayUnit;
        control.transparentIndex = block[4];
    } else if (block && code == APPLICATION_EXT_FUNC_CODE && block[0] == kNetscape.size()
        && std::memcmp(block + 1, kNetscape.data(), kNetscape.size()) == 0) {
        netscape = true;
    }
    // The remaining sub-blocks are read until giflib returns null, so the next record type is read
    // from the right place.
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
        if (netscape && block) {
            if (block[0] == kLoopSubBlockLength)
                out.loops = block[2] | (block[3] << 8);
            netscape = false;
        }
    }
    return true;
}

} // namespace

std::optional<GifAnimation> DecodeGif(std::span<const std::uint8_t> bytes)
{
    if (!SignatureOk(bytes))
        return std::nullopt;
    // giflib wants the upper-case stamp; the rest of the file is read as it is.
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    for (std::size_t i = 0; i < kSignatureLength; ++i)
        copy[i] = static_cast<std::uint8_t>(std::toupper(copy[i]));
    Reader reader{copy, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadBytes, &error));
    if (!gif)
        return std::nullopt;

    GifAnimation out;
    PendingControl control;
    std::int64_t totalPixels = 0;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    // Record types other than images and extensions are skipped; the terminator ends the loop.
    do {
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return std::nullopt;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (!ReadFrame(gif.get(), control, out, totalPixels))
                return std::nullopt;
            // Cleared so that a frame without its own control block gets no delay, no transparency
            // and unspecified disposal.
            control = PendingControl{};
        } else if (type == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(gif.get(), control, out))
                return std::nullopt;
        }
    } while (type != TERMINATE_RECORD_TYPE);
    if (out.frames.empty())
        return std::nullopt;
    return out;
}

// Holds a reference to the animation, which must outlive the composer; the canvas starts fully
// transparent (all 0).
GifComposer::GifComposer(const GifAnimation& animation)
    : m_animation(animation)
    , m_canvas(animation.width, animation.height, 0)
{
}

// Draws the frame's opaque pixels over the canvas and copies the result. Only then is the disposal
// applied, so it affects what the next frame is drawn on, not this picture.
std::shared_ptr<ui::Bitmap> GifComposer::Next()
{
    if (Done())
        return nullptr;
    const GifFrame& frame = m_animation.frames[m_next++];
    std::vector<std::uint32_t> saved;
    // The whole canvas is saved before drawing, because RestorePrevious returns to exactly this
    // state.
    if (frame.disposal == Disposal::RestorePrevious)
        saved = m_canvas.argb;
    const int w = m_canvas.width;
    // Frames lie inside the picture: its size covers every frame rectangle.
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const std::uint32_t c = frame.argb[static_cast<std::size_t>(y) * frame.width + x];
            // Transparent pixels leave the canvas below unchanged.
            if (c != 0)
                m_canvas.argb[static_cast<std::size_t>(frame.top + y) * w + frame.left + x] = c;
        }
    auto shown = std::make_shared<ui::Bitmap>(m_canvas);
    if (frame.disposal == Disposal::ClearToTransparent) {
        for (int y = 0; y < frame.height; ++y)
            std::fill_n(
                m_canvas.argb.begin() + static_cast<std::ptrdiff_t>((frame.top + y) * w + frame.left), frame.width, 0u);
    } else if (frame.disposal == Disposal::RestorePrevious) {
        m_canvas.argb = std::move(saved);
    }
    return shown;
}

// Yields one picture per frame.
std::vector<std::shared_ptr<ui::Bitmap>> ComposeAll(const GifAnimation& animation)
{
    std::vector<std::shared_ptr<ui::Bitmap>> out;
    GifComposer composer(animation);
    while (!composer.Done())
        out.push_back(composer.Next());
    return out;
}

// Left-right reverses each row. Top-bottom swaps row y with row h-1-y for the top half, so the
// middle row of an odd height stays put.
void MirrorBitmap(ui::Bitmap& bitmap, bool leftRight, bool topBottom)
{
    const auto w = static_cast<std::size_t>(bitmap.width);
    const auto h = static_cast<std::size_t>(bitmap.height);
    if (leftRight)
        for (std::size_t y = 0; y < h; ++y)
            std::reverse(bitmap.argb.begin() + static_cast<std::ptrdiff_t>(y * w),
                bitmap.argb.begin() + static_cast<std::ptrdiff_t>((y + 1) * w));
    if (topBottom)
        for (std::size_t y = 0; y < h / 2; ++y)
            std::swap_ranges(bitmap.argb.begin() + static_cast<std::ptrdiff_t>(y * w),
                bitmap.argb.begin() + static_cast<std::ptrdiff_t>((y + 1) * w),
                bitmap.argb.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * w));
}

namespace {

// An enlargement of a quarter or more; ScaleBitmap requires it on both axes.
constexpr double kSmoothOutlineFrom = 1.25;

// A box blur of `radius` over rows and then columns, edges repeated, of one plane of values.
void BoxBlur(std::vector<double>& plane, int width, int height, int radius)
{
    std::vector<double> line;
    // Each line is averaged into a scratch copy and written back afterwards, so every average uses
    // the unblurred values. Clamping repeats the edge: radius 1 over [0, 3, 6] gives [1, 3, 5].
    auto pass = [&](int count, int length, auto index) {
        for (int k = 0; k < count; ++k) {
            line.assign(static_cast<std::size_t>(length), 0.0);
            for (int i = 0; i < length; ++i) {
                double sum = 0;
                for (int d = -radius; d <= radius; ++d)
                    sum += plane[index(k, std::clamp(i + d, 0, length - 1))];
                line[static_cast<std::size_t>(i)] = sum / (2 * radius + 1);
            }
            for (int i = 0; i < length; ++i)
                plane[index(k, i)] = line[static_cast<std::size_t>(i)];
        }
    };
    const auto w = static_cast<std::size_t>(width);
    // Rows first, then columns; both index into the same row-major plane.
    pass(height, width, [w](int y, int x) { return static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x); });
    pass(width, height, [w](int x, int y) { return static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x); });
}

// Redraws the outline of an enlarged bitmap: its alpha, blurred over about the enlargement,
// is cut again at one half with a soft edge a pixel wide, which follows the shape's curve
// instead of the source's pixel steps. Colours inside stay as they are; pixels that the new
// outline takes in get the blurred colour of their neighbours.
void SmoothOutline(ui::Bitmap& bitmap, double enlarged)
{
    // Blur radius is half the enlargement, rounded, at least 1: enlargement 3 gives lround(1.5) =
    // 2.
    const int radius = std::max(1, static_cast<int>(std::lround(enlarged / 2)));
    const std::size_t n = bitmap.argb.size();
    // Colours are premultiplied by alpha, so transparent pixels add nothing to the blurred
    // colours.
    std::vector<double> a(n), r(n), g(n), b(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t p = bitmap.argb[i];
        const double alpha = ((p >> 24) & 0xFF) / 255.0;
        a[i] = alpha;
        r[i] = alpha * ((p >> 16) & 0xFF);
        g[i] = alpha * ((p >> 8) & 0xFF);
        b[i] = alpha * (p & 0xFF);
    }
    std::vector<double> softA = a, softR = r, softG = g, softB = b;
    for (int pass = 0; pass < 2; ++pass)
        for (auto* plane : {&softA, &softR, &softG, &softB})
            BoxBlur(*plane, bitmap.width, bitmap.height, radius);
    // The blurred edge rises by about 1 / (2 radius + 1) a pixel: cut over one pixel round 0.5.
    const double halfWidth = 0.5 / (2 * radius + 1);
    for (std::size_t i = 0; i < n; ++i) {
        // Smoothstep across the cut: with radius 2, halfWidth is 0.1, and softA 0.45 gives t =
        // 0.25 and alpha ≈ 0.156.
        const double t = std::clamp((softA[i] - (0.5 - halfWidth)) / (2 * halfWidth), 0.0, 1.0);
        const double alpha = t * t * (3 - 2 * t);
        if (alpha <= 0) {
            bitmap.argb[i] = 0;
            continue;
        }
        // The pixel's own colour where it had one, else its neighbours'.
        const bool own = a[i] >= 0.5;
        // Dividing by the same alpha that premultiplied the channels gives back straight colour;
        // zero weight would divide by zero, so that pixel stays transparent.
        const double weight = own ? a[i] : softA[i];
        if (weight <= 0) {
            bitmap.argb[i] = 0;
            continue;
        }
        auto channel = [&](double premultiplied) {
            return static_cast<std::uint32_t>(std::clamp(std::lround(premultiplied / weight), 0L, 255L));
        };
        const auto alpha8 = static_cast<std::uint32_t>(std::clamp(std::lround(alpha * 255), 0L, 255L));
        bitmap.argb[i] = (alpha8 << 24) | (channel(own ? r[i] : softR[i]) << 16) | (channel(own ? g[i] : softG[i]) << 8)
            | channel(own ? b[i] : softB[i]);
    }
}

} // namespace

// When any size is not positive, the result is returned untouched, all transparent.
std::shared_ptr<ui::Bitmap> ScaleBitmap(const ui::Bitmap& source, int width, int height)
{
    auto out = std::make_shared<ui::Bitmap>(width, height, 0);
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0)
        return out;
    const double fx = static_cast<double>(source.width) / width;
    const double fy = static_cast<double>(source.height) / height;
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, source.width - 1);
        y = std::clamp(y, 0, source.height - 1);
        return source.argb[static_cast<std::size_t>(y) * source.width + x];
    };
    for (int y = 0; y < height; ++y) {
        // Pixel centres are mapped to pixel centres: 2 wide scaled to 4 wide gives sx = -0.25 for
        // x = 0, so x0 = -1 (clamped to 0) and wx = 0.75.
        const double sy = (y + 0.5) * fy - 0.5;
        const int y0 = static_cast<int>(std::floor(sy));
        const double wy = sy - y0;
        for (int x = 0; x < width; ++x) {
            const double sx = (x + 0.5) * fx - 0.5;
            const int x0 = static_cast<int>(std::floor(sx));
            const double wx = sx - x0;
            const std::uint32_t p[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
            // The four bilinear weights always sum to 1.
            const double weight[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
            double a = 0, r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                const double pa = ((p[k] >> 24) & 0xFF) / 255.0;
                a += weight[k] * pa;
                r += weight[k] * pa * ((p[k] >> 16) & 0xFF);
                g += weight[k] * pa * ((p[k] >> 8) & 0xFF);
                b += weight[k] * pa * (p[k] & 0xFF);
            }
            std::uint32_t pixel = 0;
            // Where all four neighbours are transparent, `a` is 0 and the pixel stays 0 rather
            // than dividing by zero.
            if (a > 0) {
                auto channel
                    = [&](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v / a), 0L, 255L)); };
                const auto alpha = static_cast<std::uint32_t>(std::clamp(std::lround(a * 255), 0L, 255L));
                pixel = (alpha << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
            }
            out->argb[static_cast<std::size_t>(y) * width + x] = pixel;
        }
    }
    // The smaller factor decides: 32 to 64 wide and 32 to 40 high gives 2 and 1.25, so smoothing
    // runs with radius lround(0.625) = 1.
    const double enlarged = std::min(1.0 / fx, 1.0 / fy);
    if (enlarged >= kSmoothOutlineFrom)
        SmoothOutline(*out, enlarged);
    return out;
}

} // namespace qfpy::table
