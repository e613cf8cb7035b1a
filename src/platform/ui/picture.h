#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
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

// A bitmap made the first time it is asked for, then kept: work that only some screens need is
// done only for them.
class LazyBitmap {
public:
    using Maker = std::function<std::shared_ptr<const Bitmap>()>;
    explicit LazyBitmap(Maker make)
        : m_make(std::move(make))
    {
    }
    explicit LazyBitmap(std::shared_ptr<const Bitmap> made)
        : m_made(std::move(made))
    {
    }
    const std::shared_ptr<const Bitmap>& Get() const
    {
        if (m_make) {
            m_made = m_make();
            m_make = nullptr;
        }
        return m_made;
    }

private:
    mutable Maker m_make;
    mutable std::shared_ptr<const Bitmap> m_made;
};

// What a control shows: nothing, a picture compiled into the program (by resource id), or a
// bitmap made at run time, which may come with a finer variant of twice its width and height
// for screens of more than one device pixel a logical pixel (the view picks, and asks for it only
// then). Cheap to copy.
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
    // `fine` is taken only when it is exactly twice the size of `bitmap`.
    static Picture FromBitmap(std::shared_ptr<const Bitmap> bitmap, std::shared_ptr<const Bitmap> fine)
    {
        Picture p = FromBitmap(std::move(bitmap));
        if (p.m_bitmap && fine && fine->width == 2 * p.m_bitmap->width && fine->height == 2 * p.m_bitmap->height)
            p.m_fine = std::make_shared<LazyBitmap>(std::move(fine));
        return p;
    }
    // The fine variant made by `makeFine` when it is first asked for (taken, again, only when it
    // comes out exactly twice the size).
    static Picture FromBitmap(std::shared_ptr<const Bitmap> bitmap, LazyBitmap::Maker makeFine)
    {
        Picture p = FromBitmap(std::move(bitmap));
        if (p.m_bitmap && makeFine)
            p.m_fine = std::make_shared<LazyBitmap>(
                [makeFine = std::move(makeFine), width = p.m_bitmap->width, height = p.m_bitmap->height] {
                    auto fine = makeFine();
                    return fine && fine->width == 2 * width && fine->height == 2 * height ? fine : nullptr;
                });
        return p;
    }

    bool IsNone() const { return m_resourceId < 0 && !m_bitmap; }
    bool IsResource() const { return m_resourceId >= 0; }
    int ResourceId() const { return m_resourceId; }
    const std::shared_ptr<const Bitmap>& GetBitmap() const { return m_bitmap; }
    // The bitmap's variant at twice the size, or null.
    std::shared_ptr<const Bitmap> FineBitmap() const { return m_fine ? m_fine->Get() : nullptr; }

    friend bool operator==(const Picture& a, const Picture& b)
    {
        return a.m_resourceId == b.m_resourceId && a.m_bitmap == b.m_bitmap && a.m_fine == b.m_fine;
    }

private:
    int m_resourceId = -1;
    std::shared_ptr<const Bitmap> m_bitmap;
    std::shared_ptr<const LazyBitmap> m_fine;
};

} // namespace qfpy::ui
