// Card faces at three sizes, the two card backs, and the opponents' fans of backs.
#include <array>
#include <cmath>

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include "art.h"
#include "table/extra_pictures.h"

namespace qfpy::art {

namespace {

enum Suit : int { kDiamonds = 0, kClubs = 1, kHearts = 2, kSpades = 3 };
constexpr int kSmallJoker = 16;
constexpr int kBigJoker = 17;
constexpr int kAce = 14;
constexpr int kTwo = 15;
constexpr int kJack = 11;
constexpr int kKing = 13;

enum class Detail { Full, Small, Miniature };

const QColor kRedInk(0xc8, 0x10, 0x1e);
const QColor kBlackInk(0x1a, 0x1a, 0x22);
const QColor kCardEdge(0x6e, 0x6e, 0x6e);
const QColor kBackBlue(0x1d, 0x47, 0x8f);
const QColor kBackLine(0x5d, 0x8a, 0xd6);
const QColor kGold(0xe2, 0xb6, 0x3c);

bool IsRed(int suit)
{
    return suit == kDiamonds || suit == kHearts;
}

// Suit marks as paths in a unit box (0..1 on both axes).
QPainterPath SuitPath(int suit)
{
    QPainterPath p;
    switch (suit) {
    case kDiamonds:
        p.moveTo(0.5, 0.0);
        p.quadTo(0.68, 0.28, 0.92, 0.5);
        p.quadTo(0.68, 0.72, 0.5, 1.0);
        p.quadTo(0.32, 0.72, 0.08, 0.5);
        p.quadTo(0.32, 0.28, 0.5, 0.0);
        break;
    case kHearts:
        p.moveTo(0.5, 0.98);
        p.cubicTo(0.30, 0.76, 0.0, 0.56, 0.0, 0.30);
        p.cubicTo(0.0, 0.10, 0.14, 0.0, 0.28, 0.0);
        p.cubicTo(0.40, 0.0, 0.47, 0.08, 0.5, 0.18);
        p.cubicTo(0.53, 0.08, 0.60, 0.0, 0.72, 0.0);
        p.cubicTo(0.86, 0.0, 1.0, 0.10, 1.0, 0.30);
        p.cubicTo(1.0, 0.56, 0.70, 0.76, 0.5, 0.98);
        break;
    case kSpades:
        p.moveTo(0.5, 0.0);
        p.cubicTo(0.70, 0.22, 1.0, 0.40, 1.0, 0.60);
        p.cubicTo(1.0, 0.78, 0.86, 0.86, 0.72, 0.86);
        p.cubicTo(0.62, 0.86, 0.55, 0.80, 0.52, 0.74);
        p.quadTo(0.56, 0.92, 0.70, 1.0);
        p.lineTo(0.30, 1.0);
        p.quadTo(0.44, 0.92, 0.48, 0.74);
        p.cubicTo(0.45, 0.80, 0.38, 0.86, 0.28, 0.86);
        p.cubicTo(0.14, 0.86, 0.0, 0.78, 0.0, 0.60);
        p.cubicTo(0.0, 0.40, 0.30, 0.22, 0.5, 0.0);
        break;
    default: { // clubs
        p.setFillRule(Qt::WindingFill);
        p.addEllipse(QPointF(0.5, 0.25), 0.23, 0.23);
        p.addEllipse(QPointF(0.24, 0.58), 0.23, 0.23);
        p.addEllipse(QPointF(0.76, 0.58), 0.23, 0.23);
        QPainterPath stem;
        stem.moveTo(0.46, 0.45);
        stem.lineTo(0.54, 0.45);
        stem.quadTo(0.56, 0.90, 0.72, 1.0);
        stem.lineTo(0.28, 1.0);
        stem.quadTo(0.44, 0.90, 0.46, 0.45);
        p.addPath(stem);
        p.addRect(QRectF(0.40, 0.40, 0.20, 0.22));
        p = p.simplified();
        break;
    }
    }
    return p;
}

void DrawSuit(QPainter& painter, int suit, const QRectF& box, bool upsideDown = false)
{
    QTransform t;
    t.translate(box.left(), box.top());
    if (upsideDown) {
        t.translate(box.width(), box.height());
        t.rotate(180);
    }
    t.scale(box.width(), box.height());
    painter.fillPath(t.map(SuitPath(suit)), IsRed(suit) ? kRedInk : kBlackInk);
}

QString RankText(int rank)
{
    switch (rank) {
    case kJack:
        return QStringLiteral("J");
    case 12:
        return QStringLiteral("Q");
    case kKing:
        return QStringLiteral("K");
    case kAce:
        return QStringLiteral("A");
    case kTwo:
        return QStringLiteral("2");
    default:
        return QString::number(rank);
    }
}

QPainterPath RoundedCard(const QRectF& r, qreal radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

void CardBlank(QPainter& painter, int w, int h)
{
    const QRectF r(0.5, 0.5, w - 1.0, h - 1.0);
    const qreal radius = std::max(3.0, w * 0.07);
    QLinearGradient paper(0, 0, w, h);
    paper.setColorAt(0, QColor(0xff, 0xff, 0xff));
    paper.setColorAt(1, QColor(0xf1, 0xee, 0xe4));
    painter.fillPath(RoundedCard(r, radius), paper);
    painter.setPen(QPen(kCardEdge, 1.0));
    painter.drawPath(RoundedCard(r, radius));
}

// The corner index: rank above suit in a column at the top-left corner (and turned round in the
// bottom-right one). In the own hand each card covers all of the one before it but a strip at
// its left edge: the column keeps inside that strip at either table scale (19 pixels of the
// full face, 12 of the small one, a pixel or two of paper to spare), so every card of a fanned
// hand shows its whole rank and suit. Glyphs wider than the column ("10", the jokers' 大王) are
// narrowed to it.
struct IndexColumn {
    qreal left;
    qreal top;
    qreal width;
    qreal rankPx; // the rank's glyph size
    qreal suitWidth;
    qreal suitHeight;
    qreal gap; // between rank and suit
};

IndexColumn ColumnFor(Detail detail)
{
    switch (detail) {
    case Detail::Full:
        return {2.5, 4, 14.5, 20, 11.5, 12.5, 3};
    case Detail::Small:
        return {2, 3, 8.5, 15, 8, 9, 2};
    case Detail::Miniature:
    default:
        return {2, 3, 18, 24, 13, 14, 2};
    }
}

// `text` as a filled path whose ink starts at `top` and is centred on the column, at most the
// column's width (narrowed, never widened) and `inkHeight` high. Returns the ink's bottom.
qreal ColumnText(QPainter& painter, const IndexColumn& col, qreal top, qreal inkHeight, const QString& text,
    const QFont& font, const QColor& ink)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    if (box.isEmpty())
        return top;
    const qreal sy = inkHeight / box.height();
    const qreal sx = std::min(sy, col.width / box.width());
    QTransform t;
    t.translate(col.left + col.width / 2, top);
    t.scale(sx, sy);
    t.translate(-box.center().x(), -box.top());
    painter.fillPath(t.map(path), ink);
    return top + inkHeight;
}

void CornerIndex(QPainter& painter, int w, int h, int rank, int suit, Detail detail)
{
    const IndexColumn col = ColumnFor(detail);
    const QColor ink = IsRed(suit) ? kRedInk : kBlackInk;
    const QString text = RankText(rank);
    QFont font = Font(static_cast<int>(std::lround(col.rankPx)), true);
    if (text.size() > 1)
        font.setLetterSpacing(QFont::PercentageSpacing, 82);
    // Cap height of the rank's glyphs: about seven tenths of the glyph size.
    const qreal rankInk = std::round(col.rankPx * 0.72);
    for (int pass = 0; pass < (detail == Detail::Miniature ? 1 : 2); ++pass) {
        painter.save();
        if (pass == 1) {
            painter.translate(w, h);
            painter.rotate(180);
        }
        const qreal bottom = ColumnText(painter, col, col.top, rankInk, text, font, ink);
        DrawSuit(painter, suit,
            QRectF(col.left + (col.width - col.suitWidth) / 2, bottom + col.gap, col.suitWidth, col.suitHeight));
        painter.restore();
    }
}

// Pip positions in a unit box: x 0..1 across three columns, y 0..1 from top to bottom.
std::vector<QPointF> Pips(int rank)
{
    const qreal l = 0.0, c = 0.5, r = 1.0;
    switch (rank) {
    case 3:
        return {{c, 0}, {c, 0.5}, {c, 1}};
    case 4:
        return {{l, 0}, {r, 0}, {l, 1}, {r, 1}};
    case 5:
        return {{l, 0}, {r, 0}, {c, 0.5}, {l, 1}, {r, 1}};
    case 6:
        return {{l, 0}, {r, 0}, {l, 0.5}, {r, 0.5}, {l, 1}, {r, 1}};
    case 7:
        return {{l, 0}, {r, 0}, {c, 0.25}, {l, 0.5}, {r, 0.5}, {l, 1}, {r, 1}};
    case 8:
        return {{l, 0}, {r, 0}, {c, 0.25}, {l, 0.5}, {r, 0.5}, {c, 0.75}, {l, 1}, {r, 1}};
    case 9:
        return {{l, 0}, {r, 0}, {l, 1.0 / 3}, {r, 1.0 / 3}, {c, 0.5}, {l, 2.0 / 3}, {r, 2.0 / 3}, {l, 1}, {r, 1}};
    case 10:
        return {{l, 0}, {r, 0}, {c, 1.0 / 6}, {l, 1.0 / 3}, {r, 1.0 / 3}, {l, 2.0 / 3}, {r, 2.0 / 3}, {c, 5.0 / 6},
            {l, 1}, {r, 1}};
    default:
        return {};
    }
}

void DrawPips(QPainter& painter, int w, int h, int rank, int suit, qreal scale)
{
    // Between the two corner indices, which take the outer 26 pixels of each side.
    const QRectF area(w * 0.35, h * 0.11, w * 0.30, h * 0.64);
    const qreal pw = 13 * scale;
    const qreal ph = 15 * scale;
    for (const QPointF& p : Pips(rank)) {
        const QPointF centre(area.left() + p.x() * area.width(), area.top() + ph / 2 + p.y() * (area.height() - 0));
        DrawSuit(painter, suit, QRectF(centre.x() - pw / 2, centre.y() - ph / 2, pw, ph), p.y() > 0.55);
    }
}

// A crown, tiara or feathered cap over a big letter, in a framed panel tinted by the suit.
void DrawCourt(QPainter& painter, int w, int h, int rank, int suit, qreal scale)
{
    const QColor ink = IsRed(suit) ? kRedInk : kBlackInk;
    const QRectF panel(w * 0.25, h * 0.13, w * 0.50, h * 0.74);
    QLinearGradient tint(panel.topLeft(), panel.bottomRight());
    tint.setColorAt(0, QColor(0xfb, 0xef, 0xc4));
    tint.setColorAt(1, IsRed(suit) ? QColor(0xf6, 0xd0, 0xc8) : QColor(0xcf, 0xd8, 0xe8));
    painter.setPen(QPen(ink, 1.2 * scale));
    painter.setBrush(tint);
    painter.drawRoundedRect(panel, 3 * scale, 3 * scale);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kGold.darker(130), 1.0 * scale));
    painter.drawRoundedRect(panel.adjusted(3 * scale, 3 * scale, -3 * scale, -3 * scale), 2 * scale, 2 * scale);

    // Headwear, centred in the panel's upper part.
    const qreal cx = panel.center().x();
    const qreal top = panel.top() + 8 * scale;
    const qreal hw = panel.width() * 0.30;
    QPainterPath hat;
    if (rank == kKing) {
        hat.moveTo(cx - hw, top + 18 * scale);
        hat.lineTo(cx - hw, top + 4 * scale);
        hat.lineTo(cx - hw / 2, top + 11 * scale);
        hat.lineTo(cx, top);
        hat.lineTo(cx + hw / 2, top + 11 * scale);
        hat.lineTo(cx + hw, top + 4 * scale);
        hat.lineTo(cx + hw, top + 18 * scale);
        hat.closeSubpath();
    } else if (rank == 12) {
        hat.moveTo(cx - hw, top + 16 * scale);
        hat.quadTo(cx - hw * 0.8, top + 6 * scale, cx - hw * 0.45, top + 9 * scale);
        hat.quadTo(cx - hw * 0.2, top + 1 * scale, cx, top + 3 * scale);
        hat.quadTo(cx + hw * 0.2, top + 1 * scale, cx + hw * 0.45, top + 9 * scale);
        hat.quadTo(cx + hw * 0.8, top + 6 * scale, cx + hw, top + 16 * scale);
        hat.closeSubpath();
    } else {
        hat.moveTo(cx - hw, top + 17 * scale);
        hat.quadTo(cx - hw, top + 5 * scale, cx, top + 5 * scale);
        hat.quadTo(cx + hw, top + 5 * scale, cx + hw, top + 17 * scale);
        hat.closeSubpath();
        QPainterPath feather;
        feather.moveTo(cx + hw * 0.2, top + 6 * scale);
        feather.quadTo(cx + hw * 1.1, top - 4 * scale, cx + hw * 1.3, top + 2 * scale);
        feather.quadTo(cx + hw * 0.9, top + 2 * scale, cx + hw * 0.4, top + 8 * scale);
        painter.fillPath(feather, ink);
    }
    painter.setPen(QPen(kGold.darker(160), 0.8 * scale));
    painter.setBrush(kGold);
    painter.drawPath(hat);
    painter.setBrush(Qt::NoBrush);
    // Jewels.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(cx, top + 13 * scale), 2.2 * scale, 2.2 * scale);
    painter.setBrush(Qt::NoBrush);

    const QRectF letterBox(panel.left(), top + 18 * scale, panel.width(), panel.height() * 0.42);
    OutlinedText(painter, letterBox, RankText(rank), Font(static_cast<int>(std::lround(34 * scale)), true), ink,
        QColor(0xff, 0xff, 0xff), 1.5 * scale);
    const qreal sw = 16 * scale;
    DrawSuit(painter, suit, QRectF(cx - sw / 2, panel.bottom() - sw - 6 * scale, sw, sw * 1.1));
}

void DrawAce(QPainter& painter, int w, int h, int suit, qreal scale)
{
    const qreal sw = (suit == kSpades ? 44 : 36) * scale;
    const QRectF box(w / 2.0 - sw / 2, h / 2.0 - sw * 0.55, sw, sw * 1.1);
    if (suit == kSpades) {
        // The ace of spades gets a gold ring behind its mark.
        painter.setPen(QPen(kGold, 2 * scale));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.center(), sw * 0.66, sw * 0.66);
    }
    DrawSuit(painter, suit, box);
}

QPainterPath Star(QPointF c, qreal outer, qreal inner, int points)
{
    QPainterPath p;
    for (int i = 0; i < 2 * points; ++i) {
        const qreal a = -M_PI / 2 + i * M_PI / points;
        const qreal r = (i % 2 == 0) ? outer : inner;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.closeSubpath();
    return p;
}

// A jester's cap with bells above the word JOKER; the big joker in red and gold, the small one
// in black and silver. The corner reads 大王 or 小王 top to bottom.
void DrawJoker(QPainter& painter, int w, int h, bool big, Detail detail)
{
    const qreal scale = w / 92.0;
    const QColor ink = big ? kRedInk : kBlackInk;
    const QColor trim = big ? kGold : QColor(0xa8, 0xad, 0xb8);
    const QString corner = big ? QStringLiteral("大王") : QStringLiteral("小王");
    // The two characters stacked in the index column, each as high as a rank.
    const IndexColumn col = ColumnFor(detail);
    const QFont charFont = Font(static_cast<int>(std::lround(col.rankPx)), true);
    const qreal charInk = std::round(col.rankPx * 0.78);
    for (int pass = 0; pass < (detail == Detail::Miniature ? 1 : 2); ++pass) {
        painter.save();
        if (pass == 1) {
            painter.translate(w, h);
            painter.rotate(180);
        }
        qreal top = col.top;
        for (int i = 0; i < corner.size(); ++i)
            top = ColumnText(painter, col, top, charInk, corner.mid(i, 1), charFont, ink) + col.gap;
        painter.restore();
    }
    // The cap keeps clear of the index column.
    const qreal cx = w * 0.57;
    const qreal cy = h * (detail == Detail::Miniature ? 0.62 : 0.46);
    const qreal s = (detail == Detail::Miniature ? 0.75 : 1.0) * scale;
    // Cap: three drooping points with bells.
    QPainterPath cap;
    cap.moveTo(cx - 22 * s, cy + 10 * s);
    cap.quadTo(cx - 30 * s, cy - 14 * s, cx - 24 * s, cy - 22 * s);
    cap.quadTo(cx - 14 * s, cy - 8 * s, cx - 8 * s, cy - 4 * s);
    cap.quadTo(cx - 4 * s, cy - 26 * s, cx, cy - 30 * s);
    cap.quadTo(cx + 4 * s, cy - 26 * s, cx + 8 * s, cy - 4 * s);
    cap.quadTo(cx + 14 * s, cy - 8 * s, cx + 24 * s, cy - 22 * s);
    cap.quadTo(cx + 30 * s, cy - 14 * s, cx + 22 * s, cy + 10 * s);
    cap.closeSubpath();
    QLinearGradient fill(cx - 25 * s, cy - 30 * s, cx + 25 * s, cy + 10 * s);
    fill.setColorAt(0, ink.lighter(140));
    fill.setColorAt(1, ink);
    painter.setPen(QPen(ink.darker(150), 1.0 * s));
    painter.setBrush(fill);
    painter.drawPath(cap);
    painter.setBrush(trim);
    painter.drawRoundedRect(QRectF(cx - 24 * s, cy + 6 * s, 48 * s, 8 * s), 3 * s, 3 * s);
    for (const QPointF& bell :
        {QPointF(cx - 24 * s, cy - 22 * s), QPointF(cx, cy - 30 * s), QPointF(cx + 24 * s, cy - 22 * s)})
        painter.drawEllipse(bell, 3.5 * s, 3.5 * s);
    painter.setBrush(Qt::NoBrush);
    painter.fillPath(Star(QPointF(cx, cy + 26 * s), 9 * s, 4 * s, 5), trim);
    painter.strokePath(Star(QPointF(cx, cy + 26 * s), 9 * s, 4 * s, 5), QPen(ink, 0.8 * s));
    if (detail != Detail::Miniature) {
        QFont word = Font(static_cast<int>(std::lround(11 * scale)), true);
        word.setLetterSpacing(QFont::AbsoluteSpacing, 1.5 * scale);
        OutlinedText(painter, QRectF(0, h * 0.76, w, 14 * scale), QStringLiteral("JOKER"), word, ink);
    }
}

QImage Face(int w, int h, int rank, int suit, Detail detail)
{
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    CardBlank(painter, w, h);
    if (rank == kSmallJoker || rank == kBigJoker) {
        DrawJoker(painter, w, h, rank == kBigJoker, detail);
        return image;
    }
    const qreal scale = w / 92.0;
    if (detail == Detail::Miniature) {
        // Too small for pips: a large index and one large mark.
        CornerIndex(painter, w, h, rank, suit, detail);
        DrawSuit(painter, suit, QRectF(w * 0.42, h * 0.48, w * 0.48, h * 0.42));
        return image;
    }
    CornerIndex(painter, w, h, rank, suit, detail);
    if (rank >= 3 && rank <= 10)
        DrawPips(painter, w, h, rank, suit, scale);
    else if (rank >= kJack && rank <= kKing)
        DrawCourt(painter, w, h, rank, suit, scale);
    else if (rank == kAce)
        DrawAce(painter, w, h, suit, scale);
    else { // the two: two pips and a gold band, the highest plain card
        DrawSuit(painter, suit, QRectF(w / 2.0 - 9 * scale, h * 0.16, 18 * scale, 20 * scale));
        DrawSuit(painter, suit, QRectF(w / 2.0 - 9 * scale, h * 0.84 - 20 * scale, 18 * scale, 20 * scale), true);
        painter.setPen(QPen(kGold, 2 * scale));
        painter.drawLine(QPointF(w * 0.32, h * 0.5), QPointF(w * 0.68, h * 0.5));
    }
    return image;
}

// Deep blue lattice in a white border, with a gold medallion carrying 枫.
void PaintBack(QPainter& painter, const QRectF& r)
{
    const qreal w = r.width();
    const qreal radius = std::max(3.0, w * 0.08);
    painter.save();
    painter.translate(r.topLeft());
    const QRectF outer(0.5, 0.5, w - 1, r.height() - 1);
    painter.fillPath(RoundedCard(outer, radius), QColor(0xfa, 0xfa, 0xf6));
    painter.setPen(QPen(kCardEdge, 1.0));
    painter.drawPath(RoundedCard(outer, radius));
    const qreal inset = std::max(3.0, w * 0.06);
    const QRectF inner = outer.adjusted(inset, inset, -inset, -inset);
    QPainterPath innerPath = RoundedCard(inner, radius * 0.6);
    QLinearGradient blue(inner.topLeft(), inner.bottomRight());
    blue.setColorAt(0, kBackBlue.lighter(120));
    blue.setColorAt(1, kBackBlue.darker(115));
    painter.fillPath(innerPath, blue);
    painter.setClipPath(innerPath);
    painter.setPen(QPen(kBackLine, std::max(0.8, w / 90.0)));
    const qreal step = std::max(5.0, w / 9.0);
    for (qreal d = -inner.height(); d < inner.width() + inner.height(); d += step) {
        painter.drawLine(
            QPointF(inner.left() + d, inner.top()), QPointF(inner.left() + d + inner.height(), inner.bottom()));
        painter.drawLine(
            QPointF(inner.left() + d, inner.bottom()), QPointF(inner.left() + d + inner.height(), inner.top()));
    }
    painter.setClipping(false);
    const QPointF c = inner.center();
    const qreal mr = inner.width() * 0.30;
    QRadialGradient medal(c, mr);
    medal.setColorAt(0, QColor(0xff, 0xe6, 0x9a));
    medal.setColorAt(1, kGold.darker(115));
    painter.setPen(QPen(QColor(0x7a, 0x52, 0x10), std::max(0.8, w / 80.0)));
    painter.setBrush(medal);
    painter.drawEllipse(c, mr, mr * 1.15);
    painter.setBrush(Qt::NoBrush);
    OutlinedText(painter, QRectF(c.x() - mr, c.y() - mr, 2 * mr, 2 * mr), QStringLiteral("枫"),
        Font(static_cast<int>(std::lround(mr * 1.25)), true), QColor(0x9c, 0x1b, 0x12));
    painter.restore();
}

QImage Back(int w, int h)
{
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    PaintBack(painter, QRectF(0, 0, w, h));
    return image;
}

// The pack on the table while the cards are dealt: a few backs squared into a low stack.
QImage DealStack(int w, int h)
{
    constexpr int kLayers = 7;
    constexpr qreal kStepRight = 1.5, kStepUp = 2;
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    const qreal cw = w - kStepRight * (kLayers - 1) - 1, ch = h - kStepUp * (kLayers - 1) - 1;
    for (int i = 0; i < kLayers; ++i)
        PaintBack(painter, QRectF(kStepRight * i, kStepUp * (kLayers - 1 - i), cw, ch));
    return image;
}

// A fan of `cards` backs of size (cw, ch) turned about `pivot`, which lies on each card's
// bottom edge extended `reach` below the card. `towards` is the direction (degrees, 0 = up,
// clockwise) of the fan's middle card; the cards spread over `spread` degrees.
void PaintFan(QPainter& painter, QPointF pivot, int cards, qreal cw, qreal ch, qreal reach, qreal towards, qreal spread)
{
    for (int i = 0; i < cards; ++i) {
        const qreal angle = cards == 1 ? towards : towards - spread / 2 + spread * i / (cards - 1);
        painter.save();
        painter.translate(pivot);
        painter.rotate(angle);
        PaintBack(painter, QRectF(-cw / 2, -ch - reach, cw, ch));
        painter.restore();
    }
}

// The fan controls' boxes at full size and on small screens.
constexpr int kFanBox = 200;
constexpr int kFanBoxSmall = 150;

struct FanStyle {
    int base; // 811, 821, 831
    QSize full[2]; // single card, fans
    QSize small[2];
    qreal towards; // where the fan opens
};

QImage Fan(const FanStyle& style, int stage, bool small)
{
    const QSize size = (small ? style.small : style.full)[stage == 1 ? 0 : 1];
    // Drawn large about a free pivot first, then fitted into the picture: the table shows these
    // without stretching in a box of 200 x 200 at full size and 150 x 150 on small screens, so
    // the fan keeps inside that box even where the picture is larger.
    constexpr int kScratch = 600;
    QImage scratch = Blank(kScratch, kScratch);
    {
        QPainter painter(&scratch);
        Prepare(painter);
        static constexpr int kCards[5] = {0, 5, 9, 13, 19};
        static constexpr qreal kSpread[5] = {0, 36, 64, 92, 124};
        PaintFan(
            painter, QPointF(kScratch / 2.0, kScratch / 2.0), kCards[stage], 60, 84, 6, style.towards, kSpread[stage]);
    }
    QRect used; // in the scratch's own pixels
    for (int y = 0; y < scratch.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < scratch.width(); ++x)
            if (qAlpha(line[x]) > 0)
                used |= QRect(x, y, 1, 1);
    }
    const int shownBox = small ? kFanBoxSmall : kFanBox;
    const qreal boxW = std::min(size.width(), shownBox);
    const qreal boxH = std::min(size.height(), shownBox);
    const qreal unit = small ? 0.78125 : 1.0;
    const QSizeF area = QSizeF(used.size()) / Scale(); // logical
    const qreal fit = std::min({unit, (boxW - 4) / area.width(), (boxH - 4) / area.height()});
    QImage image = Blank(size.width(), size.height());
    QPainter painter(&image);
    Prepare(painter);
    const QRectF target(
        (boxW - area.width() * fit) / 2, (boxH - area.height() * fit) / 2, area.width() * fit, area.height() * fit);
    painter.drawImage(target, scratch, used);
    return image;
}

} // namespace

void AddCards(PictureSet& set)
{
    constexpr int kFullW = 92, kFullH = 122;
    constexpr int kSmallW = 72, kSmallH = 95;
    constexpr int kMiniW = 48, kMiniH = 62;
    constexpr int kSmallBase = 300, kSmallPerSuit = 13, kMiniBase = 600;
    for (int suit = 0; suit < 4; ++suit) {
        const int lastRank = suit == 0 ? kBigJoker : kTwo;
        for (int rank = 3; rank <= lastRank; ++rank) {
            const int faceIndex = 16 * suit + rank;
            set.push_back(Single(faceIndex, Face(kFullW, kFullH, rank, suit, Detail::Full)));
            set.push_back(Single(kMiniBase + faceIndex, Face(kMiniW, kMiniH, rank, suit, Detail::Miniature)));
            if (rank <= kTwo) {
                const int face = rank <= kKing ? rank : rank - kKing;
                set.push_back(Single(
                    kSmallBase + kSmallPerSuit * suit + face, Face(kSmallW, kSmallH, rank, suit, Detail::Small)));
            }
        }
    }
    set.push_back(Single(353, Face(kSmallW, kSmallH, kSmallJoker, 0, Detail::Small)));
    set.push_back(Single(354, Face(kSmallW, kSmallH, kBigJoker, 0, Detail::Small)));
    set.push_back(Single(18, Back(78, 103)));
    set.push_back(Single(520, Back(61, 81)));
    set.push_back(Single(table::kDealStack, DealStack(90, 120)));

    const FanStyle styles[3] = {
        {811, {QSize(108, 200), QSize(240, 200)}, {QSize(84, 156), QSize(188, 157)}, 90},
        {821, {QSize(146, 126), QSize(220, 175)}, {QSize(114, 98), QSize(172, 137)}, 180},
        {831, {QSize(216, 200), QSize(240, 200)}, {QSize(169, 156), QSize(188, 157)}, -90},
    };
    for (const FanStyle& style : styles)
        for (int stage = 1; stage <= 4; ++stage) {
            set.push_back(Single(style.base + stage - 1, Fan(style, stage, false)));
            set.push_back(Single(style.base + stage + 3, Fan(style, stage, true)));
        }
}

} // namespace qfpy::art
