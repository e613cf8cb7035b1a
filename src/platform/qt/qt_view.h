#pragma once

// Mirrors forms of the model into Qt widgets and turns Qt input into calls on the model.
// Mouse input on pictures, surfaces and labels is routed by the model's own hit test, so a
// click always lands where the model says (the front-most visible, enabled control); list
// boxes, text boxes and web views are native widgets that report back into the model.

#include <map>
#include <memory>

#include <QPixmap>
#include <QRegion>
#include <QWidget>

#include "platform/platform.h"
#include "platform/ui/form.h"

namespace qfpy::qt {

class FormWidget;
class ControlWidget;

class View final : public ui::Observer {
public:
    // `resources` gives the pictures named by resource id; without it they show nothing.
    explicit View(const platform::ResourceStore* resources = nullptr);
    ~View() override;

    // Starts mirroring `form`; the form must outlive the view or be detached first.
    void Attach(ui::Form& form);
    void Detach(ui::Form& form);

    // The widget showing `form` (for tests and window services), or nullptr.
    QWidget* WidgetOf(const ui::Form& form) const;
    QWidget* WidgetOf(const ui::Control& control) const;
    // The outline of `form`'s window in device pixels, as given to the window system on a screen
    // finer than 1x (the toolkit's own mask, widget->mask(), is in whole logical pixels); empty
    // at 1x, without a shape, or for a form not attached.
    QRegion DeviceShapeOf(const ui::Form& form) const;

    // A picture as the view draws it (null when there is none or it cannot be decoded), for a
    // screen of `devicePixelRatio` device pixels a logical pixel: finer than 1, a resource
    // picture comes from its variant drawn at twice the size (type "GIF2X") and a bitmap from
    // its fine variant, when it has one, marked with their ratio so that they cover the same
    // logical size.
    QPixmap PixmapOf(const ui::Picture& picture, qreal devicePixelRatio = 1);

    // ui::Observer
    void FormChanged(ui::Form& form) override;
    void ControlAdded(ui::Control& control) override;
    void ControlChanged(ui::Control& control) override;
    void StackingChanged(ui::Form& form, ui::Control* container) override;
    void FocusChanged(ui::Form& form) override;

private:
    struct Mirror {
        std::unique_ptr<FormWidget> widget;
        std::map<const ui::Control*, ControlWidget*> controls;
    };

    Mirror* MirrorOf(const ui::Form& form) const;
    void CreateControlWidget(Mirror& mirror, ui::Control& control);

    const platform::ResourceStore* m_resources;
    std::map<const ui::Form*, std::unique_ptr<Mirror>> m_mirrors;
    // Keyed by (resource id, whether the 2x variant was asked for).
    std::map<std::pair<int, bool>, QPixmap> m_resourcePixmaps;
};

} // namespace qfpy::qt
