// A test driver inside the real client. Qt loads it as a generic plugin when the environment
// names it (QT_QPA_GENERIC_PLUGINS=qfpye2edriver, QT_PLUGIN_PATH holding generic/); the client
// itself has no test path. It runs on the GUI thread from a timer and acts as a person would:
//
// - it looks only at widgets that are shown, and clicks only those that are also enabled, found
//   by the model's names that the view gives them ("MainForm", "Operation(1)");
// - a click is a mouse move, press and release at the middle of the control, handed to the
//   table window's QWindow through QTest (QWindowSystemInterface, where the platform plugin
//   puts a real mouse's events): Qt routes them by position to the window's widgets, and the
//   view hands them to the model's hit test exactly as for a person;
// - it takes screenshots of the windows as the platform shows them (their backing stores) and
//   writes driver.log with timestamps.
//
// QFPY_E2E_SCRIPT chooses what it does: "buttons" first tries the window's chrome on a framed
// screen (drags the window by its title strip, hovers the caption buttons, a bar button and an
// opponent's avatar, and sees the pictures and the information panel come and go), then plays
// by the buttons (bid 30, show the hand, hint then play, close the sheets, open and close the
// records, continue) and chats once the others are seated (a line typed with Enter, a quick
// phrase by double-click, a private line to the left player; then the ticker and the history are
// read), and waits for a computer player's speech bubble; "timeouts" clicks nothing and times
// the client's own answers; "firstbid" clicks nothing and ends once the first bid request (the
// local seat bids first) is closed by the client's own answer; "autoplay" shows the card counter
// (记牌器) before the first deal and switches auto-play (托管) on at the deal, then clicks nothing:
// every bid, show choice and play of the hand is auto-play's, each within seconds, and the hand
// is settled with the badge still up. QFPY_E2E_OUT is the folder for
// driver.log and the screenshots. With QFPY_E2E_PANELS=required, sheets that cannot be closed by
// their button and a
// records window that does not come up are failures; otherwise they are only logged. The log
// ends with "DONE ok" or "DONE fail: ...".

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kTickMs = 100;
// A person's pace: the client gets time to answer and repaint between two clicks.
constexpr qint64 kClickGapMs = 400;
// A screenshot waits this long after what it shows appeared, so that it is painted.
constexpr int kShotDelayMs = 400;
// The sheets are photographed at once: the table may clear itself soon after a settlement.
constexpr int kSheetsShotDelayMs = 30;
// Two starts of the bomb animation this close together are one bomb (the own play starts it,
// and the server's echo of the play starts it again).
constexpr double kSameBombSeconds = 1.0;
constexpr qint64 kDeadlineMs = 210'000;
constexpr int kHandCards = 25;
constexpr int kCardSlots = 33;
constexpr int kBidButtons = 4;

// What the client's own time-outs must look like, in seconds from the request to the answer.
constexpr double kBidMin = 15.5;
constexpr double kBidMax = 18.0;
constexpr double kPlayMin = 20.5;
constexpr double kPlayMax = 23.5;
constexpr double kQuickMax = 3.5;
constexpr double kReadyMin = 15.5;
constexpr double kReadyMax = 18.5;
// Auto-play answers 0.8 s after a request; anything near a time-out is not auto-play's.
constexpr double kAutoPlayMax = 4.0;
constexpr int kAfterDealShotMs = 3000;
// The window minimizes at the second missed turn.
constexpr double kMinimizeAfterSecondMax = 1.5;

const QString kSettledLine = QString::fromUtf8("请点击【继续】按钮继续游戏！");

struct Span {
    double opened = 0;
    std::optional<double> closed;
};

class Driver final : public QObject {
public:
    Driver(QString script, QString out, bool panelsRequired)
        : m_script(std::move(script))
        , m_out(std::move(out))
        , m_panelsRequired(panelsRequired)
    {
        m_clock.start();
        QDir().mkpath(m_out);
        m_log.setFileName(QDir(m_out).filePath(QStringLiteral("driver.log")));
        m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
        Log(QStringLiteral("driver loaded: script %1, client pid %2")
                .arg(m_script)
                .arg(QCoreApplication::applicationPid()));
        if (m_script != QLatin1String("buttons") && m_script != QLatin1String("timeouts")
            && m_script != QLatin1String("firstbid") && m_script != QLatin1String("autoplay"))
            Finish(QStringLiteral("fail: unknown script ") + m_script);
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
        m_timer.start(kTickMs);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
            const QString name = watched->objectName();
            if (type == QEvent::Show && name.startsWith(QLatin1String("frmSpeakBox(")))
                Bubble(name);
            if (name == QLatin1String("Score") || name == QLatin1String("Hero") || name == QLatin1String("OK(0)")
                || name == QLatin1String("bombPlayer")) {
                auto* w = static_cast<QWidget*>(watched);
                Log(QStringLiteral("%1 %2 (%3 x %4)")
                        .arg(name, type == QEvent::Show ? QStringLiteral("shown") : QStringLiteral("hidden"))
                        .arg(w->width())
                        .arg(w->height()));
                if (type == QEvent::Show && name == QLatin1String("Score"))
                    Settled(QStringLiteral("the score board"));
                if (type == QEvent::Show && name == QLatin1String("bombPlayer"))
                    Bomb();
                if (type == QEvent::Show && name == QLatin1String("OK(0)"))
                    Ready();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    double Now() const { return static_cast<double>(m_clock.elapsed()) / 1000.0; }

    void Log(const QString& text)
    {
        const QString line = QStringLiteral("%1 %2 %3\n")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")))
                                 .arg(Now(), 8, 'f', 3)
                                 .arg(text);
        m_log.write(line.toUtf8());
        m_log.flush();
    }

    void Finish(const QString& verdict)
    {
        if (m_done)
            return;
        m_done = true;
        Log(QStringLiteral("DONE ") + verdict);
    }

    void Fail(const QString& why)
    {
        Log(QStringLiteral("FAIL ") + why);
        m_failures << why;
    }

    void PanelFault(const QString& what)
    {
        if (m_panelsRequired)
            Fail(what);
        else
            Log(what + QStringLiteral(" (panels not required: carrying on)"));
    }

    // --- Looking at the windows ---------------------------------------------------------------

    static QWidget* Form(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name)
                return w;
        return nullptr;
    }

    static QWidget* Control(const QString& form, const QString& name)
    {
        QWidget* window = Form(form);
        return window ? window->findChild<QWidget*>(name) : nullptr;
    }

    // Shown as the model says: visible within its window (the window itself may be minimized).
    static bool Shown(const QWidget* w) { return w && w->window()->isVisible() && w->isVisibleTo(w->window()); }

    // What a person could click: shown in a window that is on the screen, enabled, not empty.
    static bool Usable(const QWidget* w)
    {
        return Shown(w) && !w->window()->isMinimized() && w->isEnabled() && w->width() > 0 && w->height() > 0
            && w->window()->width() > 0 && w->window()->height() > 0;
    }

    static QString Describe(const QWidget* w)
    {
        if (!w)
            return QStringLiteral("(none)");
        return QStringLiteral("%1/%2").arg(w->window()->objectName(), w->objectName());
    }

    bool Click(QWidget* w)
    {
        if (!Usable(w)) {
            Log(QStringLiteral("cannot click %1: not shown and enabled").arg(Describe(w)));
            return false;
        }
        QWidget* window = w->window();
        QWindow* handle = window->windowHandle();
        if (!handle) {
            Log(QStringLiteral("cannot click %1: no window").arg(Describe(w)));
            return false;
        }
        const QPoint at = w->mapTo(window, w->rect().center());
        Log(QStringLiteral("click %1 at (%2, %3)").arg(Describe(w)).arg(at.x()).arg(at.y()));
        m_nextActionAt = Now() + kClickGapMs / 1000.0;
        QTest::mouseMove(handle, at);
        QTest::mouseClick(handle, Qt::LeftButton, {}, at);
        return true;
    }

    int HandCardsShown() const
    {
        int shown = 0;
        for (int i = 0; i < kCardSlots; ++i)
            shown += Shown(Control(QStringLiteral("MainForm"), QStringLiteral("cardImage0(%1)").arg(i))) ? 1 : 0;
        return shown;
    }

    // --- Screenshots --------------------------------------------------------------------------

    void ShotLater(const QString& name, int delayMs = kShotDelayMs)
    {
        m_shots.push_back(name);
        QTimer::singleShot(delayMs, this, [this, name] {
            Shot(name);
            m_shots.erase(std::find(m_shots.begin(), m_shots.end(), name));
        });
    }

    bool ShotPending(const QString& prefix) const
    {
        return std::any_of(m_shots.begin(), m_shots.end(), [&](const QString& s) { return s.startsWith(prefix); });
    }

    // The windows as the platform shows them: each visible window's backing store at its place
    // on the screen, the table first. A minimized table is drawn by itself.
    void Shot(const QString& name)
    {
        QWidget* main = Form(QStringLiteral("MainForm"));
        if (!main)
            return;
        QImage image;
        if (main->isMinimized()) {
            image = main->grab().toImage();
            Log(QStringLiteral("screenshot %1.png (the table is minimized: drawn by itself)").arg(name));
        } else {
            QScreen* screen = main->screen();
            image = QImage(screen->size(), QImage::Format_RGB32);
            image.fill(Qt::darkGray);
            QPainter painter(&image);
            std::vector<QWidget*> windows{main};
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != main && w->isVisible() && !w->isMinimized() && w->width() > 0 && w->height() > 0)
                    windows.push_back(w);
            QStringList drawn;
            for (QWidget* w : windows) {
                QPixmap pixmap = screen->grabWindow(w->winId());
                if (pixmap.isNull())
                    pixmap = w->grab();
                painter.drawPixmap(w->geometry().topLeft(), pixmap);
                drawn << QStringLiteral("%1 %2x%3+%4+%5")
                             .arg(w->objectName())
                             .arg(w->width())
                             .arg(w->height())
                             .arg(w->x())
                             .arg(w->y());
            }
            Log(QStringLiteral("screenshot %1.png: %2").arg(name, drawn.join(QStringLiteral(", "))));
        }
        image.save(QDir(m_out).filePath(name + QStringLiteral(".png")));
    }

    // --- What the driver watches --------------------------------------------------------------

    void Hook()
    {
        if (m_hooked)
            return;
        QWidget* sysmsg = Control(QStringLiteral("MainForm"), QStringLiteral("Sysmsg(0)"));
        auto* list = sysmsg ? sysmsg->findChild<QListWidget*>() : nullptr;
        if (!list)
            return;
        m_hooked = true;
        qApp->installEventFilter(this);
        // The status line says when a hand is settled, however briefly the sheets stay up: the
        // settlement leaves it as the only line. The list is looked at once the view has filled it.
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, [this, list] {
            if (m_statusCheckPending)
                return;
            m_statusCheckPending = true;
            QTimer::singleShot(0, this, [this, list] {
                m_statusCheckPending = false;
                if (list->count() == 1 && list->item(0)->text() == kSettledLine)
                    Settled(QStringLiteral("the status line"));
            });
        });
        Log(QStringLiteral("watching the table"));
    }

    void Settled(const QString& how)
    {
        if (m_awaitingSettlement == false)
            return;
        m_awaitingSettlement = false;
        ++m_settlements;
        m_settledAt = Now();
        Log(QStringLiteral("hand %1 settled (seen on %2)").arg(m_settlements).arg(how));
        ShotLater(QStringLiteral("sheets-%1").arg(m_settlements), kSheetsShotDelayMs);
        if (m_script == QLatin1String("buttons"))
            QueueSettlementClicks();
    }

    void Bomb()
    {
        const double now = Now();
        const bool same = m_lastBombAt && now - *m_lastBombAt < kSameBombSeconds;
        m_lastBombAt = now;
        if (same)
            return;
        ++m_bombs;
        Log(QStringLiteral("bomb animation %1").arg(m_bombs));
        if (m_bombs <= 2)
            ShotLater(QStringLiteral("bomb-%1").arg(m_bombs));
    }

    // The local ready mark after a settlement: the client continued (the server shows it back).
    void Ready()
    {
        if (!m_settledAt)
            return;
        const double after = Now() - *m_settledAt;
        Log(QStringLiteral("the local player is ready %1 s after the settlement").arg(after, 0, 'f', 1));
        m_readyAfter.push_back(after);
        m_settledAt.reset();
    }

    void Observe()
    {
        const double now = Now();
        QWidget* main = Form(QStringLiteral("MainForm"));

        // A deal: 25 own cards on a table that was empty.
        const int cards = HandCardsShown();
        if (cards == 0 && !m_awaitingSettlement && !m_dealArmed)
            m_dealArmed = true;
        if (m_dealArmed && cards >= kHandCards) {
            m_dealArmed = false;
            m_awaitingSettlement = true;
            ++m_deals;
            m_bidShot = false;
            Log(QStringLiteral("deal %1").arg(m_deals));
            ShotLater(QStringLiteral("deal-%1").arg(m_deals));
        }

        // The local bid request: bid buttons shown.
        bool bidding = false;
        for (int i = 0; i < kBidButtons; ++i)
            bidding |= Shown(Control(QStringLiteral("MainForm"), QStringLiteral("btnJiaofen(%1)").arg(i)));
        Track(m_bids, bidding, now, QStringLiteral("bid request"));
        if (bidding && !m_bidShot) {
            m_bidShot = true;
            ShotLater(QStringLiteral("bidding-%1").arg(m_deals));
        }

        // The local play turn: the hint button shown (play and pass may be hidden or absent).
        const bool turn = Shown(Control(QStringLiteral("MainForm"), QStringLiteral("Operation(1)")));
        const bool turnWasOpen = !m_turns.empty() && !m_turns.back().closed;
        Track(m_turns, turn, now, QStringLiteral("play turn"));
        if (turnWasOpen && !turn)
            TurnClosed();

        const bool minimized = main && main->isMinimized();
        if (minimized != m_minimized) {
            m_minimized = minimized;
            Log(minimized ? QStringLiteral("the table window minimized") : QStringLiteral("the table window restored"));
            if (minimized)
                m_minimizedAt = now;
        }
    }

    void Track(std::vector<Span>& spans, bool open, double now, const QString& what)
    {
        const bool wasOpen = !spans.empty() && !spans.back().closed;
        if (open && !wasOpen) {
            spans.push_back({now, std::nullopt});
            Log(QStringLiteral("%1 %2 opened").arg(what).arg(spans.size()));
        } else if (!open && wasOpen) {
            spans.back().closed = now;
            Log(QStringLiteral("%1 %2 closed after %3 s")
                    .arg(what)
                    .arg(spans.size())
                    .arg(now - spans.back().opened, 0, 'f', 1));
        }
    }

    // --- The window's chrome, before the first hand -------------------------------------------

    // The mouse onto `at` of the table window, as a person moves it; events are handled at once.
    static void MoveTo(QWidget* main, const QPoint& at)
    {
        QTest::mouseMove(main->windowHandle(), at);
        QCoreApplication::processEvents();
    }

    static QPoint Middle(QWidget* w) { return w->mapTo(w->window(), w->rect().center()); }

    static QImage Look(QWidget* w) { return w ? w->grab().toImage() : QImage(); }

    static QString Text(const QString& form, const QString& name)
    {
        QWidget* w = Control(form, name);
        return w ? w->accessibleName() : QString();
    }

    // Queued once an opponent is seated (his avatar then has a profile behind it).
    void QueueChromeChecks()
    {
        m_steps.push_back([this] {
            QWidget* main = Form(QStringLiteral("MainForm"));
            QWidget* close = Control(QStringLiteral("MainForm"), QStringLiteral("ImgClose(0)"));
            QWidget* minimize = Control(QStringLiteral("MainForm"), QStringLiteral("ImgMin(0)"));
            QWidget* strip = Control(QStringLiteral("MainForm"), QStringLiteral("LbMove"));
            QWidget* piece = Control(QStringLiteral("MainForm"), QStringLiteral("SkinPiece(1)"));
            // Screens up to the table's size show the table alone, without any of the chrome.
            const QSize screen = main->screen()->size();
            m_framed = screen.width() > 1024 || screen.height() > 768;
            const bool frame = Usable(close) && Usable(minimize) && Usable(strip) && Shown(piece);
            const bool none = !Shown(close) && !Shown(minimize) && !Shown(strip) && !Shown(piece);
            Log(QStringLiteral("CHECK screen %1 x %2, window %3 x %4, %5: %6")
                    .arg(screen.width())
                    .arg(screen.height())
                    .arg(main->width())
                    .arg(main->height())
                    .arg(frame ? QStringLiteral("framed") : QStringLiteral("no frame"))
                    .arg((m_framed ? frame : none) ? "ok" : "wrong"));
            Shot(QStringLiteral("chrome-1"));
            m_barNormal = Look(Control(QStringLiteral("MainForm"), QStringLiteral("AnNiu(3)")));
            if (!(m_framed ? frame : none)) {
                Fail(QStringLiteral("the frame does not suit the screen"));
                return;
            }
            if (!m_framed)
                return;
            m_closeNormal = Look(close);
            m_minNormal = Look(minimize);
            // Drag by the strip: press, one move, release where the pointer now is on the window.
            const QPoint from = main->pos();
            const QPoint at = Middle(strip);
            const QPoint by(40, 30);
            QTest::mousePress(main->windowHandle(), Qt::LeftButton, {}, at);
            QTest::mouseMove(main->windowHandle(), at + by);
            QTest::mouseRelease(main->windowHandle(), Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
            const bool moved = main->pos() == from + by;
            Log(QStringLiteral("CHECK dragged by the strip from (%1, %2) to (%3, %4): %5")
                    .arg(from.x())
                    .arg(from.y())
                    .arg(main->x())
                    .arg(main->y())
                    .arg(moved ? "ok" : "wrong"));
            if (!moved)
                Fail(QStringLiteral("the window did not follow the strip"));
        });
        m_steps.push_back([this] {
            if (!m_framed)
                return;
            QWidget* main = Form(QStringLiteral("MainForm"));
            QWidget* close = Control(QStringLiteral("MainForm"), QStringLiteral("ImgClose(0)"));
            QWidget* minimize = Control(QStringLiteral("MainForm"), QStringLiteral("ImgMin(0)"));
            QWidget* strip = Control(QStringLiteral("MainForm"), QStringLiteral("LbMove"));
            MoveTo(main, Middle(close));
            const bool closeLit = Look(close) != m_closeNormal;
            MoveTo(main, Middle(minimize));
            // Straight from one caption button to the other: the first stays lit.
            const bool stillLit = Look(close) != m_closeNormal && Look(minimize) == m_minNormal;
            MoveTo(main, Middle(strip));
            const bool back = Look(close) == m_closeNormal;
            MoveTo(main, Middle(minimize));
            const bool minLit = Look(minimize) != m_minNormal;
            MoveTo(main, Middle(strip) + QPoint(100, 0));
            const bool ok = closeLit && stillLit && back && minLit && Look(minimize) == m_minNormal;
            Log(QStringLiteral(
                "CHECK caption buttons: close lit %1, kept lit over minimize %2, back over the strip %3, "
                "minimize lit %4: %5")
                    .arg(closeLit)
                    .arg(stillLit)
                    .arg(back)
                    .arg(minLit)
                    .arg(ok ? "ok" : "wrong"));
            if (!ok)
                Fail(QStringLiteral("the caption buttons did not answer the mouse"));
        });
        m_steps.push_back([this] {
            QWidget* main = Form(QStringLiteral("MainForm"));
            QWidget* bar = Control(QStringLiteral("MainForm"), QStringLiteral("AnNiu(3)"));
            QWidget* bottom = Control(QStringLiteral("MainForm"), QStringLiteral("imgDilan"));
            MoveTo(main, Middle(bar));
            const bool lit = Look(bar) != m_barNormal;
            Shot(QStringLiteral("chrome-hover"));
            const double scale = main->height() < 768 ? 0.78125 : 1.0;
            MoveTo(main, bottom->mapTo(main, QPoint(static_cast<int>(140 * scale), static_cast<int>(60 * scale))));
            const bool back = Look(bar) == m_barNormal;
            Log(QStringLiteral("CHECK bar button: lit %1, back over the bottom bar %2: %3")
                    .arg(lit)
                    .arg(back)
                    .arg(lit && back ? "ok" : "wrong"));
            if (!lit || !back)
                Fail(QStringLiteral("the bar button did not answer the mouse"));
            MoveTo(main, Middle(Control(QStringLiteral("MainForm"), QStringLiteral("Tou(1)"))));
        });
        m_steps.push_back([this] {
            QWidget* panel = Form(QStringLiteral("Information"));
            if (!panel || !panel->isVisible()) {
                Fail(QStringLiteral("no information panel over avatar 1"));
                return;
            }
            QStringList values;
            for (int i = 0; i < 9; ++i)
                values << Text(QStringLiteral("Information"), QStringLiteral("Inf(%1)").arg(i));
            const QString name = Text(QStringLiteral("MainForm"), QStringLiteral("Nid(1)"));
            bool numbers = true;
            for (int i = 3; i < 9; ++i) {
                bool isNumber = false;
                values[i].toDouble(&isNumber);
                numbers = numbers && isNumber;
            }
            const bool ok = !values[0].isEmpty() && name.endsWith(QStringLiteral("] ") + values[0])
                && (values[1] == QString::fromUtf8("男") || values[1] == QString::fromUtf8("女")) && numbers;
            Log(QStringLiteral("CHECK information panel at (%1, %2) for %3: %4: %5")
                    .arg(panel->x())
                    .arg(panel->y())
                    .arg(name, values.join(QStringLiteral(" | ")), ok ? "ok" : "wrong"));
            if (!ok)
                Fail(QStringLiteral("the information panel does not show the player of avatar 1"));
            Shot(QStringLiteral("panel-1"));
            QWidget* main = Form(QStringLiteral("MainForm"));
            // A spot of the table left of the hand that nothing covers while the cards are dealt.
            const double scale = main->height() < 768 ? 0.78125 : 1.0;
            const QPoint spot(static_cast<int>(250 * scale), static_cast<int>(500 * scale));
            MoveTo(main, Control(QStringLiteral("MainForm"), QStringLiteral("Pic1"))->mapTo(main, spot));
            const bool gone = !panel->isVisible();
            Log(QStringLiteral("CHECK the panel goes over the table: %1").arg(gone ? "ok" : "wrong"));
            if (!gone)
                Fail(QStringLiteral("the information panel stayed over the table"));
            m_chromeChecked = true;
        });
    }

    // --- Chat (buttons script) -----------------------------------------------------------------

    static QStringList Items(const QString& form, const QString& name)
    {
        QStringList items;
        QWidget* control = Control(form, name);
        if (auto* list = control ? control->findChild<QListWidget*>() : nullptr)
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
        return items;
    }

    // Types into whatever has the keyboard, as a person would: it must be the input box.
    bool TypeLine(const QString& text)
    {
        QWidget* focus = QApplication::focusWidget();
        QWidget* chat = Control(QStringLiteral("MainForm"), QStringLiteral("Chat"));
        if (!focus || !chat || (focus != chat && !chat->isAncestorOf(focus))) {
            Fail(QStringLiteral("the input box does not have the keyboard (it is with %1)").arg(Describe(focus)));
            return false;
        }
        Log(QStringLiteral("type \"%1\" and Enter").arg(text));
        // A key per character, carrying the character as its text (as an input method hands
        // over Chinese); QTest's key clicks know ASCII only.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus, &release);
        }
        QTest::keyClick(focus, Qt::Key_Return);
        return true;
    }

    // Once the table is full: a typed line, a phrase, a private line, then a look at
    // what came back. Each step waits for the driver's click gap; the private line also for the
    // client's 800 ms between two typed lines.
    void QueueChat()
    {
        m_chatQueued = true;
        Log(QStringLiteral("chat: the table is full"));
        m_steps.push_back([this] { Click(Control(QStringLiteral("MainForm"), QStringLiteral("Chat"))); });
        m_steps.push_back([this] { TypeLine(m_typedLine); });
        m_steps.push_back([this] { Click(Control(QStringLiteral("MainForm"), QStringLiteral("imgword1"))); });
        m_steps.push_back([this] {
            QWidget* phrases = Control(QStringLiteral("huifu"), QStringLiteral("List1"));
            auto* list = phrases ? phrases->findChild<QListWidget*>() : nullptr;
            // The tab lies over the right end of the hand, which is being dealt now: the click
            // must still reach the tab and open the phrase window with the shipped phrases.
            if (!list || !Usable(list) || list->count() == 0) {
                Fail(QStringLiteral("the phrase window is not up with its phrases after its tab's click (%1)")
                         .arg(!list              ? QStringLiteral("no list")
                                 : !Usable(list) ? QStringLiteral("not shown")
                                                 : QStringLiteral("no phrases")));
                return;
            }
            Log(QStringLiteral("CHECK the phrase window is up after its tab's click: ok"));
            m_phrase = list->item(0)->text();
            QWidget* window = list->window();
            const QPoint at = list->viewport()->mapTo(window, list->visualItemRect(list->item(0)).center());
            Log(QStringLiteral("double-click the phrase \"%1\" at (%2, %3)").arg(m_phrase).arg(at.x()).arg(at.y()));
            ShotLater(QStringLiteral("chat-phrases"), 0);
            QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
        });
        m_steps.push_back([this] {
            if (Shown(Form(QStringLiteral("huifu"))))
                Fail(QStringLiteral("the phrase window stayed up after the phrase was sent"));
            Click(Control(QStringLiteral("MainForm"), QStringLiteral("Tou(1)")));
        });
        m_steps.push_back([this] { TypeLine(m_privateLine); });
        m_steps.push_back([] {});
        m_steps.push_back([this] { CheckChat(); });
        m_steps.push_back([this] { Click(Control(QStringLiteral("MainForm"), QStringLiteral("AnNiu(1)"))); });
        m_steps.push_back([this] {
            if (!Shown(Form(QStringLiteral("Talk"))))
                Fail(QStringLiteral("the chat button did not open the chat history"));
            Shot(QStringLiteral("chat-history"));
            Click(Control(QStringLiteral("MainForm"), QStringLiteral("AnNiu(1)")));
        });
    }

    void CheckChat()
    {
        const QStringList history = Items(QStringLiteral("Talk"), QStringLiteral("Text1"));
        const QStringList ticker = Items(QStringLiteral("MainForm"), QStringLiteral("Sysmsg(0)"))
            + Items(QStringLiteral("MainForm"), QStringLiteral("Sysmsg(1)"));
        const QString said = QString::fromUtf8("你说道： ");
        const struct {
            QString what;
            std::function<bool(const QString&)> match;
        } lines[] = {
            {QStringLiteral("the typed line"), [&](const QString& l) { return l == said + m_typedLine; }},
            {QStringLiteral("the phrase"),
                [&](const QString& l) { return !m_phrase.isEmpty() && l == said + m_phrase; }},
            {QStringLiteral("the private line"),
                [&](const QString& l) {
                    return l.startsWith(QString::fromUtf8("你对"))
                        && l.endsWith(QString::fromUtf8("说道： ") + m_privateLine);
                }},
        };
        for (const auto& line : lines) {
            const bool inHistory = std::any_of(history.begin(), history.end(), line.match);
            Log(QStringLiteral("CHECK %1 in the chat history: %2").arg(line.what, inHistory ? "ok" : "missing"));
            if (!inHistory)
                Fail(line.what + QStringLiteral(" is not in the chat history: ") + history.join(QStringLiteral(" | ")));
        }
        // The private line came back last of the three: the ticker shows it.
        const bool inTicker = std::any_of(ticker.begin(), ticker.end(), lines[2].match);
        Log(QStringLiteral("CHECK the private line in the ticker: %1").arg(inTicker ? "ok" : "missing"));
        if (!inTicker)
            Fail(QStringLiteral("the private line is not in the ticker: ") + ticker.join(QStringLiteral(" | ")));
        m_chatChecked = true;
    }

    void Bubble(const QString& name)
    {
        Log(QStringLiteral("speech bubble %1 shown").arg(name));
        if (name == QLatin1String("frmSpeakBox(0)") || m_botBubbles++ > 0)
            return;
        // Photographed while it is well into its fade-in.
        ShotLater(QStringLiteral("chat-bubble"), 800);
    }

    // --- The buttons script -------------------------------------------------------------------

    void QueueSettlementClicks()
    {
        const int hand = m_settlements;
        m_steps.clear();
        m_steps.push_back([this] {
            QWidget* score = Form(QStringLiteral("Score"));
            QWidget* close = Control(QStringLiteral("Score"), QStringLiteral("Image1"));
            m_closeClicked = Usable(close) && Click(close);
            if (m_closeClicked) {
                ++m_sheetsClosed;
            } else {
                PanelFault(QStringLiteral("the sheets cannot be closed by a click: Score is %1, %2 x %3")
                               .arg(score && score->isVisible() ? QStringLiteral("shown") : QStringLiteral("not shown"))
                               .arg(score ? score->width() : 0)
                               .arg(score ? score->height() : 0));
            }
        });
        m_steps.push_back([this] {
            QWidget* score = Form(QStringLiteral("Score"));
            if (m_closeClicked && score && score->isVisible() && score->width() > 0 && score->height() > 0)
                PanelFault(QStringLiteral("the sheets are still shown after their close button"));
            Click(Control(QStringLiteral("MainForm"), QStringLiteral("AnNiu(6)")));
        });
        m_steps.push_back([this, hand] {
            QWidget* hero = Form(QStringLiteral("Hero"));
            if (hero && hero->isVisible() && hero->width() > 0 && hero->height() > 0) {
                ++m_recordsSeen;
                Shot(QStringLiteral("records-%1").arg(hand));
            } else {
                PanelFault(QStringLiteral("the records window is not on the screen: %1, %2 x %3")
                               .arg(hero && hero->isVisible() ? QStringLiteral("shown") : QStringLiteral("not shown"))
                               .arg(hero ? hero->width() : 0)
                               .arg(hero ? hero->height() : 0));
            }
            Click(Control(QStringLiteral("MainForm"), QStringLiteral("AnNiu(6)")));
        });
        m_steps.push_back([this] {
            QWidget* hero = Form(QStringLiteral("Hero"));
            if (hero && hero->isVisible() && hero->width() > 0 && hero->height() > 0)
                PanelFault(QStringLiteral("the records window is still shown after the second click"));
            if (Click(Control(QStringLiteral("MainForm"), QStringLiteral("AnNiu(2)"))))
                ++m_continues;
        });
    }

    void Act()
    {
        const double now = Now();
        if (now < m_nextActionAt)
            return;
        // The first deal: all four are seated.
        if (!m_chatQueued && m_deals >= 1 && Usable(Control(QStringLiteral("MainForm"), QStringLiteral("Chat"))))
            QueueChat();
        if (!m_steps.empty()) {
            // The sheets are photographed before anything closes them.
            if (ShotPending(QStringLiteral("sheets")))
                return;
            auto step = std::move(m_steps.front());
            m_steps.erase(m_steps.begin());
            step();
            m_nextActionAt = std::max(m_nextActionAt, now + kClickGapMs / 1000.0);
            return;
        }

        // Bid 30: the 30-point button is always the last but one (the last is the pass).
        int shown = 0;
        while (shown < kBidButtons
            && Usable(Control(QStringLiteral("MainForm"), QStringLiteral("btnJiaofen(%1)").arg(shown))))
            ++shown;
        if (shown >= 2) {
            if (ShotPending(QStringLiteral("bidding")))
                return;
            Log(QStringLiteral("bid 30 (button %1 of %2)").arg(shown - 2).arg(shown));
            if (Click(Control(QStringLiteral("MainForm"), QStringLiteral("btnJiaofen(%1)").arg(shown - 2))))
                ++m_bid30;
            return;
        }
        if (QWidget* show = Control(QStringLiteral("MainForm"), QStringLiteral("tanOperation(0)")); Usable(show)) {
            Log(QStringLiteral("show the hand"));
            if (Click(show))
                ++m_shown;
            return;
        }

        QWidget* hint = Control(QStringLiteral("MainForm"), QStringLiteral("Operation(1)"));
        QWidget* play = Control(QStringLiteral("MainForm"), QStringLiteral("Operation(0)"));
        if (!Usable(hint))
            return;
        switch (m_turnStep) {
        case TurnStep::Open:
            if (Click(hint))
                m_turnStep = TurnStep::Hinted;
            break;
        case TurnStep::Hinted:
            if (Usable(play) && Click(play)) {
                m_turnStep = TurnStep::Played;
                m_playedAt = now;
            }
            break;
        case TurnStep::Played:
            // A play the client took closes the turn; one it refused leaves the buttons up.
            if (now - m_playedAt > 2.0) {
                Fail(QStringLiteral("the hint's play was not taken"));
                m_turnStep = TurnStep::Open;
            }
            break;
        }
    }

    void TurnClosed()
    {
        if (m_script != QLatin1String("buttons"))
            return;
        if (m_turnStep == TurnStep::Hinted) {
            ++m_autoPasses;
            Log(QStringLiteral("the hint offered nothing: the client passed by itself"));
        } else if (m_turnStep == TurnStep::Played) {
            ++m_plays;
        } else {
            Log(QStringLiteral("the turn closed before the driver acted"));
        }
        m_turnStep = TurnStep::Open;
    }

    // --- Verdicts -----------------------------------------------------------------------------

    void CheckButtons()
    {
        if (m_settlements >= 2 && m_deals >= 3 && m_bombs >= 1 && m_shots.empty() && m_steps.empty()) {
            if (!m_chromeChecked)
                Fail(QStringLiteral("the chrome was never tried"));
            if (m_bid30 == 0)
                Fail(QStringLiteral("never asked to bid with a 30-point button"));
            if (m_plays == 0)
                Fail(QStringLiteral("no play by hint"));
            if (m_continues < 2)
                Fail(QStringLiteral("continue clicked %1 times").arg(m_continues));
            if (!m_chatChecked)
                Fail(QStringLiteral("the chat was never checked"));
            if (m_botBubbles == 0)
                Fail(QStringLiteral("no computer player's speech bubble"));
            Log(QStringLiteral("summary: deals %1, settlements %2, bombs %3, bids of 30 %4, hands shown %5, "
                               "plays %6, passes by the client %7, sheets closed %8, records seen %9")
                    .arg(m_deals)
                    .arg(m_settlements)
                    .arg(m_bombs)
                    .arg(m_bid30)
                    .arg(m_shown)
                    .arg(m_plays)
                    .arg(m_autoPasses)
                    .arg(m_sheetsClosed)
                    .arg(m_recordsSeen));
            Finish(m_failures.isEmpty() ? QStringLiteral("ok") : QStringLiteral("fail: ") + m_failures.join("; "));
        } else if (m_deals > 4) {
            Finish(QStringLiteral("fail: no bomb in four hands"));
        }
    }

    static QString Seconds(double s) { return QString::number(s, 'f', 1); }

    void CheckTimeouts()
    {
        if (!(m_settlements >= 1 && m_deals >= 2 && m_shots.empty()))
            return;
        // The first hand's answers, all the client's own.
        if (m_bids.empty() || !m_bids.front().closed) {
            Fail(QStringLiteral("no local bid request was seen"));
        } else {
            const double bid = *m_bids.front().closed - m_bids.front().opened;
            const bool ok = bid >= kBidMin && bid <= kBidMax;
            Log(QStringLiteral("CHECK bid closed after %1 s: %2").arg(Seconds(bid), ok ? "ok" : "wrong"));
            if (!ok)
                Fail(QStringLiteral("the bid closed after %1 s").arg(Seconds(bid)));
        }
        std::vector<double> turns;
        for (const Span& s : m_turns)
            if (s.closed && (!m_secondDealAt || s.opened < *m_secondDealAt))
                turns.push_back(*s.closed - s.opened);
        if (turns.size() < 3) {
            Fail(QStringLiteral("only %1 local play turns in the first hand").arg(turns.size()));
        } else {
            for (std::size_t i = 0; i < turns.size(); ++i) {
                const bool ok = i < 2 ? turns[i] >= kPlayMin && turns[i] <= kPlayMax : turns[i] <= kQuickMax;
                Log(QStringLiteral("CHECK play turn %1 closed after %2 s: %3")
                        .arg(i + 1)
                        .arg(Seconds(turns[i]), ok ? "ok" : "wrong"));
                if (!ok)
                    Fail(QStringLiteral("play turn %1 closed after %2 s").arg(i + 1).arg(Seconds(turns[i])));
            }
            const double secondClosed = *m_turns[1].closed;
            const bool ok = m_minimizedAt && *m_minimizedAt >= m_turns[1].opened
                && *m_minimizedAt - secondClosed <= kMinimizeAfterSecondMax;
            Log(QStringLiteral("CHECK the window minimized at the second missed turn: %1").arg(ok ? "ok" : "wrong"));
            if (!ok)
                Fail(QStringLiteral("the window did not minimize at the second missed turn"));
        }
        if (m_readyAfter.empty()) {
            Fail(QStringLiteral("the local player never got ready after the settlement"));
        } else {
            const double ready = m_readyAfter.front();
            const bool ok = ready >= kReadyMin && ready <= kReadyMax;
            Log(QStringLiteral("CHECK the ready countdown answered %1 s after the settlement: %2")
                    .arg(Seconds(ready), ok ? "ok" : "wrong"));
            if (!ok)
                Fail(QStringLiteral("the ready countdown answered after %1 s").arg(Seconds(ready)));
        }
        Finish(m_failures.isEmpty() ? QStringLiteral("ok") : QStringLiteral("fail: ") + m_failures.join("; "));
    }

    // The first bid of a deal, at full scale: the deal animation runs before the request shows,
    // and the client's own time-out answers it (the script checks that the server did not).
    void CheckFirstBid()
    {
        if (m_bids.empty() || !m_bids.front().closed || !m_shots.empty())
            return;
        const double bid = *m_bids.front().closed - m_bids.front().opened;
        const bool ok = m_deals == 1 && bid >= kBidMin && bid <= kBidMax;
        Log(QStringLiteral("CHECK the first bid closed after %1 s: %2").arg(Seconds(bid), ok ? "ok" : "wrong"));
        if (!ok)
            Fail(QStringLiteral("the first bid closed after %1 s in deal %2").arg(Seconds(bid)).arg(m_deals));
        Finish(m_failures.isEmpty() ? QStringLiteral("ok") : QStringLiteral("fail: ") + m_failures.join("; "));
    }

    // Auto-play alone: the counter shown before the deal, auto-play on at the deal, then only
    // watching. Each local request must close well before the client's own time-outs would.
    void AutoPlay()
    {
        QWidget* counterButton = Control(QStringLiteral("MainForm"), QStringLiteral("JiPaiQi"));
        QWidget* autoButton = Control(QStringLiteral("MainForm"), QStringLiteral("TuoGuan"));
        QWidget* badge = Control(QStringLiteral("MainForm"), QStringLiteral("TuoGuanBadge"));
        if (Now() < m_nextActionAt)
            return;
        if (!m_counterOn && Usable(counterButton)) {
            m_counterOn = Click(counterButton);
            return;
        }
        if (m_counterOn && !m_autoOn && m_deals >= 1 && Usable(autoButton)) {
            m_autoOn = Click(autoButton);
            if (m_autoOn) {
                // The mouse stays on the button: its hover picture; then the table once the
                // deal's animation is over and the counter counts the hand.
                ShotLater(QStringLiteral("autoplay-hover"), kShotDelayMs / 2);
                ShotLater(QStringLiteral("autoplay-1"), kAfterDealShotMs);
            }
            return;
        }
        if (!m_autoOn || m_settlements < 1 || !m_shots.empty())
            return;
        const auto longest = [](const std::vector<Span>& spans) {
            double most = 0;
            for (const Span& s : spans)
                most = std::max(most, s.closed ? *s.closed - s.opened : 0.0);
            return most;
        };
        const double bid = longest(m_bids);
        const double turn = longest(m_turns);
        Log(QStringLiteral("CHECK auto-play: %1 bid requests (longest %2 s), %3 play turns (longest %4 s), badge %5")
                .arg(m_bids.size())
                .arg(Seconds(bid))
                .arg(m_turns.size())
                .arg(Seconds(turn))
                .arg(Shown(badge) ? "up" : "gone"));
        if (m_turns.empty())
            Fail(QStringLiteral("no local play turn in the hand"));
        if (bid > kAutoPlayMax || turn > kAutoPlayMax)
            Fail(QStringLiteral("a local request stayed open longer than auto-play takes"));
        if (!Shown(badge))
            Fail(QStringLiteral("auto-play switched itself off"));
        Finish(m_failures.isEmpty() ? QStringLiteral("ok") : QStringLiteral("fail: ") + m_failures.join("; "));
    }

    void Tick()
    {
        if (m_done)
            return;
        if (m_clock.elapsed() > kDeadlineMs) {
            Finish(QStringLiteral("fail: out of time after %1 deals, %2 settlements, %3 bombs")
                       .arg(m_deals)
                       .arg(m_settlements)
                       .arg(m_bombs));
            return;
        }
        if (!Form(QStringLiteral("MainForm")))
            return;
        Hook();
        const int deals = m_deals;
        Observe();
        if (m_deals == 2 && deals == 1)
            m_secondDealAt = Now();

        if (m_script == QLatin1String("buttons")) {
            if (!m_chromeQueued && !Text(QStringLiteral("MainForm"), QStringLiteral("Nid(1)")).isEmpty()) {
                m_chromeQueued = true;
                QueueChromeChecks();
            }
            Act();
            CheckButtons();
        } else if (m_script == QLatin1String("firstbid")) {
            CheckFirstBid();
        } else if (m_script == QLatin1String("autoplay")) {
            AutoPlay();
        } else {
            CheckTimeouts();
        }
    }

    enum class TurnStep { Open, Hinted, Played };

    QString m_script;
    QString m_out;
    bool m_panelsRequired;
    QFile m_log;
    QElapsedTimer m_clock;
    QTimer m_timer;
    bool m_hooked = false;
    bool m_done = false;
    QStringList m_failures;

    std::vector<QString> m_shots;
    bool m_statusCheckPending = false;
    std::vector<std::function<void()>> m_steps;
    double m_nextActionAt = 0;

    int m_deals = 0;
    bool m_dealArmed = false;
    bool m_awaitingSettlement = false;
    bool m_bidShot = false;
    int m_settlements = 0;
    std::optional<double> m_settledAt;
    std::optional<double> m_secondDealAt;
    std::vector<double> m_readyAfter;
    int m_bombs = 0;
    std::optional<double> m_lastBombAt;
    std::vector<Span> m_bids;
    std::vector<Span> m_turns;
    bool m_minimized = false;
    std::optional<double> m_minimizedAt;

    TurnStep m_turnStep = TurnStep::Open;
    double m_playedAt = 0;
    int m_bid30 = 0;
    int m_shown = 0;
    int m_plays = 0;
    int m_autoPasses = 0;
    int m_sheetsClosed = 0;
    bool m_closeClicked = false;
    int m_recordsSeen = 0;
    int m_continues = 0;

    bool m_counterOn = false;
    bool m_autoOn = false;

    bool m_chromeQueued = false;
    bool m_framed = false;
    bool m_chromeChecked = false;
    QImage m_closeNormal;
    QImage m_minNormal;
    QImage m_barNormal;
    bool m_chatQueued = false;
    bool m_chatChecked = false;
    int m_botBubbles = 0;
    QString m_phrase;
    const QString m_typedLine = QString::fromUtf8("大家好，e2e");
    const QString m_privateLine = QString::fromUtf8("悄悄话");
};

} // namespace

class QfpyE2eDriverPlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "e2e_driver.json")

public:
    QObject* create(const QString& key, const QString&) override
    {
        if (key.compare(QLatin1String("qfpye2edriver"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new Driver(qEnvironmentVariable("QFPY_E2E_SCRIPT"), qEnvironmentVariable("QFPY_E2E_OUT"),
            qEnvironmentVariable("QFPY_E2E_PANELS") == QLatin1String("required"));
    }
};

#include "e2e_driver.moc"
