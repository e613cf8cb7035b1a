#pragma once

#include <cstdint>
#include <string>

namespace qfpy::ui {

enum class MouseButton : std::uint8_t { None = 0, Left = 1, Right = 2, Middle = 4 };

// Coordinates are pixels of the control that receives the event (of the form for form events).
struct MouseEvent {
    MouseButton button = MouseButton::None;
    int x = 0;
    int y = 0;
};

// Key codes of the keys the table reacts to; letters and digits use their upper-case ASCII code.
enum class Key : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Alt = 18,
    Escape = 27,
    Space = 32,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Delete = 46,
    C = 67,
    F1 = 112,
    F2 = 113,
    F3 = 114,
    F12 = 123,
};

struct KeyEvent {
    Key key = Key::None;
    std::string text; // UTF-8 text the key produced, if any
    bool shift = false;
    bool control = false;
    bool alt = false;
};

} // namespace qfpy::ui
