#pragma once

// The widgets behind the view. Private to the view; tests reach them through View::WidgetOf.

#include <string>

#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <QWidget>

#include "platform/ui/form.h"

namespace qfpy::qt {

class View;

// A top-level window for one form.
class FormWidget final : public QWidget {
    Q_OBJECT
public:
    FormWidget(View& view, ui::Form& form);

    // Brings the window in line with the model.
    void Sync();
    ui::Form& GetForm() const { return m_form; }
    // The window's outline in device pixels on a screen finer than 1x (empty otherwise).
    const QRegion& DeviceShape() const { return m_deviceShape; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The window follows the mouse from the last press on: the platform's own move where it has
    // one, else the widget moves itself until the button is released.
    void StartMove();

    View& m_view;
    ui::Form& m_form;
    bool m_syncing = false;
    unsigned m_raised = 0; // the model's raise requests carried out
    unsigned m_moves = 0; // the model's move requests carried out
    bool m_dragging = false;
    QPoint m_pressGlobal; // where the last press was, screen pixels
    QPoint m_dragFrom; // the window's place when the drag began
    // The shape the window's mask was last built from.
    bool m_hasShape = false;
    ui::Picture m_shapePicture;
    ui::Colour m_shapeKey = 0;
    qreal m_shapeRatio = 0; // the device pixel ratio it was built for
    // On a screen finer than 1x: the outline in device pixels (else empty), and the native
    // window it was given to (0: none yet).
    QRegion m_deviceShape;
    WId m_shapedWindow = 0;
    // What the window looked like at the last repaint, but for its opacity.
    std::string m_looks;
};

// One control: painted by itself (pictures, surfaces, labels) or hosting a native widget.
class ControlWidget final : public QWidget {
    Q_OBJECT
public:
    ControlWidget(View& view, ui::Control& control, QWidget* parent);

    void Sync();
    // The native widget that takes the keyboard focus, or nullptr.
    QWidget* FocusTarget() const;
    ui::Control& GetControl() const { return m_control; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncList();
    void SyncText();
    void SyncWeb();
    void PaintPicture(QPainter& painter, const ui::Picture& picture, bool stretch);
    void PaintLabel(QPainter& painter);

    View& m_view;
    ui::Control& m_control;
    QListWidget* m_list = nullptr;
    QLineEdit* m_edit = nullptr;
    QTextBrowser* m_web = nullptr;
    bool m_syncing = false;
};

// Model key for a Qt key, or Key::None.
ui::Key KeyFromQt(int qtKey);
ui::MouseButton ButtonFromQt(Qt::MouseButton button);
ui::MouseButton ButtonsFromQt(Qt::MouseButtons buttons);

} // namespace qfpy::qt
