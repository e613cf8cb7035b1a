#include "platform/qt/qt_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QRegion>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWindow>

#if QFPY_HAVE_XCB_SHAPE
#include <QGuiApplication>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#endif

#include "platform/qt/qt_view_widgets.h"

namespace qfpy::qt {

namespace {

QColor ToQColor(ui::Colour colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QString ToQString(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QImage ToQImage(const ui::Bitmap& bitmap)
{
    if (bitmap.width <= 0 || bitmap.height <= 0
        || bitmap.argb.size() < static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height))
        return {};
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height; ++y)
        std::copy_n(bitmap.argb.data() + static_cast<std::size_t>(y) * bitmap.width, bitmap.width,
            reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    return image;
}

// Mouse positions of a form, in its pixels.
int PosX(const QMouseEvent* event)
{
    return static_cast<int>(event->position().x());
}

int PosY(const QMouseEvent* event)
{
    return static_cast<int>(event->position().y());
}

// The pixels of `picture` that are not `key`, as runs of each row.
QRegion ShapeRegion(const QImage& picture, QRgb key)
{
    QRegion region;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width();) {
            if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < picture.width() && (row[x] & 0xFFFFFF) != (key & 0xFFFFFF))
                ++x;
            region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

// The outline of a window `logical` pixels large on a screen of `ratio` device pixels a logical
// pixel, in device pixels, from `picture` (drawn at its own device pixel ratio). Drawn at another
// size than its own the picture is filtered, so a device pixel belongs to the window only when
// none of the picture's pixels blended into it is the key colour: the key never tints the edge.
QRegion OutlineAtDeviceResolution(const QPixmap& picture, QSize logical, qreal ratio, QRgb key)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const qreal step = picture.devicePixelRatio() / ratio; // picture pixels a device pixel
    if (step == 1.0)
        return ShapeRegion(image, key);
    const QSize device(static_cast<int>(std::lround(logical.width() * ratio)),
        static_cast<int>(std::lround(logical.height() * ratio)));
    const auto isKey = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
            return true;
        return (reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] & 0xFFFFFF) == (key & 0xFFFFFF);
    };
    QRegion region;
    for (int y = 0; y < device.height(); ++y) {
        const int sy = static_cast<int>(std::floor((y + 0.5) * step - 0.5));
        int start = -1;
        for (int x = 0; x <= device.width(); ++x) {
            bool inside = false;
            if (x < device.width()) {
                const int sx = static_cast<int>(std::floor((x + 0.5) * step - 0.5));
                inside = !isKey(sx, sy) && !isKey(sx + 1, sy) && !isKey(sx, sy + 1) && !isKey(sx + 1, sy + 1);
            }
            if (inside && start < 0)
                start = x;
            if (!inside && start >= 0) {
                region += QRect(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    return region;
}

// Gives the native window of `widget` the outline `device` (device pixels), below the toolkit,
// whose masks are whole logical pixels. False where the window system offers no such way.
bool ShapeNatively(QWidget& widget, const QRegion& device)
{
#if QFPY_HAVE_XCB_SHAPE
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !widget.internalWinId())
        return false;
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<std::size_t>(device.rectCount()));
    for (const QRect& r : device)
        rects.push_back(xcb_rectangle_t{static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
            static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
    xcb_connection_t* connection = x11->connection();
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
        static_cast<xcb_window_t>(widget.internalWinId()), 0, 0, static_cast<std::uint32_t>(rects.size()),
        rects.data());
    xcb_flush(connection);
    return true;
#else
    (void)widget;
    (void)device;
    return false;
#endif
}

} // namespace

ui::Key KeyFromQt(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<ui::Key>(static_cast<int>(ui::Key::F1) + (qtKey - Qt::Key_F1));
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<ui::Key>(qtKey); // Qt uses the ASCII codes for these
    switch (qtKey) {
    case Qt::Key_Backspace:
        return ui::Key::Backspace;
    case Qt::Key_Tab:
        return ui::Key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ui::Key::Enter;
    case Qt::Key_Escape:
        return ui::Key::Escape;
    case Qt::Key_Space:
        return ui::Key::Space;
    case Qt::Key_Left:
        return ui::Key::Left;
    case Qt::Key_Up:
        return ui::Key::Up;
    case Qt::Key_Right:
        return ui::Key::Right;
    case Qt::Key_Down:
        return ui::Key::Down;
    case Qt::Key_Delete:
        return ui::Key::Delete;
    case Qt::Key_Alt:
        return ui::Key::Alt;
    default:
        return ui::Key::None;
    }
}

ui::MouseButton ButtonFromQt(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return ui::MouseButton::Left;
    case Qt::RightButton:
        return ui::MouseButton::Right;
    case Qt::MiddleButton:
        return ui::MouseButton::Middle;
    default:
        return ui::MouseButton::None;
    }
}

ui::MouseButton ButtonsFromQt(Qt::MouseButtons buttons)
{
    int bits = 0;
    if (buttons & Qt::LeftButton)
        bits |= static_cast<int>(ui::MouseButton::Left);
    if (buttons & Qt::RightButton)
        bits |= static_cast<int>(ui::MouseButton::Right);
    if (buttons & Qt::MiddleButton)
        bits |= static_cast<int>(ui::MouseButton::Middle);
    return static_cast<ui::MouseButton>(bits);
}

static ui::KeyEvent KeyEventFromQt(const QKeyEvent* event)
{
    ui::KeyEvent key;
    key.key = KeyFromQt(event->key());
    key.text = event->text().toStdString();
    key.shift = event->modifiers() & Qt::ShiftModifier;
    key.control = event->modifiers() & Qt::ControlModifier;
    key.alt = event->modifiers() & Qt::AltModifier;
    return key;
}

// --- FormWidget -----------------------------------------------------------------------------

FormWidget::FormWidget(View& view, ui::Form& form)
    : QWidget(nullptr)
    , m_view(view)
    , m_form(form)
{
    setObjectName(ToQString(form.Name()));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_DeleteOnClose, false);
    Sync();
}

void FormWidget::Sync()
{
    m_syncing = true;
    // A window that never takes the keyboard is a tool tip to the window system: on top, never
    // activated, no frame.
    Qt::WindowFlags flags = m_form.TakesFocus() ? Qt::Window : Qt::ToolTip;
    if (m_form.Frameless())
        flags |= Qt::FramelessWindowHint;
    if (m_form.Topmost())
        flags |= Qt::WindowStaysOnTopHint;
    if (!m_form.TakesFocus())
        flags |= Qt::WindowDoesNotAcceptFocus;
    setAttribute(Qt::WA_ShowWithoutActivating, !m_form.TakesFocus());
    if (windowFlags() != flags) {
        const bool wasVisible = isVisible();
        setWindowFlags(flags); // hides the window
        if (wasVisible && m_form.Visible())
            show();
    }
    setWindowTitle(ToQString(m_form.Caption()));
    if (geometry() != QRect(m_form.Left(), m_form.Top(), m_form.Width(), m_form.Height()))
        setGeometry(m_form.Left(), m_form.Top(), m_form.Width(), m_form.Height());
    setWindowOpacity(m_form.Opacity() / 255.0);

    // The region is built once per shape and screen: a fading window changes its opacity every
    // tick.
    const qreal ratio = devicePixelRatioF();
    if (const auto& shape = m_form.GetShape()) {
        if (!m_hasShape || !(m_shapePicture == shape->picture) || m_shapeKey != shape->keyColour
            || m_shapeRatio != ratio) {
            m_hasShape = true;
            m_shapePicture = shape->picture;
            m_shapeKey = shape->keyColour;
            m_shapeRatio = ratio;
            const QRgb key = ToQColor(shape->keyColour).rgb();
            // The toolkit's mask: whole logical pixels, from the picture at 1x.
            const QImage picture = m_view.PixmapOf(shape->picture).toImage().convertToFormat(QImage::Format_RGB32);
            if (!picture.isNull())
                setMask(ShapeRegion(picture, key));
            // On a finer screen the outline at the screen's own resolution, from the picture made
            // for it, where the window system takes one.
            m_deviceShape = ratio > 1 ? OutlineAtDeviceResolution(m_view.PixmapOf(shape->picture, ratio),
                                QSize(m_form.Width(), m_form.Height()), ratio, key)
                                      : QRegion();
            m_shapedWindow = 0;
        }
    } else if (m_hasShape || !mask().isEmpty()) {
        m_hasShape = false;
        m_deviceShape = QRegion();
        clearMask();
    }

    if (m_form.Visible()) {
        const bool minimized = m_form.GetWindowState() == ui::WindowState::Minimized;
        if (minimized && !isMinimized())
            showMinimized();
        else if (!minimized && (isMinimized() || !isVisible()))
            showNormal();
    } else if (isVisible()) {
        hide();
    }
    if (m_raised != m_form.RaiseCount()) {
        m_raised = m_form.RaiseCount();
        if (isVisible()) {
            raise();
            activateWindow();
        }
    }
    // A native window made anew (its flags changed) or made just now gets the fine outline.
    if (m_hasShape && !m_deviceShape.isEmpty() && internalWinId() && internalWinId() != m_shapedWindow
        && ShapeNatively(*this, m_deviceShape))
        m_shapedWindow = internalWinId();
    m_syncing = false;
    if (m_moves != m_form.MoveCount()) {
        m_moves = m_form.MoveCount();
        StartMove();
    }
    // A change of opacity alone (a bubble fading) needs no repaint: the window system blends.
    const std::string looks = m_form.Caption() + '\n' + std::to_string(m_form.Left()) + ','
        + std::to_string(m_form.Top()) + ',' + std::to_string(m_form.Width()) + ',' + std::to_string(m_form.Height())
        + ',' + std::to_string(m_form.Visible()) + std::to_string(static_cast<int>(m_form.GetWindowState()))
        + std::to_string(m_form.Topmost()) + std::to_string(m_form.Frameless()) + std::to_string(m_form.TakesFocus())
        + ',' + std::to_string(m_form.RaiseCount()) + ',' + std::to_string(m_hasShape);
    if (looks != m_looks) {
        m_looks = looks;
        update();
    }
}

void FormWidget::StartMove()
{
    if (!isVisible())
        return;
    QWindow* window = windowHandle();
    // Without a window manager the platform cannot move the window: it follows the mouse here.
    if (window && window->startSystemMove())
        return;
    m_dragging = true;
    m_dragFrom = pos();
}

void FormWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
}

void FormWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressGlobal = event->globalPosition().toPoint();
    m_dragging = false;
    m_form.MouseDown(ButtonFromQt(event->button()), PosX(event), PosY(event));
}

void FormWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    m_form.MouseUp(ButtonFromQt(event->button()), PosX(event), PosY(event));
}

void FormWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_form.MouseDoubleClick(ButtonFromQt(event->button()), PosX(event), PosY(event));
}

void FormWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        if (event->buttons() & Qt::LeftButton) {
            move(m_dragFrom + event->globalPosition().toPoint() - m_pressGlobal);
            return;
        }
        m_dragging = false;
    }
    m_form.MouseMove(ButtonsFromQt(event->buttons()), PosX(event), PosY(event));
}

void FormWidget::keyPressEvent(QKeyEvent* event)
{
    m_form.KeyDown(KeyEventFromQt(event));
}

void FormWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The keyboard went to the window itself (a click on the table): no control of the model
    // holds it any more, so a later SetFocus on one of them takes it back.
    if (!m_syncing && m_form.Focus())
        m_form.SetFocus(nullptr);
}

void FormWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (m_syncing)
        return;
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        m_form.Activated();
    } else if (event->type() == QEvent::WindowStateChange && isMinimized()
        && m_form.GetWindowState() != ui::WindowState::Minimized) {
        m_form.UserMinimized();
    }
}

void FormWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_syncing && (width() != m_form.Width() || height() != m_form.Height()))
        m_form.UserResized(width(), height());
}

void FormWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!m_syncing && (x() != m_form.Left() || y() != m_form.Top()))
        m_form.UserMoved(x(), y());
}

void FormWidget::closeEvent(QCloseEvent* event)
{
    // The model decides: its handler may hide the form, show a dialog, or end the program.
    event->ignore();
    m_form.CloseRequested();
}

// --- ControlWidget --------------------------------------------------------------------------

ControlWidget::ControlWidget(View& view, ui::Control& control, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_control(control)
{
    // Named after the model's control, "Operation(1)" for a member of an array, so that tools
    // and tests find a control by the name the game code uses.
    const QString name = ToQString(control.Name());
    setObjectName(
        control.Index() >= 0 ? name + QLatin1Char('(') + QString::number(control.Index()) + QLatin1Char(')') : name);
    switch (control.Kind()) {
    case ui::ControlKind::ListBox:
        m_list = new QListWidget(this);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Lines are cut to the list's width by the game (the ticker, the history's pieces): a
        // scroll bar across a one-line list would hide its only line.
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
            if (!m_syncing)
                static_cast<ui::ListBox&>(m_control).UserSelected(row);
        });
        connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
            if (!m_syncing && m_control.onClick)
                m_control.onClick({ui::MouseButton::Left, 0, 0});
        });
        // Double clicks (also on no row) and the scrolled-to top row go to the model too, and
        // so do the keys and the focus.
        m_list->viewport()->installEventFilter(this);
        m_list->installEventFilter(this);
        connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
            if (!m_syncing)
                static_cast<ui::ListBox&>(m_control).UserScrolled(m_list->indexAt(QPoint(0, 0)).row());
        });
        break;
    case ui::ControlKind::TextBox:
        m_edit = new QLineEdit(this);
        m_edit->installEventFilter(this);
        connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (!m_syncing)
                static_cast<ui::TextBox&>(m_control).UserEdited(text.toStdString(), m_edit->cursorPosition());
        });
        break;
    case ui::ControlKind::WebView:
        m_web = new QTextBrowser(this);
        m_web->setOpenLinks(false);
        m_web->setOpenExternalLinks(false);
        m_web->setFrameShape(QFrame::NoFrame);
        break;
    case ui::ControlKind::PictureSurface:
        // A surface holds native controls (the chat line, the ticker lists), so it must stay
        // in Qt's own hit test or they could never be clicked. It takes no mouse event itself:
        // each goes on to the form widget and the model's hit test. Qt throws away a move with no
        // button held over a widget that does not track the mouse, so it tracks it to pass the
        // moves on (the hover pictures over the bars and avatars).
        setMouseTracking(true);
        break;
    default:
        // Pictures and labels are hit-tested by the model through the form widget.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        break;
    }
    Sync();
}

QWidget* ControlWidget::FocusTarget() const
{
    if (m_edit)
        return m_edit;
    if (m_list)
        return m_list;
    return nullptr;
}

void ControlWidget::Sync()
{
    m_syncing = true;
    if (geometry() != QRect(m_control.Left(), m_control.Top(), m_control.Width(), m_control.Height()))
        setGeometry(m_control.Left(), m_control.Top(), m_control.Width(), m_control.Height());
    setVisible(m_control.Visible());
    // Input is routed by the model's hit test; the widget's enabled state only mirrors it.
    setEnabled(m_control.Enabled());
    if (m_list)
        SyncList();
    if (m_edit)
        SyncText();
    if (m_web)
        SyncWeb();
    if (m_control.Kind() == ui::ControlKind::Label) {
        auto& label = static_cast<ui::Label&>(m_control);
        // The text it paints, for accessibility tools.
        const QString text = ToQString(label.Caption());
        if (accessibleName() != text)
            setAccessibleName(text);
        if (label.AutoSize()) {
            QFont font = this->font();
            font.setPointSize(label.FontSize());
            font.setBold(label.Bold());
            const QFontMetrics metrics(font);
            const QString caption = ToQString(label.Caption());
            const int w = metrics.horizontalAdvance(caption);
            const int h = metrics.height();
            m_syncing = false;
            label.Move(label.Left(), label.Top(), w, h); // reports back; the view is told again
            // Not while the widget is being made: the view does not know it yet, and the news of
            // the new size would pass it by.
            if (geometry() != QRect(label.Left(), label.Top(), label.Width(), label.Height()))
                setGeometry(label.Left(), label.Top(), label.Width(), label.Height());
            update();
            return;
        }
    }
    m_syncing = false;
    update();
}

void ControlWidget::SyncList()
{
    auto& list = static_cast<ui::ListBox&>(m_control);
    const auto& items = list.Items();
    bool same = m_list->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < m_list->count(); ++i)
        same = m_list->item(i)->text() == ToQString(items[static_cast<std::size_t>(i)]);
    if (!same) {
        m_list->clear();
        for (const auto& item : items)
            m_list->addItem(ToQString(item)); // items are plain text, never markup
    }
    QFont font = m_list->font();
    font.setPointSize(list.FontSize());
    m_list->setFont(font);
    // A one-line list (a ticker line) gives its whole height to its line: no frame around it.
    const bool oneLine = m_control.Height() < 2 * QFontMetrics(font).height();
    m_list->setFrameShape(oneLine ? QFrame::NoFrame : QFrame::StyledPanel);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Text, ToQColor(list.ForeColour()));
    palette.setColor(QPalette::Base, ToQColor(list.BackColour()));
    m_list->setPalette(palette);
    m_list->setCurrentRow(list.ListIndex());
    if (list.TopIndex() < m_list->count())
        m_list->scrollToItem(m_list->item(list.TopIndex()), QAbstractItemView::PositionAtTop);
}

void ControlWidget::SyncText()
{
    auto& box = static_cast<ui::TextBox&>(m_control);
    m_edit->setMaxLength(box.MaxLength() > 0 ? box.MaxLength() : 32767);
    const QString text = ToQString(box.Text());
    if (m_edit->text() != text)
        m_edit->setText(text);
    m_edit->setCursorPosition(std::min<int>(box.SelStart(), static_cast<int>(text.size())));
    QFont font = m_edit->font();
    font.setPointSize(box.FontSize());
    m_edit->setFont(font);
}

void ControlWidget::SyncWeb()
{
    auto& web = static_cast<ui::WebView&>(m_control);
    const QString document = ToQString(web.Document());
    if (m_web->toHtml() != document)
        m_web->setHtml(document);
}

void ControlWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QWidget* inner : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_web)})
        if (inner)
            inner->setGeometry(rect());
}

bool ControlWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The first press of the double click has selected the row under the pointer already.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = m_list->viewport()->mapTo(this, mouse->position().toPoint());
        if (!m_syncing && m_control.onDoubleClick)
            m_control.onDoubleClick({ButtonFromQt(mouse->button()), at.x(), at.y()});
        return false;
    }
    // The native widget took the keyboard (a click, a tab): the model's focus follows.
    if ((watched == m_edit || watched == m_list) && event->type() == QEvent::FocusIn && !m_syncing
        && m_control.GetForm().Focus() != &m_control) {
        m_control.GetForm().SetFocus(&m_control);
    }
    // Keys that mean something to the table (Enter sends a chat line, Esc and F1 act on the
    // windows) go to the model; typing stays with the line edit. A Backspace goes to both, the
    // model first: one into a private line's prefix is seen before the text changes.
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const ui::Key key = KeyFromQt(keyEvent->key());
        const bool tableKey = key == ui::Key::Enter || key == ui::Key::Escape || key == ui::Key::Up
            || key == ui::Key::Down || key == ui::Key::Tab
            || (static_cast<int>(key) >= static_cast<int>(ui::Key::F1)
                && static_cast<int>(key) <= static_cast<int>(ui::Key::F12));
        if (tableKey || key == ui::Key::Backspace) {
            // The caret as the user left it (the edit reports no caret moves by themselves).
            static_cast<ui::TextBox&>(m_control).UserEdited(m_edit->text().toStdString(), m_edit->cursorPosition());
            m_control.GetForm().KeyDown(KeyEventFromQt(keyEvent));
        }
        if (tableKey)
            return true;
    }
    // Keys in a list reach its model control too (the chat history closes by Alt and C), and go
    // on to the list.
    if (watched == m_list && event->type() == QEvent::KeyPress && m_control.onKeyDown) {
        m_control.onKeyDown(KeyEventFromQt(static_cast<QKeyEvent*>(event)));
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void ControlWidget::PaintPicture(QPainter& painter, const ui::Picture& picture, bool stretch)
{
    const QPixmap pixmap = m_view.PixmapOf(picture, devicePixelRatioF());
    if (pixmap.isNull())
        return;
    // A 2x picture on a 125 % or 150 % screen is drawn smaller: filtered, not every other pixel.
    if (pixmap.devicePixelRatio() != devicePixelRatioF())
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (stretch) {
        // Filtered, so that a picture drawn smaller or larger than its own size keeps its lines
        // (the small table's cards and buttons, the enlarged fans).
        if (pixmap.deviceIndependentSize() != QSizeF(size()))
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawPixmap(rect(), pixmap);
    } else
        painter.drawPixmap(0, 0, pixmap);
}

void ControlWidget::PaintLabel(QPainter& painter)
{
    const auto& label = static_cast<const ui::Label&>(m_control);
    if (!label.Transparent())
        painter.fillRect(rect(), ToQColor(label.BackColour()));
    QFont font = painter.font();
    font.setPointSize(label.FontSize());
    font.setBold(label.Bold());
    painter.setFont(font);
    painter.setPen(ToQColor(label.ForeColour()));
    QString caption = ToQString(label.Caption());
    // A box with room for one line shows the whole characters that fit and nothing of the next:
    // a line too long never wraps into a second line cut off by the box.
    const QFontMetrics metrics(font);
    int flags = Qt::AlignTop | Qt::TextWordWrap;
    if (height() < 2 * metrics.height() && metrics.horizontalAdvance(caption) > width()) {
        caption = metrics.elidedText(caption, Qt::ElideRight, width());
        flags = Qt::AlignTop;
    }
    switch (label.Align()) {
    case ui::Alignment::Left:
        flags |= Qt::AlignLeft;
        break;
    case ui::Alignment::Right:
        flags |= Qt::AlignRight;
        break;
    case ui::Alignment::Center:
        flags |= Qt::AlignHCenter;
        break;
    }
    // drawText with a plain string never interprets markup.
    painter.drawText(rect(), flags, caption);
}

void ControlWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    switch (m_control.Kind()) {
    case ui::ControlKind::Image:
        PaintPicture(painter, m_control.GetPicture(), static_cast<ui::ImageControl&>(m_control).Stretch());
        break;
    case ui::ControlKind::AnimatedPicture:
        PaintPicture(painter, m_control.GetPicture(), false);
        break;
    case ui::ControlKind::PictureSurface: {
        const auto& surface = static_cast<const ui::PictureSurface&>(m_control);
        painter.fillRect(rect(), ToQColor(surface.BackColour()));
        PaintPicture(painter, surface.GetPicture(), false);
        for (const auto& painting : surface.Paintings()) {
            const QPixmap pixmap = m_view.PixmapOf(painting.picture, devicePixelRatioF());
            if (!pixmap.isNull())
                painter.drawPixmap(painting.x, painting.y, pixmap);
        }
        break;
    }
    case ui::ControlKind::Label:
        PaintLabel(painter);
        break;
    default:
        break;
    }
}

// --- View -----------------------------------------------------------------------------------

View::View(const platform::ResourceStore* resources)
    : m_resources(resources)
{
}

View::~View()
{
    for (auto& [form, mirror] : m_mirrors)
        const_cast<ui::Form*>(form)->SetObserver(nullptr);
}

void View::Attach(ui::Form& form)
{
    if (m_mirrors.count(&form))
        return;
    auto mirror = std::make_unique<Mirror>();
    mirror->widget = std::make_unique<FormWidget>(*this, form);
    Mirror& m = *mirror;
    m_mirrors[&form] = std::move(mirror);
    // Controls in creation order: a container always comes before what it holds.
    for (const auto& control : form.Controls())
        CreateControlWidget(m, *control);
    StackingChanged(form, nullptr);
    for (const auto& control : form.Controls())
        if (control->Kind() == ui::ControlKind::PictureSurface)
            StackingChanged(form, control.get());
    form.SetObserver(this);
    m.widget->Sync();
}

void View::Detach(ui::Form& form)
{
    auto it = m_mirrors.find(&form);
    if (it == m_mirrors.end())
        return;
    form.SetObserver(nullptr);
    m_mirrors.erase(it);
}

View::Mirror* View::MirrorOf(const ui::Form& form) const
{
    auto it = m_mirrors.find(&form);
    return it == m_mirrors.end() ? nullptr : it->second.get();
}

QWidget* View::WidgetOf(const ui::Form& form) const
{
    Mirror* mirror = MirrorOf(form);
    return mirror ? mirror->widget.get() : nullptr;
}

QWidget* View::WidgetOf(const ui::Control& control) const
{
    Mirror* mirror = MirrorOf(control.GetForm());
    if (!mirror)
        return nullptr;
    auto it = mirror->controls.find(&control);
    return it == mirror->controls.end() ? nullptr : it->second;
}

QRegion View::DeviceShapeOf(const ui::Form& form) const
{
    Mirror* mirror = MirrorOf(form);
    return mirror ? mirror->widget->DeviceShape() : QRegion();
}

void View::CreateControlWidget(Mirror& mirror, ui::Control& control)
{
    QWidget* parent = mirror.widget.get();
    if (control.Container()) {
        auto it = mirror.controls.find(control.Container());
        if (it != mirror.controls.end())
            parent = it->second;
    }
    // Owned by its parent widget.
    mirror.controls[&control] = new ControlWidget(*this, control, parent);
}

QPixmap View::PixmapOf(const ui::Picture& picture, qreal devicePixelRatio)
{
    if (picture.IsResource()) {
        // 125 % and 150 % screens get the 2x picture too: drawn smaller it stays sharp, where
        // the 1x one drawn larger blurs.
        const bool fine = devicePixelRatio > 1;
        const auto key = std::make_pair(picture.ResourceId(), fine);
        auto cached = m_resourcePixmaps.find(key);
        if (cached != m_resourcePixmaps.end())
            return cached->second;
        QPixmap pixmap;
        if (m_resources && fine)
            if (auto bytes = m_resources->Resource("GIF2X", picture.ResourceId()))
                if (pixmap.loadFromData(bytes->data(), static_cast<uint>(bytes->size()), "GIF"))
                    pixmap.setDevicePixelRatio(2);
        if (m_resources && pixmap.isNull())
            if (auto bytes = m_resources->Resource("GIF", picture.ResourceId()))
                pixmap.loadFromData(bytes->data(), static_cast<uint>(bytes->size()), "GIF");
        m_resourcePixmaps[key] = pixmap;
        return pixmap;
    }
    // A picture made at run time likewise: its fine variant on a screen finer than 1x (asked for
    // only then, as it may be made on demand).
    if (devicePixelRatio > 1)
        if (const auto fine = picture.FineBitmap()) {
            QPixmap pixmap = QPixmap::fromImage(ToQImage(*fine));
            pixmap.setDevicePixelRatio(2);
            return pixmap;
        }
    if (const auto& bitmap = picture.GetBitmap())
        return QPixmap::fromImage(ToQImage(*bitmap));
    return {};
}

void View::FormChanged(ui::Form& form)
{
    if (Mirror* mirror = MirrorOf(form))
        mirror->widget->Sync();
}

void View::ControlAdded(ui::Control& control)
{
    if (Mirror* mirror = MirrorOf(control.GetForm())) {
        CreateControlWidget(*mirror, control);
        // Its place among its siblings is the model's (below any of a higher layer).
        StackingChanged(control.GetForm(), control.Container());
    }
}

void View::ControlChanged(ui::Control& control)
{
    if (auto* widget = static_cast<ControlWidget*>(WidgetOf(control)))
        widget->Sync();
}

void View::StackingChanged(ui::Form& form, ui::Control* container)
{
    Mirror* mirror = MirrorOf(form);
    if (!mirror)
        return;
    for (ui::Control* child : form.Children(container)) {
        auto it = mirror->controls.find(child);
        if (it != mirror->controls.end())
            it->second->raise();
    }
}

void View::FocusChanged(ui::Form& form)
{
    Mirror* mirror = MirrorOf(form);
    if (!mirror)
        return;
    QWidget* target = mirror->widget.get();
    if (ui::Control* focus = form.Focus())
        if (auto* widget = static_cast<ControlWidget*>(WidgetOf(*focus)))
            if (QWidget* inner = widget->FocusTarget())
                target = inner;
    target->setFocus(Qt::OtherFocusReason);
}

} // namespace qfpy::qt
