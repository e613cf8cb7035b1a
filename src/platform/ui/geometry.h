#pragma once

#include <algorithm>
#include <utility>

namespace qfpy::ui {

// Position and size in pixels of the container.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    // Negative sizes read as 0. True when anything changed.
    bool Assign(int l, int t, int w, int h)
    {
        const Rect next{l, t, std::max(w, 0), std::max(h, 0)};
        if (next == *this)
            return false;
        *this = next;
        return true;
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Stores `value` in `member`; true when that changed it (so the view must be told).
template <class T> bool Assign(T& member, T value)
{
    if (member == value)
        return false;
    member = std::move(value);
    return true;
}

} // namespace qfpy::ui
