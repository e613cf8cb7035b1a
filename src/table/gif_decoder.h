#pragma once

// GIF87a and GIF89a files read with giflib into frames, and the frames composed into the
// pictures a player shows one after another.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/ui/picture.h"

namespace qfpy::table {

// GIF disposal methods: what happens to a frame's rectangle before the next frame is drawn.
enum class Disposal : std::uint8_t { Unspecified = 0, Keep = 1, ClearToTransparent = 2, RestorePrevious = 3 };

struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int delayMs = 0; // the file's hundredths of a second x 10
    bool hasTransparency = false;
    std::uint8_t transparentIndex = 0;
    Disposal disposal = Disposal::Unspecified;
    // The frame's rectangle, row by row, 0xAARRGGBB: opaque colours, 0 where transparent.
    std::vector<std::uint32_t> argb;
};

struct GifAnimation {
    // The smallest size covering every frame rectangle (the header's screen size is not read).
    int width = 0;
    int height = 0;
    // Passes from the NETSCAPE2.0 block (0 = endless, also when there is no block).
    int loops = 0;
    std::vector<GifFrame> frames;
};

// Largest picture and largest sum of composed pixels over all frames that a file may ask for;
// anything larger is refused as damaged rather than allowed to exhaust memory.
inline constexpr std::int64_t kMaxGifPixels = 2048 * 2048;
inline constexpr std::int64_t kMaxGifTotalPixels = 32 * 1024 * 1024;

// The signature must read GIF87a or GIF89a in any letter case. A file that is damaged,
// truncated, too large or holds no frame gives nothing.
std::optional<GifAnimation> DecodeGif(std::span<const std::uint8_t> bytes);

// Composes frames in order following their disposal methods, starting from a transparent
// picture: each result is the whole picture as shown while that frame is on screen.
class GifComposer {
public:
    explicit GifComposer(const GifAnimation& animation);
    // The picture while the next frame is shown; call once per frame, in order.
    std::shared_ptr<ui::Bitmap> Next();
    bool Done() const { return m_next >= m_animation.frames.size(); }

private:
    const GifAnimation& m_animation;
    std::size_t m_next = 0;
    ui::Bitmap m_canvas;
};

// Every frame composed, in order.
std::vector<std::shared_ptr<ui::Bitmap>> ComposeAll(const GifAnimation& animation);

// Mirrors a picture in place: left-right and/or top-bottom.
void MirrorBitmap(ui::Bitmap& bitmap, bool leftRight, bool topBottom);

// A copy scaled to `width` x `height` with bilinear filtering (transparent edges stay clean:
// colours are blended premultiplied by their alpha). Enlarged by a quarter or more on both axes,
// the outline of the opaque part is drawn as a smooth curve a pixel wide rather than as the
// enlarged steps of the source's pixels (a GIF pixel is either transparent or not).
std::shared_ptr<ui::Bitmap> ScaleBitmap(const ui::Bitmap& source, int width, int height);

} // namespace qfpy::table
