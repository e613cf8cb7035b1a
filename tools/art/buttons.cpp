// Image buttons: bar, dialog, play, bid and show-hand buttons in their normal, hover and
// disabled looks, and the phrase tabs.
#include <QLinearGradient>
#include <QPainterPath>

#include "art.h"
#include "table/extra_pictures.h"

namespace qfpy::art {

namespace {

enum class Look { Normal, Hover, Pressed, Disabled };

struct Palette {
    QColor top;
    QColor bottom;
    QColor edge;
    QColor text;
    QColor textOutline;
};

const Palette kPlay{QColor(0xff, 0xd0, 0x5a), QColor(0xe0, 0x82, 0x12), QColor(0x8a, 0x4a, 0x05),
    QColor(0xff, 0xff, 0xff), QColor(0x8a, 0x3a, 0x00)};
const Palette kBid{QColor(0xff, 0x86, 0x6a), QColor(0xc0, 0x22, 0x18), QColor(0x70, 0x10, 0x08),
    QColor(0xff, 0xf4, 0xc8), QColor(0x6a, 0x08, 0x04)};
const Palette kShow{QColor(0xc9, 0x8c, 0xf2), QColor(0x6e, 0x2c, 0xb0), QColor(0x3c, 0x12, 0x66),
    QColor(0xff, 0xff, 0xff), QColor(0x30, 0x0c, 0x58)};
const Palette kTool{QColor(0x8e, 0xd0, 0xf5), QColor(0x25, 0x78, 0xc0), QColor(0x10, 0x3c, 0x70),
    QColor(0xff, 0xff, 0xff), QColor(0x0c, 0x30, 0x5c)};
const Palette kBar{QColor(0x9a, 0x62, 0x34), QColor(0x5a, 0x30, 0x14), QColor(0x2a, 0x14, 0x06),
    QColor(0xff, 0xe2, 0x9a), QColor(0x2a, 0x12, 0x04)};
const Palette kBlue{QColor(0x7c, 0xb8, 0xf0), QColor(0x1e, 0x5c, 0xb4), QColor(0x0e, 0x30, 0x66),
    QColor(0xff, 0xff, 0xff), QColor(0x0a, 0x26, 0x56)};
const Palette kGreen{QColor(0x8a, 0xe0, 0x8a), QColor(0x1e, 0x8c, 0x3a), QColor(0x0c, 0x4a, 0x1a),
    QColor(0xff, 0xff, 0xff), QColor(0x08, 0x3c, 0x12)};
const Palette kGrey{QColor(0xd8, 0xd8, 0xd8), QColor(0x98, 0x98, 0x98), QColor(0x6a, 0x6a, 0x6a),
    QColor(0xf0, 0xf0, 0xf0), QColor(0x7a, 0x7a, 0x7a)};

QImage Button(int w, int h, const QString& caption, const Palette& base, Look look, int textPx = 0)
{
    const Palette p = look == Look::Disabled ? kGrey : base;
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    const QRectF r(0.5, 0.5, w - 1.0, h - 1.0);
    const qreal radius = std::min(h * 0.35, 9.0);
    QLinearGradient fill(0, 0, 0, h);
    QColor top = look == Look::Hover ? p.top.lighter(118) : p.top;
    QColor bottom = look == Look::Hover ? p.bottom.lighter(125) : p.bottom;
    if (look == Look::Pressed) {
        // Pushed in: lit from below, darker, the words a pixel lower.
        top = p.bottom.darker(115);
        bottom = p.top.darker(105);
    }
    fill.setColorAt(0, top);
    fill.setColorAt(0.5, bottom.lighter(108));
    fill.setColorAt(1, bottom);
    QPainterPath body;
    body.addRoundedRect(r, radius, radius);
    painter.fillPath(body, fill);
    // Gloss on the upper half.
    QPainterPath gloss;
    gloss.addRoundedRect(
        QRectF(r.left() + 2, r.top() + 1.5, r.width() - 4, r.height() * 0.45), radius * 0.8, radius * 0.8);
    QLinearGradient shine(0, 0, 0, h * 0.5);
    shine.setColorAt(0, QColor(255, 255, 255, look == Look::Disabled || look == Look::Pressed ? 60 : 120));
    shine.setColorAt(1, QColor(255, 255, 255, 10));
    painter.fillPath(gloss, shine);
    const QColor edge = look == Look::Hover ? QColor(0xff, 0xf3, 0x8a) : p.edge;
    painter.setPen(QPen(edge, look == Look::Hover ? 2.0 : 1.0));
    painter.drawPath(body);
    const int px = textPx > 0 ? textPx : static_cast<int>(h * 0.5);
    OutlinedText(painter, look == Look::Pressed ? r.translated(0, 1) : r, caption, Font(px, true), p.text,
        p.textOutline, look == Look::Disabled ? 0.8 : 1.4);
    return image;
}

// `image` at the top left of a transparent picture of `width` x `height`.
QImage OnTop(const QImage& image, int width, int height)
{
    QImage out = Blank(width, height);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

// An option switch: a rounded slot with the knob at the right and a lit 开 while the option is
// on, the knob at the left and a dark 关 while it is off.
QImage Switch(int w, int h, bool on)
{
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    const QRectF slot(0.5, 0.5, w - 1.0, h - 1.0);
    const qreal radius = slot.height() / 2;
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, on ? QColor(0x3c, 0xa8, 0x4c) : QColor(0x5a, 0x4a, 0x3e));
    fill.setColorAt(1, on ? QColor(0x16, 0x6a, 0x26) : QColor(0x32, 0x26, 0x1e));
    painter.setPen(QPen(QColor(0x2a, 0x14, 0x06), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(slot, radius, radius);
    const qreal knob = slot.height() - 4;
    const QRectF knobBox(on ? slot.right() - 2 - knob : slot.left() + 2, slot.top() + 2, knob, knob);
    QRadialGradient metal(knobBox.center() - QPointF(knob * 0.2, knob * 0.2), knob * 0.7);
    metal.setColorAt(0, QColor(0xff, 0xf6, 0xd8));
    metal.setColorAt(1, QColor(0xc8, 0xa8, 0x6a));
    painter.setPen(QPen(QColor(0x6a, 0x4a, 0x1c), 1));
    painter.setBrush(metal);
    painter.drawEllipse(knobBox);
    const QRectF words(on ? slot.left() + 4 : knobBox.right() + 2, slot.top(),
        on ? knobBox.left() - slot.left() - 6 : slot.right() - knobBox.right() - 6, slot.height());
    OutlinedText(painter, words, on ? QStringLiteral("开") : QStringLiteral("关"), Font(15, true),
        on ? QColor(0xff, 0xff, 0xff) : QColor(0xe8, 0xd8, 0xc0),
        on ? QColor(0x0c, 0x40, 0x14) : QColor(0x1c, 0x10, 0x08), 1.2);
    return image;
}

} // namespace

void AddButtons(PictureSet& set)
{
    // Bar buttons: pairs (normal, hover) at 150.., the send pair smaller; the small set at 283..
    // has no send pair.
    const QString bar[10] = {"发送", "聊天", "开始", "继续", "设置", "隐藏", "战绩", "记录", "规则", "退出"};
    for (int b = 0; b < 10; ++b) {
        // The 55 x 31 pictures stand in 60 x 30 buttons: the button is drawn in their top 30 rows.
        const int w = b == 0 ? 48 : 55;
        const int h = b == 0 ? 30 : 31;
        set.push_back(Single(150 + 2 * b, OnTop(Button(w, 30, bar[b], kBar, Look::Normal, 15), w, h), kBarWood));
        set.push_back(Single(151 + 2 * b, OnTop(Button(w, 30, bar[b], kBar, Look::Hover, 15), w, h), kBarWood));
        if (b > 0) {
            set.push_back(Single(281 + 2 * b, Button(43, 24, bar[b], kBar, Look::Normal, 12), kBarWood));
            set.push_back(Single(282 + 2 * b, Button(43, 24, bar[b], kBar, Look::Hover, 12), kBarWood));
        }
    }

    // Dialog buttons in the bar's wood: ok and cancel (normal, hover), the option switches, and
    // two plain backgrounds. An option's button shows while the option is on (174, a click turns
    // it off) or off (175): each reads what is on now, a lit 开 or a dark 关.
    set.push_back(Single(170, Button(70, 29, "确定", kBar, Look::Normal, 15), kPanelPaper));
    set.push_back(Single(171, Button(70, 29, "确定", kBar, Look::Hover, 15), kPanelPaper));
    set.push_back(Single(172, Button(70, 29, "取消", kBar, Look::Normal, 15), kPanelPaper));
    set.push_back(Single(173, Button(70, 29, "取消", kBar, Look::Hover, 15), kPanelPaper));
    set.push_back(Single(174, Switch(64, 26, true), kPanelPaper));
    set.push_back(Single(175, Switch(64, 26, false), kPanelPaper));
    set.push_back(Single(176, Button(64, 26, "", kBlue, Look::Normal), kPanelPaper));
    set.push_back(Single(177, Button(64, 26, "", kGreen, Look::Normal), kPanelPaper));

    // The exit and notice dialogs' buttons, normal, hover and pressed.
    const struct {
        int first;
        int w, h;
        const char* caption;
    } dialogButtons[] = {
        {table::kExitLeaveButton, 65, 30, "离开"},
        {table::kExitCancelButton, 65, 30, "取消"},
        {table::kNoticeOkButton, 70, 30, "确定"},
        {table::kNoticeCancelButton, 70, 30, "取消"},
    };
    for (const auto& b : dialogButtons) {
        set.push_back(Single(b.first, Button(b.w, b.h, b.caption, kBar, Look::Normal, 15), kPanelPaper));
        set.push_back(Single(b.first + 1, Button(b.w, b.h, b.caption, kBar, Look::Hover, 15), kPanelPaper));
        set.push_back(Single(b.first + 2, Button(b.w, b.h, b.caption, kBar, Look::Pressed, 15), kPanelPaper));
    }

    // Play buttons: play, hint, pass in three looks; sort, last round, restore in two.
    const QString play[3] = {"出牌", "提示", "不出"};
    const Palette* playColours[3] = {&kPlay, &kTool, &kBid};
    // The 66 x 38 pictures stand in 60 x 40 buttons: the button is drawn in their left 60 columns.
    for (int n = 0; n < 3; ++n) {
        const Palette& colours = *playColours[n];
        set.push_back(Single(178 + 3 * n, OnTop(Button(60, 38, play[n], colours, Look::Normal, 19), 66, 38)));
        set.push_back(Single(179 + 3 * n, OnTop(Button(60, 38, play[n], colours, Look::Hover, 19), 66, 38)));
        set.push_back(Single(180 + 3 * n, OnTop(Button(60, 38, play[n], colours, Look::Disabled, 19), 66, 38)));
    }
    const QString tools[3] = {"排序", "上一轮", "还原"};
    for (int n = 0; n < 3; ++n) {
        set.push_back(Single(187 + 2 * n, Button(62, 25, tools[n], kTool, Look::Normal, 14)));
        set.push_back(Single(188 + 2 * n, Button(62, 25, tools[n], kTool, Look::Hover, 14)));
    }

    // Bid buttons: the hover picture is a size smaller, as if pressed in.
    const QString bids[3] = {"10分", "20分", "30分"};
    for (int k = 0; k < 3; ++k) {
        set.push_back(Single(212 + 2 * k, Button(66, 38, bids[k], kBid, Look::Normal, 19)));
        set.push_back(Single(213 + 2 * k, Button(62, 34, bids[k], kBid, Look::Hover, 18)));
    }

    set.push_back(Single(218, Button(66, 38, "明牌", kShow, Look::Normal, 19)));
    set.push_back(Single(219, Button(66, 38, "明牌", kShow, Look::Hover, 19)));
    set.push_back(Single(220, Button(66, 38, "明牌", kShow, Look::Disabled, 19)));

    // Phrase tabs, list 1 and 2, normal then highlighted.
    for (int highlighted = 0; highlighted < 2; ++highlighted)
        for (int list = 0; list < 2; ++list) {
            QImage tab = Blank(57, 13);
            QPainter painter(&tab);
            Prepare(painter);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(0.5, 0.5, 56, 12), 4, 4);
            QLinearGradient fill(0, 0, 0, 13);
            fill.setColorAt(0, highlighted ? QColor(0xff, 0xe8, 0x8c) : QColor(0xd8, 0xc4, 0x9c));
            fill.setColorAt(1, highlighted ? QColor(0xf0, 0xa8, 0x20) : QColor(0x9a, 0x78, 0x4a));
            painter.fillPath(shape, fill);
            painter.setPen(QPen(QColor(0x5a, 0x34, 0x10), 1));
            painter.drawPath(shape);
            OutlinedText(painter, QRectF(0, 0, 57, 13),
                list == 0 ? QStringLiteral("常用语一") : QStringLiteral("常用语二"), Font(10, false),
                highlighted ? QColor(0x7a, 0x10, 0x00) : QColor(0x2a, 0x18, 0x08));
            painter.end();
            set.push_back(Single(516 + 2 * highlighted + list, tab, kBarWood));
        }
}

} // namespace qfpy::art
