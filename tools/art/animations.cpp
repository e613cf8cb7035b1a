// The two table animations, 100 x 110, each frame shown 100 ms: the bomb (840, nine frames) and
// the four-joker rocket (841, eleven frames). Both use every kind of frame a GIF player must
// compose: whole frames, small frames over what is there, frames restored afterwards to the
// picture before them (disposal 3) and frames cleared to transparent (disposal 2). The
// next-to-last frame of each is cleared and the last one is empty, so the picture ends blank.
#include <cmath>

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "art.h"

namespace qfpy::art {

namespace {

constexpr int kW = 100;
constexpr int kH = 110;
constexpr int kFrameCs = 10; // hundredths of a second
enum Disposal : int { kNone = 0, kKeep = 1, kClear = 2, kRestore = 3 };

// Crops a whole-canvas drawing to its covered pixels (at least one pixel) unless `whole`.
Frame MakeFrame(const QImage& canvas, int disposal, bool whole = false)
{
    if (whole)
        return Frame{canvas, QPoint(0, 0), kFrameCs, disposal};
    int left = canvas.width(), top = canvas.height(), right = -1, bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(line[x]) >= 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return Frame{Blank(1, 1), QPoint(0, 0), kFrameCs, disposal};
    // Whole logical pixels, so that the offset is the same at either scale.
    const int s = Scale();
    const QRect box(QPoint(left / s * s, top / s * s), QPoint((right / s + 1) * s - 1, (bottom / s + 1) * s - 1));
    return Frame{canvas.copy(box), box.topLeft() / s, kFrameCs, disposal};
}

QPainterPath Star(QPointF c, qreal outer, qreal inner, int points, qreal turn = 0)
{
    QPainterPath p;
    for (int i = 0; i < 2 * points; ++i) {
        const qreal a = -M_PI / 2 + turn + i * M_PI / points;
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

// A burst with rounded lobes: the outline swings out to `outer` and back to `inner` in curves,
// with no straight edge anywhere, so that it stays smooth when the table draws it enlarged.
QPainterPath Burst(QPointF c, qreal outer, qreal inner, int lobes, qreal turn = 0)
{
    QPainterPath p;
    auto at = [&](qreal a, qreal r) { return QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a)); };
    const qreal step = 2 * M_PI / lobes;
    p.moveTo(at(turn, inner));
    for (int i = 0; i < lobes; ++i) {
        const qreal a = turn + i * step;
        p.cubicTo(at(a + step * 0.15, outer * 1.02), at(a + step * 0.85, outer * 1.02), at(a + step, inner));
    }
    p.closeSubpath();
    return p;
}

void Spark(QPainter& painter, QPointF at, qreal size, qreal turn)
{
    painter.fillPath(Star(at, size, size * 0.35, 6, turn), QColor(0xff, 0xd2, 0x30));
    painter.fillPath(Star(at, size * 0.55, size * 0.2, 6, turn + 0.3), QColor(0xff, 0xff, 0xd0));
}

const QPointF kBombCentre(46, 66);
constexpr qreal kBombRadius = 28;
const QPointF kFuseTip(80, 18);

void Bomb(QPainter& painter)
{
    QRadialGradient body(kBombCentre - QPointF(10, 10), kBombRadius * 1.3);
    body.setColorAt(0, QColor(0x6a, 0x6a, 0x78));
    body.setColorAt(0.5, QColor(0x26, 0x26, 0x30));
    body.setColorAt(1, QColor(0x0a, 0x0a, 0x10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawEllipse(kBombCentre, kBombRadius, kBombRadius);
    painter.setBrush(QColor(0x3a, 0x3a, 0x44));
    painter.drawRoundedRect(QRectF(kBombCentre.x() + 12, kBombCentre.y() - 34, 14, 10), 2, 2);
    painter.setBrush(QColor(255, 255, 255, 170));
    painter.drawEllipse(kBombCentre - QPointF(12, 12), 6, 4);
    QPainterPath fuse;
    fuse.moveTo(kBombCentre.x() + 19, kBombCentre.y() - 32);
    fuse.cubicTo(74, 30, 66, 22, kFuseTip.x(), kFuseTip.y());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xc8, 0xa0, 0x6a), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(fuse);
}

void FireBall(QPainter& painter, QPointF c, qreal r, bool withWord)
{
    painter.setPen(Qt::NoPen);
    painter.fillPath(Burst(c, r, r * 0.74, 9), QColor(0xd8, 0x2a, 0x10));
    painter.fillPath(Burst(c, r * 0.84, r * 0.62, 7, 0.2), QColor(0xff, 0x7a, 0x14));
    QRadialGradient core(c, r * 0.6);
    core.setColorAt(0, QColor(0xff, 0xff, 0xd8));
    core.setColorAt(1, QColor(0xff, 0xc0, 0x28));
    painter.setBrush(core);
    painter.drawEllipse(c, r * 0.55, r * 0.55);
    if (withWord)
        OutlinedText(painter, QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), QStringLiteral("炸"),
            Font(static_cast<int>(r * 0.8), true), QColor(0xc8, 0x10, 0x08), QColor(0xff, 0xff, 0xff), 2);
}

void Smoke(QPainter& painter, qreal spread, int shade)
{
    const QPointF puffs[6] = {{-18, 6}, {0, -8}, {18, 4}, {-8, 20}, {12, 22}, {0, 8}};
    painter.setPen(Qt::NoPen);
    for (const QPointF& p : puffs) {
        QRadialGradient puff(kBombCentre + p * spread, 16 * spread);
        puff.setColorAt(0, QColor(shade + 40, shade + 40, shade + 44));
        puff.setColorAt(1, QColor(shade, shade, shade + 4));
        painter.setBrush(puff);
        painter.drawEllipse(kBombCentre + p * spread, 15 * spread, 13 * spread);
    }
}

Picture BombAnimation()
{
    Picture p;
    p.id = 840;
    p.width = kW;
    p.height = kH;
    p.matte = kFelt;
    p.loops = 0;

    QImage first = Blank(kW, kH);
    {
        QPainter painter(&first);
        Prepare(painter);
        Bomb(painter);
        Spark(painter, kFuseTip, 6, 0);
    }
    // 1: the bomb, kept under the sparks.
    p.frames.push_back(MakeFrame(first, kKeep, true));
    // 2, 3: the spark flares at the fuse; each is taken away again afterwards.
    for (int i = 0; i < 2; ++i) {
        QImage spark = Blank(kW, kH);
        QPainter painter(&spark);
        Prepare(painter);
        Spark(painter, kFuseTip + QPointF(i * -3, i * 3), 11 + 4 * i, 0.4 * (i + 1));
        painter.end();
        p.frames.push_back(MakeFrame(spark, kRestore));
    }
    // 4: the flash, covering every pixel of the bomb so nothing of it shows; then cleared.
    QImage flash = Blank(kW, kH);
    {
        QPainter painter(&flash);
        Prepare(painter);
        QRadialGradient glow(kBombCentre, 60);
        glow.setColorAt(0, QColor(0xff, 0xff, 0xff));
        glow.setColorAt(0.6, QColor(0xff, 0xf0, 0x90));
        glow.setColorAt(1, QColor(0xff, 0xc0, 0x30));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawPath(Burst(kBombCentre, 62, 50, 10));
        painter.setBrush(QColor(0xff, 0xf4, 0xb0)); // the burning fuse end flares with it
        painter.drawEllipse(kFuseTip, 11, 11);
        painter.end();
        for (int y = 0; y < flash.height(); ++y) {
            const auto* under = reinterpret_cast<const QRgb*>(first.constScanLine(y));
            auto* over = reinterpret_cast<QRgb*>(flash.scanLine(y));
            for (int x = 0; x < flash.width(); ++x)
                if (qAlpha(under[x]) >= 128 && qAlpha(over[x]) < 128)
                    over[x] = qRgb(0xff, 0xe8, 0x70);
        }
    }
    p.frames.push_back(MakeFrame(flash, kClear, true));
    // 5..7: the fire ball grows, with the word on the largest ones.
    const qreal radii[3] = {30, 42, 48};
    for (int i = 0; i < 3; ++i) {
        QImage fire = Blank(kW, kH);
        QPainter painter(&fire);
        Prepare(painter);
        FireBall(painter, kBombCentre + QPointF(4, -6), radii[i], i > 0);
        painter.end();
        p.frames.push_back(MakeFrame(fire, kClear));
    }
    // 8: smoke, cleared to transparent; 9: nothing.
    QImage smoke = Blank(kW, kH);
    {
        QPainter painter(&smoke);
        Prepare(painter);
        Smoke(painter, 1.3, 0x70);
    }
    p.frames.push_back(MakeFrame(smoke, kClear));
    p.frames.push_back(MakeFrame(Blank(kW, kH), kNone));
    return p;
}

void Rocket(QPainter& painter, QPointF nose, bool flame)
{
    const qreal x = nose.x();
    const qreal y = nose.y();
    if (flame) {
        QPainterPath fire;
        fire.moveTo(x - 7, y + 38);
        fire.quadTo(x, y + 66, x + 7, y + 38);
        fire.closeSubpath();
        QLinearGradient heat(x, y + 38, x, y + 64);
        heat.setColorAt(0, QColor(0xff, 0xf4, 0xa0));
        heat.setColorAt(1, QColor(0xff, 0x50, 0x10));
        painter.fillPath(fire, heat);
    }
    QPainterPath body;
    body.moveTo(x, y);
    body.cubicTo(x + 10, y + 8, x + 9, y + 20, x + 8, y + 38);
    body.lineTo(x - 8, y + 38);
    body.cubicTo(x - 9, y + 20, x - 10, y + 8, x, y);
    QLinearGradient shade(x - 9, 0, x + 9, 0);
    shade.setColorAt(0, QColor(0xa0, 0x10, 0x10));
    shade.setColorAt(0.4, QColor(0xff, 0x4a, 0x3a));
    shade.setColorAt(1, QColor(0x80, 0x08, 0x08));
    painter.fillPath(body, shade);
    QPainterPath fins;
    fins.moveTo(x - 8, y + 26);
    fins.lineTo(x - 15, y + 40);
    fins.lineTo(x - 8, y + 37);
    fins.moveTo(x + 8, y + 26);
    fins.lineTo(x + 15, y + 40);
    fins.lineTo(x + 8, y + 37);
    painter.fillPath(fins, QColor(0xf0, 0xc0, 0x30));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xe8, 0x80));
    painter.drawEllipse(QPointF(x, y + 16), 4, 4);
}

void Firework(QPainter& painter, QPointF c, qreal r, const QColor& colour, int rays, qreal turn)
{
    painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < rays; ++i) {
        const qreal a = turn + i * 2 * M_PI / rays;
        const QPointF dir(std::cos(a), std::sin(a));
        painter.drawLine(c + dir * (r * 0.35), c + dir * r);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.lighter(150));
    for (int i = 0; i < rays; ++i) {
        const qreal a = turn + i * 2 * M_PI / rays;
        painter.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * r, 2.2, 2.2);
    }
}

Picture RocketAnimation()
{
    Picture p;
    p.id = 841;
    p.width = kW;
    p.height = kH;
    p.matte = kFelt;
    p.loops = 0;

    // 1: the rocket on its pad (the whole picture, cleared afterwards).
    QImage pad = Blank(kW, kH);
    {
        QPainter painter(&pad);
        Prepare(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x6a, 0x6a, 0x74));
        painter.drawRoundedRect(QRectF(30, 100, 40, 8), 3, 3);
        Rocket(painter, QPointF(50, 60), false);
        OutlinedText(painter, QRectF(0, 2, kW, 26), QStringLiteral("天王"), Font(20, true), QColor(0xd8, 0x14, 0x0c),
            QColor(0xff, 0xe0, 0x60), 1.5);
    }
    p.frames.push_back(MakeFrame(pad, kClear, true));
    // 2..6: it climbs, flame first short then long.
    const qreal noses[5] = {50, 38, 24, 10, -6};
    for (int i = 0; i < 5; ++i) {
        QImage climb = Blank(kW, kH);
        QPainter painter(&climb);
        Prepare(painter);
        // Smoke trail below.
        painter.setPen(Qt::NoPen);
        for (int k = 0; k < 4; ++k) {
            painter.setBrush(QColor(0xc8, 0xc8, 0xcc).darker(100 + 12 * k));
            painter.drawEllipse(QPointF(50 + (k % 2 ? 4 : -4), noses[i] + 66 + 10 * k), 6 + k * 2, 5 + k);
        }
        Rocket(painter, QPointF(50, noses[i]), true);
        painter.end();
        p.frames.push_back(MakeFrame(climb, kClear));
    }
    // 7: the first burst, kept; 8: a ring of sparkles over it, taken away again.
    QImage burst = Blank(kW, kH);
    {
        QPainter painter(&burst);
        Prepare(painter);
        Firework(painter, QPointF(50, 40), 26, QColor(0xff, 0x40, 0x40), 12, 0);
    }
    p.frames.push_back(MakeFrame(burst, kKeep));
    QImage ring = Blank(kW, kH);
    {
        QPainter painter(&ring);
        Prepare(painter);
        for (int i = 0; i < 10; ++i) {
            const qreal a = i * 2 * M_PI / 10 + 0.3;
            painter.fillPath(
                Star(QPointF(50, 40) + QPointF(std::cos(a), std::sin(a)) * 36, 5, 2, 4), QColor(0xff, 0xf0, 0x60));
        }
    }
    p.frames.push_back(MakeFrame(ring, kRestore));
    // 9: the full display over the whole picture with the words; all of it cleared afterwards.
    QImage show = Blank(kW, kH);
    {
        QPainter painter(&show);
        Prepare(painter);
        Firework(painter, QPointF(30, 32), 22, QColor(0x50, 0xc0, 0xff), 10, 0.2);
        Firework(painter, QPointF(72, 36), 24, QColor(0xff, 0xd0, 0x30), 12, 0.1);
        Firework(painter, QPointF(50, 66), 30, QColor(0xff, 0x50, 0xa0), 14, 0);
        OutlinedText(painter, QRectF(0, 80, kW, 28), QStringLiteral("天王炸弹"), Font(20, true),
            QColor(0xd8, 0x14, 0x0c), QColor(0xff, 0xf0, 0x90), 1.8);
    }
    p.frames.push_back(MakeFrame(show, kClear, true));
    // 10: fading sparks, cleared; 11: nothing.
    QImage fade = Blank(kW, kH);
    {
        QPainter painter(&fade);
        Prepare(painter);
        const QPointF bits[8] = {{22, 50}, {40, 30}, {62, 22}, {80, 48}, {30, 80}, {56, 84}, {74, 70}, {48, 56}};
        for (int i = 0; i < 8; ++i)
            painter.fillPath(Star(bits[i], 4, 1.6, 4, 0.2 * i), QColor(0xff, 0xe0, 0x80));
    }
    p.frames.push_back(MakeFrame(fade, kClear));
    p.frames.push_back(MakeFrame(Blank(kW, kH), kNone));
    return p;
}

} // namespace

void AddAnimations(PictureSet& set)
{
    set.push_back(BombAnimation());
    set.push_back(RocketAnimation());
}

} // namespace qfpy::art
