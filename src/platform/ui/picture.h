#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qfpy::ui {

// A colour as the system writes it: 0x00BBGGRR, so 255 is red and 65280 is green.
using Colour = std::uint32_t;

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kRed = 0x0000FF;
inline constexpr Colour kGreen = 0x00FF00;

// Pixels made by the program itself (an animation frame), 0xAARRGGBB row by row.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;

    Bitmap() = default;
    Bitmap(int w, int h, std::uint32_t fill = 0)
        : width(w < 0 ? 0 : w)
        , height(h < 0 ? 0 : h)
        , argb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill)
    {
    }
};

// What a control shows: nothing, a picture compiled into the program (by resource id), or a
// bitmap made at run time, which may come with a finer variant of twice its width and height
// for screens of more than one device pixel a logical pixel (the view picks). Cheap to copy.
class Picture {
public:
    Picture() = default;
    static Picture FromResource(int id)
    {
        Picture p;
        p.m_resourceId = id;
        return p;
    }
    static Picture FromBitmap(std::shared_ptr<const Bitmap> bitmap)
    {
        Picture p;
        p.m_bitmap = std::move(bitmap);
        return p;
    }
    // `fine` is kept only when it is exactly twice the size of `bitmap`.
    static Picture FromBitmap(std::shared_ptr<const Bitmap> bitmap, std::shared_ptr<const Bitmap> fine)
    {
        Picture p = FromBitmap(std::move(bitmap));
        if (p.m_bitmap && fine && fine->width == 2 * p.m_bitmap->width && fine->height == 2 * p.m_bitmap->height)
            p.m_fine = std::move(fine);
        return p;
    }

    bool IsNone() const { return m_resourceId < 0 && !m_bitmap; }
    bool IsResource() const { return m_resourceId >= 0; }
    int ResourceId() const { return m_resourceId; }
    const std::shared_ptr<const Bitmap>& GetBitmap() const { return m_bitmap; }
    // The bitmap's variant at twice the size, or null.
    const std::shared_ptr<const Bitmap>& FineBitmap() const { return m_fine; }

    friend bool operator==(const Picture& a, const Picture& b)
    {
        return a.m_resourceId == b.m_resourceId && a.m_bitmap == b.m_bitmap && a.m_fine == b.m_fine;
    }

private:
    int m_resourceId = -1;
    std::shared_ptr<const Bitmap> m_bitmap;
    std::shared_ptr<const Bitmap> m_fine;
};

} // namespace qfpy::ui
