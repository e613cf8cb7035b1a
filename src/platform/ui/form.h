#pragma once

// A window of the table and the controls it holds. Input arrives here from a view (or a test)
// in form pixels and is routed to the control that should get it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace qfpy::ui {

enum class WindowState : std::uint8_t { Normal, Minimized };

// Told about every change a view must show. All calls happen on the UI thread, synchronously.
class Observer {
public:
    virtual ~Observer() = default;
    virtual void FormChanged(Form& form) = 0;
    virtual void ControlAdded(Control& control) = 0;
    virtual void ControlChanged(Control& control) = 0;
    // The stacking order among the children of `container` (nullptr: the form) changed.
    virtual void StackingChanged(Form& form, Control* container) = 0;
    virtual void FocusChanged(Form& form) = 0;
};

// The window's outline: the pixels of `picture` that are not `keyColour` (0x00BBGGRR).
struct Shape {
    Picture picture;
    Colour keyColour = 0;
};

class Form {
public:
    explicit Form(std::string name);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    ~Form();

    const std::string& Name() const { return m_name; }

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    int Left() const { return m_rect.left; }
    int Top() const { return m_rect.top; }
    int Width() const { return m_rect.width; }
    int Height() const { return m_rect.height; }
    void Move(int left, int top);
    void Move(int left, int top, int width, int height);
    bool Visible() const { return m_visible; }
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    void SetVisible(bool visible);
    // Puts the window above the other windows of the program. Each call counts, so a view can
    // tell a new request from one it has carried out.
    void BringToFront();
    unsigned RaiseCount() const { return m_raiseCount; }
    // Lets the window follow the mouse while the button now held down stays down, as when it is
    // dragged by its caption. The view carries it out; each call counts, like BringToFront.
    void StartMove();
    unsigned MoveCount() const { return m_moveCount; }
    WindowState GetWindowState() const { return m_windowState; }
    void SetWindowState(WindowState state);
    bool Topmost() const { return m_topmost; }
    void SetTopmost(bool topmost);
    // 0 (invisible) .. 255 (opaque).
    int Opacity() const { return m_opacity; }
    void SetOpacity(int opacity);
    const std::optional<Shape>& GetShape() const { return m_shape; }
    void SetShape(Picture picture, Colour keyColour);
    void ClearShape();
    // Drawn without the system's frame and caption (the table paints its own).
    bool Frameless() const { return m_frameless; }
    void SetFrameless(bool frameless);
    // A window that never takes the keyboard: shown without becoming the active window (a
    // speech bubble must not take the typing away from the table).
    bool TakesFocus() const { return m_takesFocus; }
    void SetTakesFocus(bool takesFocus);
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }

    // Adds a control on the form, or inside `container` (a picture surface of this form).
    template <class T> T& Add(std::string name, Control* container = nullptr, int index = -1)
    {
        auto owned = std::make_unique<T>(*this, std::move(name), index, container);
        T& control = *owned;
        Adopt(std::move(owned));
        return control;
    }

    // A control array name(0) .. name(count - 1).
    template <class T> std::vector<T*> AddArray(const std::string& name, int count, Control* container = nullptr)
    {
        std::vector<T*> controls;
        for (int i = 0; i < count; ++i)
            controls.push_back(&Add<T>(name, container, i));
        return controls;
    }

    // Every control in the order it was added.
    const std::vector<std::unique_ptr<Control>>& Controls() const { return m_controls; }
    // The children of `container` (nullptr: the form), from the back to the front.
    const std::vector<Control*>& Children(const Control* container) const;
    Control* Find(const std::string& name, int index = -1) const;
    // The front-most usable control at a point of the form, or nullptr for the form itself.
    Control* HitTest(int x, int y) const;

    Control* Focus() const { return m_focus; }
    // Ends the capture of a pressed button: the release goes where the pointer then is, and
    // no click follows.
    void ReleaseCapture();
    void SetFocus(Control* control);

    // Input from the view, in form pixels. A button pressed over a control captures the mouse
    // for that control until it is released; a click follows a release over the same control.
    void MouseDown(MouseButton button, int x, int y);
    void MouseUp(MouseButton button, int x, int y);
    void MouseMove(MouseButton buttons, int x, int y);
    void MouseDoubleClick(MouseButton button, int x, int y);
    void KeyDown(const KeyEvent& key);
    // Window events: the window became the active one, the user resized or minimized it, or
    // asked to close it.
    void Activated();
    void UserResized(int width, int height);
    // The user moved the window (dragged it) to (left, top) of the screen.
    void UserMoved(int left, int top);
    void UserMinimized();
    void CloseRequested();

    // Form-level handlers: mouse events that hit no control, keys when the focused control
    // takes none, and window events.
    Control::MouseHandler onMouseDown;
    Control::MouseHandler onMouseUp;
    Control::MouseHandler onMouseMove;
    Control::MouseHandler onClick;
    Control::MouseHandler onDoubleClick;
    std::function<void(const KeyEvent&)> onKeyDown;
    std::function<void()> onActivate;
    std::function<void()> onResize;
    std::function<void()> onMinimize;
    // Without a handler the close request hides the form.
    std::function<void()> onClose;

    void SetObserver(Observer* observer) { m_observer = observer; }
    Observer* GetObserver() const { return m_observer; }

private:
    friend class Control;

    void Adopt(std::unique_ptr<Control> control);
    std::vector<Control*>& ChildList(const Control* container);
    void Restack(Control& control, bool toFront);
    Control* HitTestIn(const Control* container, int x, int y) const;
    void Changed();

    std::string m_name;
    std::string m_caption;
    Rect m_rect;
    bool m_visible = false;
    unsigned m_raiseCount = 0;
    unsigned m_moveCount = 0;
    WindowState m_windowState = WindowState::Normal;
    bool m_topmost = false;
    int m_opacity = 255;
    std::optional<Shape> m_shape;
    bool m_frameless = true;
    bool m_takesFocus = true;
    std::string m_tag;

    std::vector<std::unique_ptr<Control>> m_controls;
    std::vector<Control*> m_formChildren;
    // Children of each picture surface, keyed by the surface.
    std::vector<std::pair<const Control*, std::vector<Control*>>> m_surfaceChildren;
    Control* m_focus = nullptr;
    Control* m_capture = nullptr;
    MouseButton m_captureButton = MouseButton::None;
    Observer* m_observer = nullptr;
};

} // namespace qfpy::ui
