/*
 * Keeps a form's window properties, owns its controls and their back-to-front stacking lists per
 * container, and routes input from the view to them. Each setter stores its value and calls
 * Changed, which tells the observer, only when the value actually changed; BringToFront, StartMove
 * and SetShape notify on every call. Mouse input is resolved by hit testing the stacking lists
 * from front to back, recursing into picture surfaces. A press records its target and button as a
 * capture, so the later moves and the release go to that same target; a release ends the capture
 * and may fire a click. Keys go to the focused control's handler, or else to the form's.
 */
#include "platform/ui/form.h"

#include <algorithm>
#include <stdexcept>

#include "base/error.h"

namespace qfpy::ui {

namespace {

// Children returns a reference to this shared empty list for a surface that has no entry, so it
// never has to insert one.
const std::vector<Control*> kNoChildren;

// Subtracts the control's offset in the form: a press at form (50, 30) on a control whose form
// position is (40, 20) reaches it as (10, 10).
MouseEvent EventFor(const Control& control, MouseButton button, int formX, int formY)
{
    return {button, formX - control.FormLeft(), formY - control.FormTop()};
}

// Handlers are optional; an empty one is skipped.
void Fire(const Control::MouseHandler& handler, const MouseEvent& event)
{
    if (handler)
        handler(event);
}

} // namespace

Form::Form(std::string name)
    : m_name(std::move(name))
{
}

Form::~Form() = default;

void Form::Changed()
{
    if (m_observer)
        m_observer->FormChanged(*this);
}

void Form::SetCaption(std::string caption)
{
    if (Assign(m_caption, std::move(caption)))
        Changed();
}

void Form::Move(int left, int top)
{
    Move(left, top, Width(), Height());
}

void Form::Move(int left, int top, int width, int height)
{
    if (m_rect.Assign(left, top, width, height))
        Changed();
}

void Form::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (!visible) {
        // Hiding drops any capture, so a release that arrives later is hit-tested and fires no
        // click.
        m_capture = nullptr;
        m_captureButton = MouseButton::None;
    }
    Changed();
}

void Form::BringToFront()
{
    // Each call changes the count, so the observer is notified even when nothing else about the
    // form changed.
    ++m_raiseCount;
    Changed();
}

void Form::StartMove()
{
    ++m_moveCount;
    Changed();
}

void Form::ReleaseCapture()
{
    m_capture = nullptr;
    m_captureButton = MouseButton::None;
}

void Form::SetWindowState(WindowState state)
{
    if (Assign(m_windowState, state))
        Changed();
}

void Form::SetTopmost(bool topmost)
{
    if (Assign(m_topmost, topmost))
        Changed();
}

void Form::SetOpacity(int opacity)
{
    // Clamped before the comparison: 300 stores 255, and it notifies only if the opacity was below
    // 255.
    if (Assign(m_opacity, std::clamp(opacity, 0, 255)))
        Changed();
}

void Form::SetShape(Picture picture, Colour keyColour)
{
    m_shape = Shape{std::move(picture), keyColour};
    Changed();
}

void Form::ClearShape()
{
    // Clearing an absent shape sends no notification.
    if (!m_shape)
        return;
    m_shape.reset();
    Changed();
}

void Form::SetFrameless(bool frameless)
{
    if (Assign(m_frameless, frameless))
        Changed();
}

void Form::SetTakesFocus(bool takesFocus)
{
    if (Assign(m_takesFocus, takesFocus))
        Changed();
}

void Form::Adopt(std::unique_ptr<Control> control)
{
    // The reference is taken before the move, since `control` is empty once it has been moved into
    // m_controls.
    Control& added = *control;
    m_controls.push_back(std::move(control));
    // At the front of the default layer: below any sibling of a higher one.
    auto& siblings = ChildList(added.Container());
    // With sibling layers [0, 0, 1], the search stops at index 2, giving [0, 0, new, 1].
    siblings.insert(
        std::find_if(siblings.begin(), siblings.end(), [](const Control* c) { return c->Layer() > 0; }), &added);
    if (m_observer)
        m_observer->ControlAdded(added);
}

// Unlike Children, this creates an empty list for a surface seen for the first time, so callers
// can insert into it.
std::vector<Control*>& Form::ChildList(const Control* container)
{
    if (!container)
        return m_formChildren;
    for (auto& [surface, children] : m_surfaceChildren)
        if (surface == container)
            return children;
    return m_surfaceChildren.emplace_back(container, std::vector<Control*>{}).second;
}

const std::vector<Control*>& Form::Children(const Control* container) const
{
    if (!container)
        return m_formChildren;
    for (const auto& [surface, children] : m_surfaceChildren)
        if (surface == container)
            return children;
    return kNoChildren;
}

void Form::Restack(Control& control, bool toFront)
{
    auto& siblings = ChildList(control.Container());
    const auto from = std::find(siblings.begin(), siblings.end(), &control);
    if (from == siblings.end())
        return;
    // The old order is copied so that the observer hears only of a real change; moving the
    // front-most control of its layer to the front stays silent.
    const std::vector<Control*> before = siblings;
    siblings.erase(from);
    // The front of its layer: below the first sibling of a higher layer. The back: above the
    // last sibling of a lower layer.
    const int layer = control.Layer();
    // With layers [0, 0, 1, 1] and the control at index 1, the erase leaves [0, 1, 1]. To the
    // front, it is inserted before the first 1, giving [0, X, 1, 1]; to the back, before the first
    // 0, giving [X, 0, 1, 1].
    auto to = siblings.end();
    if (toFront)
        to = std::find_if(siblings.begin(), siblings.end(), [layer](const Control* c) { return c->Layer() > layer; });
    else
        to = std::find_if(siblings.begin(), siblings.end(), [layer](const Control* c) { return c->Layer() >= layer; });
    siblings.insert(to, &control);
    if (siblings != before && m_observer)
        m_observer->StackingChanged(*this, control.Container());
}

// Scans in adding order and returns the first match; index -1 matches only controls that are not
// part of an array.
Control* Form::Find(const std::string& name, int index) const
{
    for (const auto& control : m_controls)
        if (control->Name() == name && control->Index() == index)
            return control.get();
    return nullptr;
}

Control* Form::HitTestIn(const Control* container, int x, int y) const
{
    const auto& children = Children(container);
    // Going from the end of the list finds the front-most child first; hidden or disabled children
    // are passed over.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Control* child = *it;
        if (!child->Visible() || !child->Enabled() || !child->Contains(x, y))
            continue;
        // A surface under the point returns the inner child that was hit, or else itself.
        if (child->Kind() == ControlKind::PictureSurface)
            if (Control* inner = HitTestIn(child, x, y))
                return inner;
        return child;
    }
    return nullptr;
}

Control* Form::HitTest(int x, int y) const
{
    return HitTestIn(nullptr, x, y);
}

void Form::SetFocus(Control* control)
{
    // nullptr is allowed, and clears the focus.
    if (control && &control->GetForm() != this)
        throw Error("focus on a control of another form");
    if (control == m_focus)
        return;
    m_focus = control;
    if (m_observer)
        m_observer->FocusChanged(*this);
}

void Form::MouseDown(MouseButton button, int x, int y)
{
    Control* target = HitTest(x, y);
    // The capture is set even when the press hits no control, so the form itself can receive a
    // click on release.
    m_capture = target;
    m_captureButton = button;
    if (target)
        Fire(target->onMouseDown, EventFor(*target, button, x, y));
    else
        Fire(onMouseDown, {button, x, y});
}

void Form::MouseUp(MouseButton button, int x, int y)
{
    // While a capture is held, the release goes to the captured control, or to the form if the
    // press hit nothing. After ReleaseCapture it is hit-tested instead, and no click follows.
    Control* target = m_captureButton != MouseButton::None ? m_capture : HitTest(x, y);
    const bool wasCaptured = m_captureButton != MouseButton::None;
    // Cleared before any handler runs, so those handlers see no capture in progress.
    m_capture = nullptr;
    m_captureButton = MouseButton::None;
    if (target) {
        Fire(target->onMouseUp, EventFor(*target, button, x, y));
        // The handler may have hidden, moved or disabled the control: click only if it is
        // still there under the pointer.
        if (wasCaptured && target->IsUsable() && target->Contains(x, y))
            Fire(target->onClick, EventFor(*target, button, x, y));
    } else {
        Fire(onMouseUp, {button, x, y});
        if (wasCaptured)
            Fire(onClick, {button, x, y});
    }
}

void Form::MouseMove(MouseButton buttons, int x, int y)
{
    // Moves follow the capture, so a drag that leaves the control still reports to it in its own
    // pixels, which may then be negative.
    Control* target = m_captureButton != MouseButton::None ? m_capture : HitTest(x, y);
    if (target)
        Fire(target->onMouseMove, EventFor(*target, buttons, x, y));
    else
        Fire(onMouseMove, {buttons, x, y});
}

void Form::MouseDoubleClick(MouseButton button, int x, int y)
{
    // A double click captures like a press, so the release that follows can fire a click.
    Control* target = HitTest(x, y);
    m_capture = target;
    m_captureButton = button;
    if (target)
        Fire(target->onDoubleClick, EventFor(*target, button, x, y));
    else
        Fire(onDoubleClick, {button, x, y});
}

void Form::KeyDown(const KeyEvent& key)
{
    // A focused control with a key handler consumes the key, and the form handler does not see it.
    if (m_focus && m_focus->onKeyDown) {
        m_focus->onKeyDown(key);
        return;
    }
    if (onKeyDown)
        onKeyDown(key);
}

void Form::Activated()
{
    if (onActivate)
        onActivate();
}

void Form::UserResized(int width, int height)
{
    // The view has already resized the window, so the rectangle is updated without Changed; the
    // move and minimize handlers below do the same.
    m_rect.Assign(Left(), Top(), width, height);
    if (onResize)
        onResize();
}

void Form::UserMoved(int left, int top)
{
    m_rect.Assign(left, top, Width(), Height());
}

void Form::UserMinimized()
{
    m_windowState = WindowState::Minimized;
    if (onMinimize)
        onMinimize();
}

void Form::CloseRequested()
{
    // A close handler is responsible for hiding the form itself.
    if (onClose)
        onClose();
    else
        SetVisible(false);
}

} // namespace qfpy::ui
