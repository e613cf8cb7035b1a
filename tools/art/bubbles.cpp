// Speech bubbles with their words, one for each opponent, the tail pointing at that player:
// left for the left opponent, up and to the left for the opposite one, right for the right one.
#include <QLinearGradient>
#include <QPainterPath>

#include "art.h"
#include "table/extra_pictures.h"

namespace qfpy::art {

namespace {

enum class Towards { Left, Up, Right };

struct Words {
    QString text;
    QColor fill;
    QColor outline;
};

QImage Bubble(int w, int h, Towards towards, const Words& words)
{
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    const qreal tail = std::min(w, h) * 0.22;
    QRectF body(2, 2, w - 4, h - 4);
    switch (towards) {
    case Towards::Left:
        body.setLeft(body.left() + tail);
        break;
    case Towards::Right:
        body.setRight(body.right() - tail);
        break;
    case Towards::Up:
        body.setTop(body.top() + tail);
        break;
    }
    QPainterPath shape;
    shape.addRoundedRect(body, body.height() * 0.42, body.height() * 0.42);
    QPainterPath point;
    const QPointF c = body.center();
    switch (towards) {
    case Towards::Left:
        point.moveTo(body.left() + 6, c.y() - body.height() * 0.16);
        point.lineTo(2, c.y() - body.height() * 0.30);
        point.lineTo(body.left() + 8, c.y() + body.height() * 0.10);
        break;
    case Towards::Right:
        point.moveTo(body.right() - 6, c.y() - body.height() * 0.16);
        point.lineTo(w - 2, c.y() - body.height() * 0.30);
        point.lineTo(body.right() - 8, c.y() + body.height() * 0.10);
        break;
    case Towards::Up:
        point.moveTo(body.left() + body.width() * 0.18, body.top() + 6);
        point.lineTo(body.left() + 4, 2);
        point.lineTo(body.left() + body.width() * 0.36, body.top() + 6);
        break;
    }
    point.closeSubpath();
    const QPainterPath outline = shape.united(point);
    QLinearGradient fill(0, body.top(), 0, body.bottom());
    fill.setColorAt(0, QColor(0xff, 0xff, 0xff));
    fill.setColorAt(1, QColor(0xff, 0xf2, 0xc6));
    painter.fillPath(outline, fill);
    painter.setPen(QPen(QColor(0x5a, 0x3c, 0x18), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(outline);
    // Size the words to the body: up to two thirds of its height, and within its width.
    int px = static_cast<int>(body.height() * 0.42);
    while (px > 10 && QFontMetricsF(Font(px)).horizontalAdvance(words.text) > body.width() * 0.80)
        --px;
    OutlinedText(painter, body, words.text, Font(px, true), words.fill, words.outline, 2.2);
    return image;
}

// The chat's speech bubble of a table position: a plain body with a tail towards the speaker, on
// the key colour that the window's shape leaves out. No antialiasing: every pixel is the key,
// the body or the outline, so the shape is exact.
enum class Tail { DownLeft, Left, UpLeft, Up };

QImage SpeakBox(int w, int h, Tail tail)
{
    QImage image = Blank(w, h);
    image.fill(kSpeakBoxKey);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    constexpr qreal kTail = 30;
    QRectF body(1, 1, w - 3, h - 3);
    QPolygonF point;
    switch (tail) {
    case Tail::DownLeft: // the own seat: the avatar lies below and to the left
        body.setBottom(body.bottom() - kTail);
        point << QPointF(body.left() + 30, body.bottom() - 8) << QPointF(body.left() + 8, h - 2)
              << QPointF(body.left() + 58, body.bottom() - 8);
        break;
    case Tail::Left: // the left player, whose avatar is up at the left edge
        body.setLeft(body.left() + kTail);
        point << QPointF(body.left() + 8, body.top() + 14) << QPointF(1, 1)
              << QPointF(body.left() + 8, body.top() + 40);
        break;
    case Tail::UpLeft: // the top player, whose avatar is to the left
        body.setTop(body.top() + kTail);
        point << QPointF(body.left() + 22, body.top() + 8) << QPointF(1, 1)
              << QPointF(body.left() + 50, body.top() + 8);
        break;
    case Tail::Up: // the right player, whose avatar is up and to the left of the bubble
        body.setTop(body.top() + kTail - 8);
        point << QPointF(body.left() + 30, body.top() + 8) << QPointF(body.left() + 14, 1)
              << QPointF(body.left() + 60, body.top() + 8);
        break;
    }
    QPainterPath outline;
    outline.addRoundedRect(body, 18, 18);
    QPainterPath tailPath;
    tailPath.addPolygon(point);
    tailPath.closeSubpath();
    outline = outline.united(tailPath);
    painter.fillPath(outline, QColor(0xff, 0xf8, 0xdc));
    painter.setPen(QPen(QColor(0x5a, 0x3c, 0x18), 2));
    painter.drawPath(outline);
    return image;
}

} // namespace

void AddSpeakBoxes(PictureSet& set)
{
    const Tail tails[4] = {Tail::DownLeft, Tail::Left, Tail::UpLeft, Tail::Up};
    for (int p = 0; p < 4; ++p)
        set.push_back(
            Single(table::kSpeakBoxFirst + p, SpeakBox(table::kSpeakBoxWidth, table::kSpeakBoxHeight, tails[p])));
}

void AddBubbles(PictureSet& set)
{
    const Towards seats[3] = {Towards::Left, Towards::Up, Towards::Right};
    const QColor ink(0x1e, 0x3c, 0x8c);
    const QColor white(0xff, 0xff, 0xff);
    const Words tenPoints{"10分", ink, white};
    const Words twentyPoints{"20分", ink, white};
    const Words landlord{"我做地主", QColor(0xc8, 0x10, 0x1e), QColor(0xff, 0xe0, 0x70)};
    const Words pass{"过", QColor(0x50, 0x50, 0x50), white};
    for (int p = 0; p < 3; ++p) {
        set.push_back(Single(230 + 3 * p, Bubble(131, 102, seats[p], tenPoints)));
        set.push_back(Single(231 + 3 * p, Bubble(131, 102, seats[p], twentyPoints)));
        set.push_back(Single(232 + 3 * p, Bubble(131, 102, seats[p], pass)));
        set.push_back(Single(221 + 4 * p, Bubble(219, 142, seats[p], landlord)));
    }

    const QColor bomb(0xd4, 0x14, 0x0c);
    const QColor flame(0xff, 0xd8, 0x40);
    const Words plays[7] = {
        {"蝴蝶", QColor(0x8a, 0x2c, 0xc8), white},
        {"五炸", bomb, flame},
        {"六炸", bomb, flame},
        {"七炸", bomb, flame},
        {"八炸", bomb, flame},
        {"天王炸弹", bomb, flame},
        {"枪", QColor(0x20, 0x20, 0x28), QColor(0xc8, 0xd0, 0xdc)},
    };
    const int ids[21]
        = {361, 362, 363, 364, 365, 366, 367, 368, 369, 371, 372, 373, 374, 375, 376, 377, 378, 379, 381, 382, 383};
    for (int g = 0; g < 7; ++g)
        for (int p = 0; p < 3; ++p)
            set.push_back(Single(ids[3 * g + p], Bubble(131, 102, seats[p], plays[g])));
}

} // namespace qfpy::art
