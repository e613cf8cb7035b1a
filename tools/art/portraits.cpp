// Twenty portraits, ten men (240..249) and ten women (250..259), each a head and shoulders on
// a coloured ground. Every portrait differs in skin, hair, clothes and one or two details.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "art.h"

namespace qfpy::art {

namespace {

// The logical portrait size; Blank multiplies it by the scale.
constexpr int kWidth = 85;
constexpr int kHeight = 90;

struct Person {
    bool female;
    QColor ground;
    QColor skin;
    QColor hair;
    QColor clothes;
    // AddPortraits passes i % 3, so every style from 0 to 2 is used by both sexes.
    int hairStyle; // 0..2 within each sex
    bool glasses;
    bool extra; // a beard or moustache for men, earrings and a flower for women
};

// Draws in layers, back to front: ground, back hair, body, neck, head, top hair, face,
// accessories, and finally the unscaled frame border.
QImage Portrait(const Person& p)
{
    QImage image = Blank(kWidth, kHeight);
    QPainter painter(&image);
    Prepare(painter);
    QPainterPath frame;
    // Inset by half a pixel so the 1.5-pixel border stroked at the end sits on the image edges.
    frame.addRoundedRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1), 8, 8);
    QRadialGradient ground(QPointF(kWidth / 2.0, kHeight * 0.35), kWidth * 0.8);
    ground.setColorAt(0, p.ground.lighter(150));
    ground.setColorAt(1, p.ground);
    painter.fillPath(frame, ground);
    // Clips to the rounded frame, so the body, which runs past the bottom, and the enlarged figure
    // stay inside the corners.
    painter.setClipPath(frame);

    const qreal cx = kWidth / 2.0;
    // The figure a little larger than drawn below: scaled about the bottom centre.
    painter.translate(cx, kHeight);
    painter.scale(1.12, 1.12);
    painter.translate(-cx, -kHeight);
    // Long hair falls behind the shoulders.
    if (p.female && p.hairStyle != 2) {
        QPainterPath back;
        // Style 0 ends at y = 76 and style 1 at y = 62, before scaling.
        back.addRoundedRect(QRectF(cx - 25, 18, 50, p.hairStyle == 0 ? 58 : 44), 16, 16);
        painter.fillPath(back, p.hair);
    }
    // Shoulders and clothes.
    QPainterPath body;
    // Starts two units below the bottom edge so no gap shows under the shoulders; the clip trims
    // the rest.
    body.moveTo(cx - 40, kHeight + 2);
    body.cubicTo(cx - 38, 66, cx - 20, 62, cx, 62);
    body.cubicTo(cx + 20, 62, cx + 38, 66, cx + 40, kHeight + 2);
    body.closeSubpath();
    QLinearGradient cloth(0, 60, 0, kHeight);
    cloth.setColorAt(0, p.clothes.lighter(125));
    cloth.setColorAt(1, p.clothes.darker(120));
    painter.fillPath(body, cloth);
    // Neck and collar.
    painter.fillRect(QRectF(cx - 6, 52, 12, 12), p.skin.darker(112));
    QPainterPath collar;
    collar.moveTo(cx - 11, 62);
    collar.lineTo(cx, 72);
    collar.lineTo(cx + 11, 62);
    painter.setPen(QPen(p.female ? QColor(0xff, 0xff, 0xff) : p.clothes.darker(160), 2));
    painter.drawPath(collar);
    // The ellipses that follow are drawn without outlines.
    painter.setPen(Qt::NoPen);

    // Head.
    const QRectF head(cx - 17, 20, 34, 38);
    // The light centre is moved up and left, so the face is brightest there.
    QRadialGradient face(head.center() - QPointF(4, 6), 24);
    face.setColorAt(0, p.skin.lighter(110));
    face.setColorAt(1, p.skin.darker(108));
    painter.setBrush(face);
    painter.drawEllipse(head);
    painter.setBrush(p.skin.darker(108));
    // Ears are drawn after the head, so they overlap its sides at eye height.
    painter.drawEllipse(QRectF(head.left() - 3, 36, 6, 9));
    painter.drawEllipse(QRectF(head.right() - 3, 36, 6, 9));

    // Hair on top.
    QPainterPath hair;
    if (!p.female) {
        switch (p.hairStyle) {
        case 0: // short crop: sideburns to the ears, a straight fringe
            hair.moveTo(head.left() - 1, 41);
            hair.cubicTo(head.left() - 4, 12, head.right() + 4, 12, head.right() + 1, 41);
            hair.lineTo(head.right() - 2, 41);
            hair.quadTo(head.right() - 3, 31, cx + 8, 30);
            hair.quadTo(cx, 31.5, cx - 8, 30);
            hair.quadTo(head.left() + 3, 31, head.left() + 2, 41);
            hair.closeSubpath();
            break;
        case 1: // side parting: a sweep from the right temple over to the left
            hair.moveTo(head.left() - 2, 42);
            hair.cubicTo(head.left() - 5, 10, head.right() + 5, 10, head.right() + 2, 42);
            hair.lineTo(head.right() - 1, 42);
            hair.quadTo(head.right() - 1, 30, cx + 10, 28);
            hair.quadTo(cx - 4, 27, head.left() + 5, 35);
            hair.lineTo(head.left() + 1, 42);
            hair.closeSubpath();
            break;
        default: // cap
            hair.moveTo(head.left() - 3, 33);
            hair.cubicTo(head.left() - 2, 12, head.right() + 2, 12, head.right() + 3, 33);
            hair.lineTo(head.right() + 12, 35);
            hair.lineTo(head.right() + 10, 31);
            hair.closeSubpath();
            break;
        }
    } else {
        switch (p.hairStyle) {
        case 0: // long with fringe
            hair.moveTo(head.left() - 4, 50);
            hair.cubicTo(head.left() - 6, 12, head.right() + 6, 12, head.right() + 4, 50);
            hair.cubicTo(head.right() - 2, 34, head.right() - 6, 31, head.center().x(), 32);
            hair.cubicTo(head.left() + 6, 31, head.left() + 2, 34, head.left() - 4, 50);
            // fillPath closes this open path.
            break;
        case 1: // bob
            hair.moveTo(head.left() - 5, 52);
            hair.cubicTo(head.left() - 7, 10, head.right() + 7, 10, head.right() + 5, 52);
            hair.lineTo(head.right() - 2, 52);
            hair.cubicTo(head.right() - 2, 34, head.center().x() + 8, 28, head.left() + 4, 34);
            hair.lineTo(head.left() + 2, 52);
            hair.closeSubpath();
            break;
        default: // bun
            hair.addEllipse(QRectF(cx - 10, 6, 20, 18));
            hair.moveTo(head.left() - 2, 40);
            hair.cubicTo(head.left() - 3, 14, head.right() + 3, 14, head.right() + 2, 40);
            hair.cubicTo(head.right() - 4, 28, head.left() + 4, 28, head.left() - 2, 40);
            break;
        }
    }
    painter.fillPath(hair, p.hair);
    // The cap is painted again in a darker shade of the clothes, so it matches them and not the
    // hair colour.
    if (!p.female && p.hairStyle == 2)
        painter.fillPath(hair, p.clothes.darker(110));

    // Eyes, brows, mouth, cheeks.
    const qreal eyeY = 41;
    painter.setBrush(QColor(0x22, 0x1a, 0x14));
    painter.drawEllipse(QPointF(cx - 7, eyeY), 2.2, p.female ? 2.8 : 2.3);
    painter.drawEllipse(QPointF(cx + 7, eyeY), 2.2, p.female ? 2.8 : 2.3);
    painter.setBrush(QColor(0xff, 0xff, 0xff));
    // Both highlights sit 0.7 right and 0.8 up of their eyes, as if lit from one side.
    painter.drawEllipse(QPointF(cx - 6.3, eyeY - 0.8), 0.8, 0.8);
    painter.drawEllipse(QPointF(cx + 7.7, eyeY - 0.8), 0.8, 0.8);
    painter.setBrush(Qt::NoBrush);
    // Brows use a darker hair colour, thinner for women.
    painter.setPen(QPen(p.hair.darker(130), p.female ? 1.0 : 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(cx - 10, eyeY - 5), QPointF(cx - 4, eyeY - 6));
    painter.drawLine(QPointF(cx + 4, eyeY - 6), QPointF(cx + 10, eyeY - 5));
    if (p.female) {
        painter.setPen(Qt::NoPen);
        // Alpha 90 keeps the cheeks translucent over the skin gradient.
        painter.setBrush(QColor(0xff, 0x80, 0x80, 90));
        painter.drawEllipse(QPointF(cx - 10, 48), 3.5, 2.2);
        painter.drawEllipse(QPointF(cx + 10, 48), 3.5, 2.2);
    }
    QPainterPath mouth;
    mouth.moveTo(cx - 5, 50);
    mouth.quadTo(cx, 54, cx + 5, 50);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(p.female ? QColor(0xd0, 0x30, 0x40) : QColor(0x8a, 0x3a, 0x2a), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(mouth);

    if (p.glasses) {
        painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.3));
        // The rims are centred on the eyes, and the bridge spans the four units between them.
        painter.drawEllipse(QPointF(cx - 7, eyeY), 5, 4.2);
        painter.drawEllipse(QPointF(cx + 7, eyeY), 5, 4.2);
        painter.drawLine(QPointF(cx - 2, eyeY), QPointF(cx + 2, eyeY));
    }
    if (p.extra) {
        painter.setPen(Qt::NoPen);
        if (!p.female) {
            // A thin lens between the eyes and the mouth (y 50), stroked with a hair-coloured pen.
            QPainterPath beard;
            beard.moveTo(cx - 8, 48.5);
            beard.quadTo(cx, 45.5, cx + 8, 48.5);
            beard.quadTo(cx, 47.5, cx - 8, 48.5);
            painter.setPen(QPen(p.hair, 2.2, Qt::SolidLine, Qt::RoundCap));
            painter.drawPath(beard);
        } else {
            painter.setBrush(QColor(0xff, 0xd7, 0x40));
            painter.drawEllipse(QPointF(head.left() - 1, 47), 2, 2);
            painter.drawEllipse(QPointF(head.right() + 1, 47), 2, 2);
            // A flower in the hair.
            const QPointF f(head.right() - 3, 24);
            painter.setBrush(QColor(0xff, 0x6e, 0x9c));
            for (int i = 0; i < 5; ++i) {
                // Five petals 72 degrees apart, each 3.2 units from the centre.
                const qreal a = i * 2 * M_PI / 5;
                painter.drawEllipse(f + QPointF(3.2 * std::cos(a), 3.2 * std::sin(a)), 2.6, 2.6);
            }
            painter.setBrush(QColor(0xff, 0xe0, 0x50));
            painter.drawEllipse(f, 1.8, 1.8);
        }
    }
    // The border is drawn without the figure's scale and without the clip, so it lies exactly on
    // the frame path.
    painter.resetTransform();
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x3a, 0x2a, 0x1a), 1.5));
    painter.drawPath(frame);
    return image;
}

} // namespace

void AddPortraits(PictureSet& set)
{
    const QColor skins[5] = {QColor(0xf6, 0xd2, 0xb0), QColor(0xee, 0xc0, 0x98), QColor(0xd8, 0xa4, 0x78),
        QColor(0xfa, 0xdc, 0xc4), QColor(0xc0, 0x88, 0x5c)};
    const QColor hairs[5] = {QColor(0x1c, 0x16, 0x12), QColor(0x4a, 0x2c, 0x16), QColor(0x2a, 0x22, 0x20),
        QColor(0x7a, 0x4a, 0x22), QColor(0x8c, 0x8c, 0x94)};
    const QColor grounds[10] = {QColor(0x4a, 0x7c, 0xc0), QColor(0x3c, 0x9a, 0x6a), QColor(0xc0, 0x7a, 0x30),
        QColor(0x7a, 0x5a, 0xb0), QColor(0x2e, 0x8c, 0x9c), QColor(0xb8, 0x4a, 0x4a), QColor(0x6a, 0x8a, 0x3a),
        QColor(0x9a, 0x6a, 0x4a), QColor(0x4a, 0x5a, 0x8a), QColor(0xa8, 0x8c, 0x2c)};
    const QColor manClothes[10] = {QColor(0x24, 0x3a, 0x6a), QColor(0xe8, 0xe8, 0xe8), QColor(0x8a, 0x1c, 0x1c),
        QColor(0x2c, 0x5a, 0x2c), QColor(0x5a, 0x4a, 0x3a), QColor(0x1c, 0x1c, 0x24), QColor(0x3a, 0x6a, 0xa8),
        QColor(0xc8, 0x8a, 0x2a), QColor(0x6a, 0x2a, 0x6a), QColor(0x4a, 0x4a, 0x4a)};
    const QColor womanClothes[10] = {QColor(0xe0, 0x50, 0x80), QColor(0xf0, 0xc8, 0x40), QColor(0x50, 0xa0, 0xd0),
        QColor(0xc8, 0x2a, 0x3a), QColor(0x8a, 0x5a, 0xc8), QColor(0x30, 0x9a, 0x7a), QColor(0xf0, 0x8a, 0x40),
        QColor(0xf4, 0xf4, 0xf4), QColor(0x2a, 0x4a, 0x9a), QColor(0xb0, 0x3a, 0x8a)};
    for (int i = 0; i < 10; ++i) {
        // (i * 3) % 5 gives 0, 3, 1, 4, 2, 0, 3, 1, 4, 2. The i < 6 test turns the 4 at i = 3 into
        // 0, so hairs[4] goes only to man 8. Glasses go to men 2 and 7, and extras to men 1, 5 and
        // 9.
        const Person man{false, grounds[i], skins[i % 5], hairs[(i * 3) % 5 == 4 && i < 6 ? 0 : (i * 3) % 5],
            manClothes[i], i % 3, i == 2 || i == 7, i % 4 == 1};
        // Men take ids 240 to 249 and women 250 to 259, both on the kBarWood matte.
        set.push_back(Single(240 + i, Portrait(man), kBarWood));
        // Woman i shares her ground with man (i + 5) % 10. (i * 2) % 4 uses only hairs 0 and 2.
        // Glasses go to woman 4 alone, and extras to even i.
        const Person woman{true, grounds[(i + 5) % 10], skins[(i + 3) % 5], hairs[(i * 2) % 4], womanClothes[i], i % 3,
            i == 4, i % 2 == 0};
        set.push_back(Single(250 + i, Portrait(woman), kBarWood));
    }
}

} // namespace qfpy::art
