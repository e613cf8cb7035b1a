/*
 * Shared drawing helpers for the picture tools: a process-wide scale, blank images sized by that
 * scale, common painter and font settings, centred outlined text, and wrapping one image as a
 * one-frame picture. SetScale must run before Blank, because Blank reads the scale when it
 * allocates.
 */
#include <QFontDatabase>
#include <QPainterPath>
#include <QPainterPathStroker>

#include "art.h"

namespace qfpy::art {

namespace {

int g_scale = 1; // one program run draws one scale at a time

} // namespace

void SetScale(int scale)
{
    g_scale = scale;
}

int Scale()
{
    return g_scale;
}

QImage Blank(int width, int height)
{
    // Logical size times the scale, with a matching device pixel ratio, so callers paint in
    // logical coordinates. For example, Blank(85, 90) at scale 2 holds 170 x 180 pixels but is
    // painted as 85 x 90.
    QImage image(width * g_scale, height * g_scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(g_scale);
    image.fill(Qt::transparent);
    return image;
}

void Prepare(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QFont Font(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void OutlinedText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& fill,
    const QColor& outlineColour, qreal outline)
{
    // As a path, so the outline can be stroked under the fill and the text centred exactly.
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    // addText puts the baseline at y = 0, so the glyph box is measured first and then moved onto
    // the rectangle's centre.
    path.translate(rect.center() - box.center());
    painter.save();
    if (outlineColour.isValid() && outline > 0) {
        // The pen is centred on the path and the fill covers its inner half, so doubling the width
        // leaves `outline` visible outside the glyphs.
        QPen pen(outlineColour, 2 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
    painter.fillPath(path, fill);
    painter.restore();
}

Picture Single(int id, const QImage& image, const QColor& matte)
{
    Picture p;
    p.id = id;
    // The device-independent size undoes the pixel ratio, so a 170 x 180 image at scale 2 gives 85
    // x 90.
    p.width = qRound(image.deviceIndependentSize().width());
    p.height = qRound(image.deviceIndependentSize().height());
    p.matte = matte;
    // One frame at the origin, with zero for its two remaining fields.
    p.frames.push_back(Frame{image, QPoint(0, 0), 0, 0});
    return p;
}

} // namespace qfpy::art
