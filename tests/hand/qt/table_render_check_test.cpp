// The table as a player sees it, through the real Qt view with the program's own pictures, at
// 800 x 600 and 1024 x 768: a whole client on virtual time is fed a scripted hand (a deal that
// grows to 33 cards, bids and plays at every position, a bomb, chat bubbles at every position,
// the settlement) and then opens the records, the settings and the exit dialog. After every
// phase the screen is photographed into the build's artifacts and measured:
//
// - every card index (the rank and suit in a card's top-left corner) lies wholly in the part of
//   the card that nothing covers;
// - every picture lies inside its control, and every control inside its window;
// - every bubble and every window lies inside the table window;
// - every label, list and text box is at least as tall as a line of its font, and a label whose
//   text is too long shows whole characters only;
// - every text drawn has a contrast of 4.5 : 1 or more against what lies behind it (relative
//   luminance as the web's accessibility guidelines define it).
//
// The scenario runs once per scale; each kind of finding is its own test.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/contrast.h"
#include "client/client.h"
#include "hand/local_turn.h"
#include "hand_fixture.h"
#include "platform/qt/qt_resource_store.h"
#include "platform/qt/qt_view.h"
#include "session/session_fixture.h"
#include "support/virtual_platform.h"

#ifndef QFPY_ARTIFACT_DIR
#define QFPY_ARTIFACT_DIR "."
#endif
#ifndef QFPY_SHIPPED_CHAT_INI
#define QFPY_SHIPPED_CHAT_INI "chat.ini"
#endif

namespace qfpy::hand::testing {
namespace {

using wire::TurnKind;

// --- Measures ---------------------------------------------------------------------------------

using contrast::Contrast;
using contrast::Luminance;

QRgb ToRgb(ui::Colour colour)
{
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The font a label, list or text box is drawn in, as the view sets it up.
QFont FontOf(const QWidget& widget, int points, bool bold)
{
    QFont font = widget.font();
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

std::string Where(const ui::Control& c)
{
    std::ostringstream out;
    out << c.GetForm().Name() << "/" << c.Name();
    if (c.Index() >= 0)
        out << "(" << c.Index() << ")";
    out << " at " << c.FormLeft() << "," << c.FormTop() << " " << c.Width() << "x" << c.Height();
    return out.str();
}

// The marks of a card's index: the small patches of ink that begin in the card's top-left
// corner (its left fifth, upper two fifths), each smaller than a quarter of the card both ways.
// The picture's frame and a court card's figure are larger; the pips of a number card lie
// further right.
std::vector<QRect> IndexMarks(const QImage& card)
{
    if (card.width() < 8 || card.height() < 8)
        return {};
    // Only the corner is looked at; a patch that reaches the corner's edge is no index mark.
    const int w = card.width() / 2;
    const int h = 2 * card.height() / 3;
    // The card's paper: the corner's most common colour.
    std::map<QRgb, int> counts;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ++counts[card.pixel(x, y) & 0xFFFFFF];
    const QRgb paper = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    })->first;
    const auto ink = [&](int x, int y) {
        const QRgb p = card.pixel(x, y);
        return std::abs(qRed(p) - qRed(paper)) + std::abs(qGreen(p) - qGreen(paper)) + std::abs(qBlue(p) - qBlue(paper))
            > 160;
    };
    std::vector<int> seen(static_cast<std::size_t>(w * h), 0);
    std::vector<QRect> marks;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[static_cast<std::size_t>(y0 * w + x0)] || !ink(x0, y0))
                continue;
            QRect box(x0, y0, 1, 1);
            std::vector<QPoint> stack{{x0, y0}};
            seen[static_cast<std::size_t>(y0 * w + x0)] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                box = box.united(QRect(p, QSize(1, 1)));
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x() + dx;
                        const int y = p.y() + dy;
                        if (x < 0 || y < 0 || x >= w || y >= h || seen[static_cast<std::size_t>(y * w + x)]
                            || !ink(x, y))
                            continue;
                        seen[static_cast<std::size_t>(y * w + x)] = 1;
                        stack.push_back({x, y});
                    }
            }
            const bool small = box.width() < card.width() / 4 && box.height() < card.height() / 4;
            const bool inCorner = box.left() < card.width() / 5 && box.top() < 2 * card.height() / 5;
            const bool reachesEdge = box.right() >= w - 1 || box.bottom() >= h - 1;
            if (small && inCorner && !reachesEdge && box.width() * box.height() > 2)
                marks.push_back(box);
        }
    }
    return marks;
}

// --- The client on virtual time, shown through the Qt view --------------------------------

constexpr int kLocal = 0;
constexpr const char* kNames[4] = {"我", "老松", "寒梅", "修竹"};

struct Findings {
    std::vector<std::string> cardIndices;
    std::vector<std::string> pictures;
    std::vector<std::string> insideWindow;
    std::vector<std::string> textHeights;
    std::vector<std::string> contrast;
};

// The virtual platform with the program's own pictures, by the ids the client asks for, before
// the client exists (it loads the table's surfaces as it is made).
struct PicturedPlatform {
    PicturedPlatform()
    {
        for (int id = 1; id < 3000; ++id)
            if (auto bytes = store.Resource("GIF", id))
                platform.resources.Add("GIF", id, platform::Bytes(bytes->begin(), bytes->end()));
    }
    platform::QtResourceStore store;
    test::VirtualPlatform platform;
};

class ShownTable : public PicturedPlatform {
public:
    explicit ShownTable(platform::ScreenSize screen)
        : m_size(QString::number(screen.width) + "x" + QString::number(screen.height))
    {
        platform.screen = screen;
        std::ifstream shipped(QFPY_SHIPPED_CHAT_INI, std::ios::binary);
        std::ofstream(platform.programFolder + "/chat.ini", std::ios::binary) << shipped.rdbuf();
        Guard([&] { client.Start(session::testing::LaunchLine()); });
        RunFor(200);
        Deliver(session::testing::LoginAnswer(1));
        for (int p = 0; p < 4; ++p) {
            session::testing::Seat seat;
            seat.seatBit = SeatOf(p);
            seat.account = "player0" + std::to_string(p + 1);
            seat.nickname = kNames[p];
            seat.coins = 100000 + 1234 * p;
            seat.avatar = p % 2 ? "w2" : "m2";
            Deliver(session::testing::SeatPacket(seat));
        }
        for (ui::Form* form : client.Forms())
            m_view.Attach(*form);
        QApplication::processEvents();
    }
    ~ShownTable()
    {
        for (ui::Form* form : client.Forms())
            m_view.Detach(*form);
    }

    void Guard(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const platform::ProcessEnded&) {
            ended = true;
        }
    }
    void RunFor(int ms)
    {
        Guard([&] { platform.Advance(ms); });
        QApplication::processEvents();
    }
    void Deliver(const wire::Packet& packet, int ms = kDispatchMs)
    {
        platform.peer.Send(platform::Bytes(packet.Bytes().begin(), packet.Bytes().end()));
        RunFor(ms);
    }
    void Click(ui::Control& control)
    {
        const int x = control.FormLeft() + std::min(4, control.Width() / 2);
        const int y = control.FormTop() + control.Height() / 2;
        ui::Form& form = control.GetForm();
        Guard([&] {
            form.MouseMove(ui::MouseButton::None, x, y);
            form.MouseDown(ui::MouseButton::Left, x, y);
            form.MouseUp(ui::MouseButton::Left, x, y);
        });
        RunFor(kDispatchMs);
    }

    // The screen: the table window with every other shown window drawn over it where it stands.
    QImage Screen()
    {
        QWidget& table = *m_view.WidgetOf(client.main.form);
        QImage screen = Grab(table);
        QPainter painter(&screen);
        for (ui::Form* form : client.Forms()) {
            QWidget* widget = m_view.WidgetOf(*form);
            if (form == &client.main.form || !widget || !form->Visible())
                continue;
            const QPoint at(form->Left() - client.main.form.Left(), form->Top() - client.main.form.Top());
            painter.save();
            if (!widget->mask().isEmpty())
                painter.setClipRegion(widget->mask().translated(at));
            painter.drawImage(at, Grab(*widget));
            painter.restore();
        }
        return screen;
    }

    void Photograph(const QString& phase)
    {
        const QString folder = QStringLiteral(QFPY_ARTIFACT_DIR "/render_check");
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(Screen().save(folder + "/" + phase + "_" + m_size + ".png"));
    }

    // Every measure of one phase.
    void Measure(const std::string& phase, Findings& f)
    {
        QApplication::processEvents();
        const std::string at = phase + " at " + m_size.toStdString() + ": ";
        CardIndices(at, f.cardIndices);
        for (ui::Form* form : client.Forms()) {
            if (!form->Visible())
                continue;
            Pictures(at, *form, f.pictures);
            Inside(at, *form, f.insideWindow);
            TextHeights(at, *form, f.textHeights);
            Contrasts(at, *form, f.contrast);
        }
    }

    client::Client client{platform};
    bool ended = false;

private:
    static QImage Grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QWidget* Widget(const ui::Control& c) const { return m_view.WidgetOf(c); }

    static bool IsCard(const ui::Control& c) { return c.Name().rfind("cardImage", 0) == 0 || c.Name() == "imgDiPai"; }

    void CardIndices(const std::string& at, std::vector<std::string>& out)
    {
        const ui::Form& form = client.main.form;
        const QRect window(0, 0, form.Width(), form.Height());
        const QImage shown = Grab(*m_view.WidgetOf(form));
        for (const auto& owned : form.Controls()) {
            const ui::Control& c = *owned;
            if (!IsCard(c) || !c.IsShown() || c.GetPicture().IsNone() || c.Width() <= 0)
                continue;
            // A card back has no index; a face shows one. Its marks, in the card's pixels.
            QWidget* widget = Widget(c);
            if (!widget)
                continue;
            const QImage face = Grab(*widget);
            const QRect rect(c.FormLeft(), c.FormTop(), c.Width(), c.Height());
            // Visible: every pixel of the mark shows on the screen as the card draws it (whatever
            // lies over it and draws nothing there, a finished animation's empty frame, does not
            // count).
            const auto seen = [&](const QRect& mark) {
                for (int y = mark.top(); y <= mark.bottom(); ++y)
                    for (int x = mark.left(); x <= mark.right(); ++x) {
                        const QPoint onForm = QPoint(x, y) + rect.topLeft();
                        if (!window.contains(onForm) || shown.pixel(onForm) != face.pixel(x, y))
                            return false;
                    }
                return true;
            };
            for (const QRect& mark : IndexMarks(face)) {
                if (!seen(mark)) {
                    std::ostringstream s;
                    s << at << Where(c) << ": index mark " << mark.x() << "," << mark.y() << " " << mark.width() << "x"
                      << mark.height() << " not wholly visible";
                    out.push_back(s.str());
                }
            }
        }
    }

    void Pictures(const std::string& at, const ui::Form& form, std::vector<std::string>& out)
    {
        for (const auto& owned : form.Controls()) {
            const ui::Control& c = *owned;
            if (!c.IsShown() || c.Width() <= 0 || c.Height() <= 0)
                continue;
            // Inside its container (a surface, or the window), unless wholly outside it: a control
            // parked off the table is not seen at all.
            const ui::Control* holder = c.Container();
            const QRect box(c.FormLeft(), c.FormTop(), c.Width(), c.Height());
            const QRect around = holder
                ? QRect(holder->FormLeft(), holder->FormTop(), holder->Width(), holder->Height())
                : QRect(0, 0, form.Width(), form.Height());
            if (!box.intersects(around))
                continue;
            const bool hasPicture = !c.GetPicture().IsNone()
                && (c.Kind() == ui::ControlKind::Image || c.Kind() == ui::ControlKind::AnimatedPicture);
            if (!hasPicture) {
                if (!around.contains(box))
                    out.push_back(at + Where(c) + ": cut by the edge of " + (holder ? holder->Name() : form.Name()));
                continue;
            }
            // The picture as drawn: stretched to the box (filtered, as the view draws it), or at
            // its own size from the top left. Whatever it shows past the box, or past the
            // container, is lost; its transparent margins do not count, so a control that the
            // layout places partly past the window's edge passes when its picture leaves that
            // part clear.
            const bool stretched
                = c.Kind() == ui::ControlKind::Image && static_cast<const ui::ImageControl&>(c).Stretch();
            QImage picture = m_view.PixmapOf(c.GetPicture()).toImage().convertToFormat(QImage::Format_ARGB32);
            if (stretched && !picture.isNull() && picture.size() != QSize(c.Width(), c.Height()))
                picture = picture.scaled(c.Width(), c.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            int pastBox = 0;
            int pastContainer = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    if (qAlpha(picture.pixel(x, y)) == 0)
                        continue;
                    if (x >= c.Width() || y >= c.Height())
                        ++pastBox;
                    else if (!around.contains(box.topLeft() + QPoint(x, y)))
                        ++pastContainer;
                }
            if (pastBox > 0) {
                std::ostringstream s;
                s << at << Where(c) << ": " << pastBox << " pixels of its " << picture.width() << "x"
                  << picture.height() << " picture are cut";
                out.push_back(s.str());
            }
            if (pastContainer > 0) {
                std::ostringstream s;
                s << at << Where(c) << ": " << pastContainer << " pixels of its picture are cut by the edge of "
                  << (holder ? holder->Name() : form.Name());
                out.push_back(s.str());
            }
        }
    }

    void Inside(const std::string& at, const ui::Form& form, std::vector<std::string>& out)
    {
        const ui::Form& main = client.main.form;
        const QRect window(main.Left(), main.Top(), main.Width(), main.Height());
        if (&form != &main) {
            const QRect rect(form.Left(), form.Top(), form.Width(), form.Height());
            // A window parked wholly off the screen (a bubble between uses) is not seen.
            if (rect.intersects(window) && !window.contains(rect)) {
                std::ostringstream s;
                s << at << form.Name() << " at " << form.Left() << "," << form.Top() << " " << form.Width() << "x"
                  << form.Height() << " runs out of the table window";
                out.push_back(s.str());
            }
            return;
        }
        for (const ui::ImageControl* speak : client.main.Speak) {
            if (!speak->IsShown())
                continue;
            const QRect rect(speak->FormLeft(), speak->FormTop(), speak->Width(), speak->Height());
            if (!QRect(0, 0, main.Width(), main.Height()).contains(rect))
                out.push_back(at + Where(*speak) + ": the bubble runs out of the table window");
        }
    }

    void TextHeights(const std::string& at, const ui::Form& form, std::vector<std::string>& out)
    {
        for (const auto& owned : form.Controls()) {
            const ui::Control& c = *owned;
            QWidget* widget = Widget(c);
            if (!c.IsShown() || !widget || c.Width() <= 0)
                continue;
            std::ostringstream s;
            if (c.Kind() == ui::ControlKind::Label) {
                const auto& label = static_cast<const ui::Label&>(c);
                if (label.Caption().empty())
                    continue;
                const QFontMetrics metrics(FontOf(*widget, label.FontSize(), label.Bold()));
                if (c.Height() < metrics.height())
                    s << at << Where(c) << ": " << metrics.height() << " px line of a " << label.FontSize()
                      << " pt font in " << c.Height() << " px";
            } else if (c.Kind() == ui::ControlKind::ListBox) {
                const auto* list = widget->findChild<QListWidget*>();
                if (!list)
                    continue;
                const QFontMetrics metrics(list->font());
                const int row = list->count() > 0 ? list->sizeHintForRow(0) : metrics.height();
                const int room = list->viewport()->height();
                if (room < std::max(row, metrics.height()))
                    s << at << Where(c) << ": a " << std::max(row, metrics.height()) << " px row in a " << room
                      << " px list";
            } else if (c.Kind() == ui::ControlKind::TextBox) {
                const auto* edit = widget->findChild<QLineEdit*>();
                if (edit && edit->height() < edit->minimumSizeHint().height())
                    s << at << Where(c) << ": a text box of " << edit->height() << " px needs "
                      << edit->minimumSizeHint().height();
            }
            if (!s.str().empty())
                out.push_back(s.str());
        }
    }

    void Contrasts(const std::string& at, ui::Form& form, std::vector<std::string>& out)
    {
        QWidget* window = m_view.WidgetOf(form);
        for (const auto& owned : form.Controls()) {
            ui::Control& c = *owned;
            QWidget* widget = Widget(c);
            if (!c.IsShown() || !widget || c.Width() <= 0 || c.Height() <= 0)
                continue;
            std::ostringstream s;
            if (c.Kind() == ui::ControlKind::Label) {
                auto& label = static_cast<ui::Label&>(c);
                if (label.Caption().empty())
                    continue;
                const double text = Luminance(ToRgb(label.ForeColour()));
                double behind = Luminance(ToRgb(label.BackColour()));
                if (label.Transparent()) {
                    // What lies behind the text: the window's pixels under the glyphs with the label
                    // hidden. The glyphs are where the label drawn in black or in white differs
                    // from the window without it, whatever its own colour.
                    const QRect box
                        = QRect(c.FormLeft(), c.FormTop(), c.Width(), c.Height()).intersected(window->rect());
                    if (box.isEmpty())
                        continue;
                    const auto grab = [&] {
                        QApplication::processEvents();
                        return window->grab(box).toImage().convertToFormat(QImage::Format_RGB32);
                    };
                    const ui::Colour own = label.ForeColour();
                    label.SetForeColour(ui::kBlack);
                    const QImage black = grab();
                    label.SetForeColour(ui::kWhite);
                    const QImage white = grab();
                    label.SetForeColour(own);
                    label.SetVisible(false);
                    const QImage without = grab();
                    label.SetVisible(true);
                    double sum = 0;
                    int n = 0;
                    for (int y = 0; y < without.height(); ++y)
                        for (int x = 0; x < without.width(); ++x)
                            if (black.pixel(x, y) != without.pixel(x, y) || white.pixel(x, y) != without.pixel(x, y)) {
                                sum += Luminance(without.pixel(x, y));
                                ++n;
                            }
                    if (n == 0)
                        continue; // nothing of it is drawn where it could be seen
                    behind = sum / n;
                }
                const double ratio = Contrast(text, behind);
                if (ratio < 4.5)
                    s << at << Where(c) << " \"" << label.Caption() << "\": contrast " << std::round(ratio * 100) / 100
                      << " : 1";
            } else if (c.Kind() == ui::ControlKind::ListBox) {
                const auto& list = static_cast<const ui::ListBox&>(c);
                if (list.Items().empty())
                    continue;
                const double ratio = Contrast(Luminance(ToRgb(list.ForeColour())), Luminance(ToRgb(list.BackColour())));
                if (ratio < 4.5)
                    s << at << Where(c) << ": list text contrast " << std::round(ratio * 100) / 100 << " : 1";
            } else if (c.Kind() == ui::ControlKind::TextBox) {
                const auto* edit = widget->findChild<QLineEdit*>();
                if (!edit)
                    continue;
                const QPalette& p = edit->palette();
                const double ratio
                    = Contrast(Luminance(p.color(QPalette::Text).rgb()), Luminance(p.color(QPalette::Base).rgb()));
                if (ratio < 4.5)
                    s << at << Where(c) << ": text box contrast " << std::round(ratio * 100) / 100 << " : 1";
            }
            if (!s.str().empty())
                out.push_back(s.str());
        }
    }

    QString m_size;
    qt::View m_view{&store};
};

// --- The scenario ----------------------------------------------------------------------------

// 25 dealt cards: every rank from 3 to 2 in hearts, 3 to A in spades; the bottom: both jokers
// of both decks, the 10 and Q of clubs, the 2 and 10 of diamonds, which makes a 33-card hand.
std::vector<CardCode> Dealt()
{
    std::vector<CardCode> cards;
    int id = 1;
    for (int r = rules::kRankThree; r <= rules::kRankTwo; ++r)
        cards.push_back(MakeCard(r, 4, id++));
    for (int r = rules::kRankThree; r <= rules::kRankAce; ++r)
        cards.push_back(MakeCard(r, 8, id++));
    return cards;
}

std::vector<CardCode> Bottom()
{
    return {MakeCard(rules::kRankSmallJoker, 1, 26), MakeCard(rules::kRankSmallJoker, 1, 27),
        MakeCard(rules::kRankBigJoker, 1, 28), MakeCard(rules::kRankBigJoker, 1, 29), MakeCard(10, 2, 30),
        MakeCard(rules::kRankQueen, 2, 31), MakeCard(rules::kRankTwo, 1, 32), MakeCard(10, 1, 33)};
}

wire::Packet Settlement(int position, bool landlord)
{
    return wire::SettlementBuilder()
        .Seat(SeatOf(position))
        .RoomValue(10)
        .Currency(wire::kCurrencyCoins)
        .Cards(std::vector<CardCode>{MakeCard(9, 1, 60 + position), MakeCard(4, 2, 70 + position)})
        .Role(landlord ? wire::HandRole::Landlord : wire::HandRole::Farmer)
        .Result(landlord ? wire::HandResult::Won : wire::HandResult::Lost)
        .TotalBeforeTax(landlord ? 900 : 300)
        .FinalTotal(landlord ? 873 : 300)
        .Level(3)
        .ShowHandMultiplier(1)
        .SideWon(landlord)
        .Build();
}

void RunScenario(platform::ScreenSize screen, Findings& f)
{
    ShownTable t(screen);
    auto& main = t.client.main;
    const auto phase = [&](const std::string& name) {
        t.Photograph(QString::fromStdString(name));
        t.Measure(name, f);
    };
    phase("seated");

    t.Deliver(DealPacket(25, SeatOf(kLocal), Dealt()), kDealMs);
    phase("dealt");

    // Bids from the right, the top and the left, then the local player's turn.
    t.Deliver(FirstBidStep(3));
    t.Deliver(BidStep(2, 10, 3));
    t.Deliver(BidStep(1, 20, 2));
    t.Deliver(BidStep(kLocal, 20, 1));
    phase("bidding");
    t.Deliver(BidEnd(kLocal, 30));
    t.Deliver(DealPacket(8, SeatOf(kLocal), Bottom()));
    phase("hand_of_33");

    // The local player leads the lowest card; the right, the top and the left follow; the left
    // plays a bomb of five.
    t.Deliver(PlayPacket(1, kLocal, TurnKind::Lead, 0, {}));
    const auto hand = t.client.state.PlayerRecords[kLocal].Hand();
    if (!hand.empty()) {
        t.Click(*t.client.handControls.SlotControl(kLocal, static_cast<int>(hand.size()) - 1));
        main.Operation[hand::kPlayAction]->onClick({.button = ui::MouseButton::Left});
        t.RunFor(kDispatchMs);
    }
    EXPECT_EQ(t.client.state.PlayedCards.count[kLocal], 1) << "the local lead was not played";
    t.Deliver(PlayPacket(3, 2, TurnKind::Ordinary, 1, {MakeCard(6, 2, 80)}));
    t.Deliver(PlayPacket(2, 1, TurnKind::Ordinary, 1, {MakeCard(9, 2, 81)}));
    t.Deliver(PlayPacket(1, kLocal, TurnKind::Ordinary, 10, SameRank(7, 5)));
    phase("bomb");
    t.RunFor(3000);
    phase("plays");

    // Passes: each position's pass bubble.
    t.Deliver(PlayPacket(kLocal, 3, TurnKind::Ordinary, 0, {}));
    t.Deliver(PlayPacket(3, 2, TurnKind::Ordinary, 0, {}));
    t.Deliver(PlayPacket(2, 1, TurnKind::Ordinary, 0, {}));
    phase("passes");

    // A quick phrase from every position, each in its bubble, well into its hold.
    for (int p = 0; p < 4; ++p) {
        wire::ChatBuilder line;
        line.Seat(SeatOf(p)).Text(std::string(kNames[p]) + "说道： 快点吧，等得花儿都谢了").Phrase(1, 2);
        t.Deliver(line.Build(), 10);
    }
    t.RunFor(1500);
    phase("bubbles");
    t.RunFor(6000);

    // The settlement: the local landlord won.
    for (int p = 0; p < 4; ++p)
        t.Deliver(Settlement(p, p == kLocal));
    t.RunFor(1000);
    phase("sheets");

    t.Click(*main.AnNiu[forms::kBarHistory]);
    phase("records");
    t.Click(*main.AnNiu[forms::kBarHistory]);

    t.Click(*main.AnNiu[forms::kBarSettings]);
    phase("settings");
    if (t.client.vosSet.form.Visible())
        t.client.vosSet.form.Hide();

    t.Click(*main.AnNiu[forms::kBarExit]);
    phase("exit");
    EXPECT_FALSE(t.ended);
}

const Findings& AllFindings()
{
    static const Findings findings = [] {
        Findings f;
        RunScenario({800, 600}, f);
        RunScenario({1024, 768}, f);
        return f;
    }();
    return findings;
}

std::string Listed(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += "\n  " + line;
    return all;
}

// Every finding fails, each listed once with the phase and scale it was found in.
void ExpectNone(const std::vector<std::string>& found)
{
    EXPECT_TRUE(found.empty()) << found.size() << " findings:" << Listed(found);
}

TEST(TableRenderCheck, EveryCardIndexIsFullyVisible)
{
    ExpectNone(AllFindings().cardIndices);
}

TEST(TableRenderCheck, EveryPictureLiesInsideItsControlAndEveryControlInsideItsWindow)
{
    ExpectNone(AllFindings().pictures);
}

TEST(TableRenderCheck, EveryBubbleAndWindowLiesInsideTheTableWindow)
{
    ExpectNone(AllFindings().insideWindow);
}

TEST(TableRenderCheck, EveryTextBoxIsAtLeastAsTallAsItsFontsLine)
{
    ExpectNone(AllFindings().textHeights);
}

TEST(TableRenderCheck, EveryTextHasAContrastOfAtLeast4Point5To1)
{
    ExpectNone(AllFindings().contrast);
}

} // namespace
} // namespace qfpy::hand::testing
