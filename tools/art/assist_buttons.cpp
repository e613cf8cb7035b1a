// The auto-play button (托管) with its hover picture and its badge (托管中), and the card
// counter's button (记牌器) with its hover picture, at the full and the small table's sizes.
#include <QLinearGradient>
#include <QPainterPath>

#include "art.h"

namespace qfpy::art {

namespace {

struct Colours {
    QColor top;
    QColor bottom;
    QColor edge;
};

// A teal for auto-play, a deep amber for the counter; hover lightens and rims in gold.
const Colours kAutoPlay{QColor(0x6c, 0xe0, 0xd0), QColor(0x12, 0x80, 0x78), QColor(0x06, 0x40, 0x3c)};
const Colours kCounter{QColor(0xf6, 0xc8, 0x6a), QColor(0xb0, 0x62, 0x10), QColor(0x5a, 0x30, 0x04)};
const Colours kBadge{QColor(0xff, 0x74, 0x5a), QColor(0xb8, 0x18, 0x14), QColor(0xff, 0xe6, 0x8a)};

QImage Pill(int w, int h, const QString& caption, const Colours& c, bool hover, int textPx)
{
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    const QRectF r(0.5, 0.5, w - 1.0, h - 1.0);
    const qreal radius = h * 0.5 - 1;
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, hover ? c.top.lighter(115) : c.top);
    fill.setColorAt(1, hover ? c.bottom.lighter(125) : c.bottom);
    QPainterPath body;
    body.addRoundedRect(r, radius, radius);
    painter.fillPath(body, fill);
    QPainterPath gloss;
    gloss.addRoundedRect(
        QRectF(r.left() + 3, r.top() + 1.5, r.width() - 6, r.height() * 0.42), radius * 0.7, radius * 0.7);
    QLinearGradient shine(0, 0, 0, h * 0.5);
    shine.setColorAt(0, QColor(255, 255, 255, 110));
    shine.setColorAt(1, QColor(255, 255, 255, 8));
    painter.fillPath(gloss, shine);
    painter.setPen(QPen(hover ? QColor(0xff, 0xf3, 0x8a) : c.edge, hover ? 2.0 : 1.0));
    painter.drawPath(body);
    OutlinedText(painter, r, caption, Font(textPx, true), QColor(0xff, 0xff, 0xff), c.edge.darker(130), 1.3);
    return image;
}

// The badge: a red tag with a gold rim and a small hand-off mark on its left.
QImage Badge(int w, int h, int textPx)
{
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    const QRectF r(1, 1, w - 2.0, h - 2.0);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, kBadge.top);
    fill.setColorAt(1, kBadge.bottom);
    QPainterPath body;
    body.addRoundedRect(r, 5, 5);
    painter.fillPath(body, fill);
    painter.setPen(QPen(kBadge.edge, 1.6));
    painter.drawPath(body);
    const qreal d = h * 0.42;
    const QRectF dot(r.left() + 5, (h - d) / 2, d, d);
    painter.setBrush(QColor(0xff, 0xe6, 0x8a));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(dot);
    painter.setBrush(kBadge.bottom);
    painter.drawEllipse(dot.adjusted(d * 0.3, d * 0.3, -d * 0.3, -d * 0.3));
    OutlinedText(painter, r.adjusted(d + 4, 0, 0, 0), QStringLiteral("托管中"), Font(textPx, true),
        QColor(0xff, 0xff, 0xff), QColor(0x6a, 0x08, 0x04), 1.3);
    return image;
}

} // namespace

void AddAssistButtons(PictureSet& set)
{
    // Full size at 1300.., the small table's at 1310..: button, hover, badge, counter, hover.
    struct Size {
        int base;
        int w;
        int h;
        int textPx;
        int badgeW;
        int badgeH;
        int badgeTextPx;
    };
    for (const Size& s : {Size{1300, 62, 25, 14, 80, 30, 15}, Size{1310, 48, 20, 11, 62, 23, 12}}) {
        set.push_back(Single(s.base, Pill(s.w, s.h, QStringLiteral("托管"), kAutoPlay, false, s.textPx)));
        set.push_back(Single(s.base + 1, Pill(s.w, s.h, QStringLiteral("托管"), kAutoPlay, true, s.textPx)));
        set.push_back(Single(s.base + 2, Badge(s.badgeW, s.badgeH, s.badgeTextPx)));
        set.push_back(Single(s.base + 3, Pill(s.w, s.h, QStringLiteral("记牌器"), kCounter, false, s.textPx)));
        set.push_back(Single(s.base + 4, Pill(s.w, s.h, QStringLiteral("记牌器"), kCounter, true, s.textPx)));
    }
}

} // namespace qfpy::art
