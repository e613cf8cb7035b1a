// The table itself and its chrome: felt backgrounds, the top and bottom bars, the window skin
// and caption buttons, the turn clock, the landlord mark, ready and finishing marks, the
// advertisement frame, the location strip and the illegal-play banner.
#include <cmath>

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "art.h"
#include "table/extra_pictures.h"

namespace qfpy::art {

namespace {

const QColor kGoldLine(0xd9, 0xae, 0x4a);
const QColor kBannerRim(0x9a, 0x1a, 0x0e);
// The banner's key colour is the felt's own green at the middle of the table, where the notice
// shows: even where a window system cannot shape windows, its corners look like the table.
const QColor kBannerKey(0x2c, 0x8a, 0x50);

// Felt: a lit centre falling off to the rim, a woven texture of a fixed pattern, a gold oval
// around the playing area and the house name pressed faintly into the cloth.
QImage Felt(int w, int h, const QColor& centre, const QColor& rim)
{
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    QRadialGradient light(QPointF(w / 2.0, h * 0.47), w * 0.62);
    light.setColorAt(0, centre);
    light.setColorAt(0.7, centre.darker(112));
    light.setColorAt(1, rim);
    painter.fillRect(image.rect(), light);
    // Weave: every other pixel on alternating diagonals a touch darker.
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (((x + y) & 3) == 0 || ((x - y) & 7) == 0) {
                const QRgb c = line[x];
                line[x] = qRgb(qRed(c) * 15 / 16, qGreen(c) * 15 / 16, qBlue(c) * 15 / 16);
            }
    }
    painter.begin(&image);
    Prepare(painter);
    const qreal s = w / 1024.0;
    const QRectF oval(w / 2.0 - 380 * s, h * 0.5 - 190 * s, 760 * s, 360 * s);
    painter.setPen(QPen(QColor(kGoldLine.red(), kGoldLine.green(), kGoldLine.blue(), 150), 2.0 * s));
    painter.drawRoundedRect(oval, 170 * s, 170 * s);
    painter.setPen(QPen(QColor(255, 255, 255, 28), 1.0 * s));
    painter.drawRoundedRect(oval.adjusted(8 * s, 8 * s, -8 * s, -8 * s), 162 * s, 162 * s);
    OutlinedText(painter, QRectF(0, h * 0.5 - 40 * s, w, 80 * s), QStringLiteral("青 枫 牌 苑"),
        Font(static_cast<int>(54 * s), true), QColor(255, 255, 255, 22));
    return image;
}

// Dark wood with a grain of fixed waves and a gold edge towards the table.
QImage Bar(int w, int h, bool goldAtTop)
{
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    QLinearGradient wood(0, 0, 0, h);
    wood.setColorAt(0, goldAtTop ? QColor(0x6a, 0x3c, 0x1e) : QColor(0x3a, 0x1e, 0x0c));
    wood.setColorAt(0.5, QColor(0x54, 0x2e, 0x16));
    wood.setColorAt(1, goldAtTop ? QColor(0x3a, 0x1e, 0x0c) : QColor(0x6a, 0x3c, 0x1e));
    painter.fillRect(image.rect(), wood);
    painter.setPen(QPen(QColor(0x2a, 0x14, 0x06, 70), 1.0));
    for (int k = 0; k < 9; ++k) {
        QPainterPath grain;
        const qreal y0 = 6 + k * (h - 12) / 8.0;
        grain.moveTo(0, y0);
        for (int x = 0; x <= w; x += 32)
            grain.lineTo(x, y0 + 2.5 * std::sin(x / 70.0 + k * 1.7));
        painter.drawPath(grain);
    }
    const qreal edge = goldAtTop ? 1.5 : h - 1.5;
    painter.setPen(QPen(kGoldLine, 3));
    painter.drawLine(QPointF(0, edge), QPointF(w, edge));
    painter.setPen(QPen(QColor(0xff, 0xea, 0xa8), 1));
    painter.drawLine(QPointF(0, goldAtTop ? 0.5 : h - 0.5), QPointF(w, goldAtTop ? 0.5 : h - 0.5));
    return image;
}

// The frame the window paints round the table on large screens; see the eight pieces in the
// header. The inside (8..38 across, 20..212 down) is never painted.
QImage Skin()
{
    constexpr int w = 46, h = 220, band = 20, edge = 8;
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    QLinearGradient top(0, 0, 0, band);
    top.setColorAt(0, QColor(0x5e, 0x36, 0x1a));
    top.setColorAt(1, QColor(0x32, 0x1a, 0x0a));
    painter.fillRect(QRect(0, 0, w, band), top);
    painter.fillRect(QRect(0, band, w, h - band), QColor(0x3a, 0x1e, 0x0c));
    painter.fillRect(QRect(edge, band, w - 2 * edge, h - band - edge), QColor(0x1f, 0x6e, 0x3e));
    painter.setPen(QPen(kGoldLine, 1));
    painter.drawLine(QPointF(edge - 1.5, band - 1.5), QPointF(w - edge + 1.5, band - 1.5));
    painter.drawLine(QPointF(edge - 1.5, band - 1.5), QPointF(edge - 1.5, h - edge + 1.5));
    painter.drawLine(QPointF(w - edge + 1.5, band - 1.5), QPointF(w - edge + 1.5, h - edge + 1.5));
    painter.drawLine(QPointF(edge - 1.5, h - edge + 1.5), QPointF(w - edge + 1.5, h - edge + 1.5));
    painter.setPen(QPen(QColor(0xff, 0xe0, 0x9a, 120), 1));
    painter.drawLine(QPointF(0, 0.5), QPointF(w, 0.5));
    return image;
}

enum class Press { Normal, Hover, Pressed };

QImage CaptionButton(bool close, Press press)
{
    constexpr int w = 18, h = 16;
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    QColor base = close ? QColor(0xc8, 0x30, 0x24) : QColor(0x8a, 0x62, 0x30);
    if (press == Press::Hover)
        base = base.lighter(130);
    if (press == Press::Pressed)
        base = base.darker(130);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, base.lighter(140));
    fill.setColorAt(1, base);
    painter.setPen(QPen(QColor(0x2a, 0x14, 0x06), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
    painter.setPen(QPen(QColor(0xff, 0xff, 0xff), 2, Qt::SolidLine, Qt::RoundCap));
    const qreal shift = press == Press::Pressed ? 0.7 : 0;
    if (close) {
        painter.drawLine(QPointF(5.5 + shift, 4.5 + shift), QPointF(12.5 + shift, 11.5 + shift));
        painter.drawLine(QPointF(12.5 + shift, 4.5 + shift), QPointF(5.5 + shift, 11.5 + shift));
    } else {
        painter.drawLine(QPointF(5 + shift, 11 + shift), QPointF(13 + shift, 11 + shift));
    }
    return image;
}

QImage Icon()
{
    QImage image = Blank(16, 16);
    QPainter painter(&image);
    Prepare(painter);
    painter.setPen(QPen(QColor(0x7a, 0x52, 0x10), 1));
    painter.setBrush(QColor(0xe2, 0xb6, 0x3c));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    OutlinedText(painter, QRectF(0, 0, 16, 16), QStringLiteral("枫"), Font(11, true), QColor(0x9c, 0x1b, 0x12));
    return image;
}

// An alarm clock on the left; the countdown digits are written on the dark panel at the right.
// The panel is as dark as a display (relative luminance below 0.006), so that both colours of
// the digits, green and the red of the last seconds, stand out from it by more than 4.5 : 1;
// it is centred on the digits' box, 24 x 24 at (48, 5).
QImage Clock()
{
    constexpr int w = 81, h = 38;
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    painter.setPen(QPen(QColor(0xc8, 0x9a, 0x3c), 2));
    painter.setBrush(QColor(0x10, 0x10, 0x16));
    painter.drawRoundedRect(QRectF(41, 2, 38, 33), 7, 7);
    const QPointF c(18, 20);
    painter.setBrush(QColor(0xe0, 0x3a, 0x2a));
    painter.drawEllipse(QPointF(8, 7), 5, 5);
    painter.drawEllipse(QPointF(28, 7), 5, 5);
    QRadialGradient face(c, 15);
    face.setColorAt(0, QColor(0xff, 0xff, 0xff));
    face.setColorAt(1, QColor(0xf0, 0xe8, 0xd8));
    painter.setPen(QPen(QColor(0xb0, 0x20, 0x18), 3));
    painter.setBrush(face);
    painter.drawEllipse(c, 14, 14);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
    for (int i = 0; i < 12; ++i) {
        const qreal a = i * M_PI / 6;
        painter.drawLine(
            c + QPointF(10 * std::cos(a), 10 * std::sin(a)), c + QPointF(12 * std::cos(a), 12 * std::sin(a)));
    }
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(c, c + QPointF(0, -8));
    painter.drawLine(c, c + QPointF(6, 3));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xb0, 0x20, 0x18));
    painter.drawEllipse(c, 1.8, 1.8);
    return image;
}

// The mark is 36 x 36: beside the first card of a 33-card hand, never under it.
QImage LandlordMark()
{
    constexpr int size = 36;
    QImage image = Blank(size, size);
    QPainter painter(&image);
    Prepare(painter);
    const QPointF c(size / 2.0, size / 2.0);
    QRadialGradient coin(c - QPointF(4, 4), size * 0.6);
    coin.setColorAt(0, QColor(0xff, 0xec, 0xa0));
    coin.setColorAt(1, QColor(0xc8, 0x8a, 0x18));
    painter.setPen(QPen(QColor(0x7a, 0x4a, 0x06), 2));
    painter.setBrush(coin);
    painter.drawEllipse(c, size / 2.0 - 1.5, size / 2.0 - 1.5);
    painter.setPen(QPen(QColor(0xb0, 0x1a, 0x10), 1.5));
    painter.setBrush(QColor(0xd4, 0x22, 0x16));
    painter.drawEllipse(c, size / 2.0 - 4.5, size / 2.0 - 4.5);
    OutlinedText(painter, QRectF(0, 0, size, size), QStringLiteral("地主"), Font(13, true), QColor(0xff, 0xec, 0x90),
        QColor(0x6a, 0x08, 0x04), 1.0);
    return image;
}

// A badge of `w` x `h`: a coin at the left and the words, in the metal's colours.
QImage Badge(int w, int h, const QString& words, const QColor& metal, bool coin)
{
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, metal.lighter(145));
    fill.setColorAt(0.5, metal);
    fill.setColorAt(1, metal.darker(125));
    painter.setPen(QPen(metal.darker(190), 1.5));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), h * 0.4, h * 0.4);
    QRectF text(2, 0, w - 4, h);
    if (coin) {
        const QPointF c(h * 0.5 + 1, h / 2.0);
        QRadialGradient face(c - QPointF(2, 2), h * 0.4);
        face.setColorAt(0, QColor(0xff, 0xf0, 0xa0));
        face.setColorAt(1, QColor(0xd8, 0x98, 0x20));
        painter.setPen(QPen(QColor(0x7a, 0x4a, 0x06), 1));
        painter.setBrush(face);
        painter.drawEllipse(c, h * 0.33, h * 0.33);
        painter.setPen(QPen(QColor(0x9a, 0x62, 0x0a), 1.2));
        painter.drawRect(QRectF(c.x() - 2, c.y() - 2, 4, 4));
        text.setLeft(h * 0.9);
    }
    OutlinedText(
        painter, text, words, Font(static_cast<int>(h * 0.55), true), QColor(0xff, 0xff, 0xff), metal.darker(220), 1.4);
    return image;
}

QImage AdvertFrame()
{
    constexpr int w = 82, h = 80;
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    QLinearGradient fill(0, 0, w, h);
    fill.setColorAt(0, QColor(0x2a, 0x4a, 0x3a));
    fill.setColorAt(1, QColor(0x12, 0x2a, 0x1e));
    painter.setPen(QPen(kGoldLine, 2));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 6, 6);
    OutlinedText(painter, QRectF(0, 18, w, 22), QStringLiteral("青枫"), Font(18, true), kGoldLine);
    OutlinedText(painter, QRectF(0, 42, w, 20), QStringLiteral("牌苑"), Font(18, true), kGoldLine);
    return image;
}

// The strip stands at 632 on a 1024-pixel table and is 394 wide, so its last two pixels (at
// either scale) lie past the window's right edge. It is drawn short of its picture's right end:
// the last columns are transparent, and the whole strip, rounded end and rim, shows on the table.
constexpr int kLocationStripWidth = 394;
constexpr int kLocationStripHeight = 39;
constexpr int kLocationStripClearRight = 5;

QImage LocationStrip()
{
    constexpr int w = kLocationStripWidth, h = kLocationStripHeight;
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(0x2e, 0x18, 0x08));
    fill.setColorAt(1, QColor(0x48, 0x28, 0x12));
    painter.setPen(QPen(QColor(0xa8, 0x7a, 0x30), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - kLocationStripClearRight - 1, h - 1), 8, 8);
    return image;
}

// The illegal-play banner at a scale of its 178 x 63 design, on the key colour the notice's
// window shape leaves out. Every pixel the banner touches at all is taken into the window
// (blended onto the dark red of its rim), so no light fringe of the key shows round it.
QImage Banner(int w, int h)
{
    const qreal s = w / 178.0;
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    QLinearGradient gold(0, 0, 0, h);
    gold.setColorAt(0, QColor(0xff, 0xf0, 0x9a));
    gold.setColorAt(0.5, QColor(0xf2, 0xc2, 0x3a));
    gold.setColorAt(1, QColor(0xc8, 0x8a, 0x12));
    painter.setPen(QPen(kBannerRim, 3 * s));
    painter.setBrush(gold);
    painter.drawRoundedRect(QRectF(1.5 * s, 1.5 * s, w - 3 * s, h - 3 * s), 12 * s, 12 * s);
    painter.setPen(QPen(QColor(0xff, 0xff, 0xe0, 160), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(6 * s, 6 * s, w - 12 * s, h - 12 * s), 8 * s, 8 * s);
    OutlinedText(painter, QRectF(0, 0, w, h), QStringLiteral("出牌不合规则！"),
        Font(static_cast<int>(std::lround(21 * s)), true), QColor(0xb0, 0x10, 0x08), QColor(0xff, 0xfa, 0xe0), 1.5 * s);
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            const int a = qAlpha(c);
            if (a == 0) {
                line[x] = kBannerKey.rgb();
                continue;
            }
            const int inv = 255 - a;
            line[x] = qRgb(qRed(c) + kBannerRim.red() * inv / 255, qGreen(c) + kBannerRim.green() * inv / 255,
                qBlue(c) + kBannerRim.blue() * inv / 255);
        }
    }
    return image;
}

// A side window's background: paper with a faint grain in a wooden frame with a gold line, the
// size of the window on the full-size table.
QImage PanelBack(int w, int h)
{
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Prepare(painter);
    constexpr qreal kFrame = 6;
    QLinearGradient wood(0, 0, w, h);
    wood.setColorAt(0, QColor(0x6a, 0x3c, 0x1e));
    wood.setColorAt(1, QColor(0x3a, 0x1e, 0x0c));
    painter.fillRect(image.rect(), wood);
    const QRectF paperRect(kFrame, kFrame, w - 2 * kFrame, h - 2 * kFrame);
    QLinearGradient paper(0, 0, 0, h);
    paper.setColorAt(0, kPanelPaper.lighter(104));
    paper.setColorAt(1, kPanelPaper.darker(104));
    painter.fillRect(paperRect, paper);
    painter.setPen(QPen(QColor(0x8a, 0x6a, 0x3a, 40), 1));
    for (qreal y = paperRect.top() + 7; y < paperRect.bottom(); y += 9)
        painter.drawLine(QPointF(paperRect.left() + 2, y), QPointF(paperRect.right() - 2, y + 1.5));
    painter.setPen(QPen(kGoldLine, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(paperRect.adjusted(-0.75, -0.75, 0.75, 0.75));
    return image;
}

} // namespace

void AddScenery(PictureSet& set)
{
    using namespace qfpy::table;
    const QColor green(0x2c, 0x8a, 0x50), greenRim(0x0e, 0x3a, 0x1e);
    set.push_back(Single(kTableBackground, Felt(1024, 768, green, greenRim)));
    set.push_back(Single(kTableBackgroundSmall, Felt(800, 600, green, greenRim)));
    set.push_back(Single(kTableBackgroundBlue, Felt(1024, 768, QColor(0x2c, 0x5e, 0x9a), QColor(0x0c, 0x1e, 0x3a))));
    set.push_back(Single(kTableBackgroundRed, Felt(1024, 768, QColor(0x8a, 0x2c, 0x34), QColor(0x34, 0x0c, 0x10))));
    set.push_back(Single(kBottomBar, Bar(1024, 117, true), kBarWood));
    set.push_back(Single(kTopBar, Bar(1024, 96, false), kBarWood));
    set.push_back(Single(kSkin, Skin(), kBarWood));
    set.push_back(Single(kCloseNormal, CaptionButton(true, Press::Normal), kBarWood));
    set.push_back(Single(kCloseHover, CaptionButton(true, Press::Hover), kBarWood));
    set.push_back(Single(kClosePressed, CaptionButton(true, Press::Pressed), kBarWood));
    set.push_back(Single(kMinimizeNormal, CaptionButton(false, Press::Normal), kBarWood));
    set.push_back(Single(kMinimizeHover, CaptionButton(false, Press::Hover), kBarWood));
    set.push_back(Single(kMinimizePressed, CaptionButton(false, Press::Pressed), kBarWood));
    set.push_back(Single(kWindowIcon, Icon(), kBarWood));
    set.push_back(Single(kTurnClock, Clock()));
    set.push_back(Single(kLandlordMark, LandlordMark()));
    set.push_back(Single(kAdvertFrame, AdvertFrame(), kBarWood));
    set.push_back(Single(kLocationStrip, LocationStrip(), kBarWood));
    set.push_back(Single(kIllegalPlayBanner, Banner(178, 63)));
    set.push_back(Single(kIllegalPlayBannerSmall, Banner(kIllegalPlayBannerSmallWidth, kIllegalPlayBannerSmallHeight)));
    const struct {
        int id;
        BackSize size;
    } backs[] = {
        {kScoreBoardBack, kScoreBoardBackSize},
        {kRecordsBack, kRecordsBackSize},
        {kSettingsBack, kSettingsBackSize},
        {kExitDialogBack, kExitDialogBackSize},
        {kNoticeDialogBack, kNoticeDialogBackSize},
    };
    for (const auto& back : backs)
        set.push_back(Single(back.id, PanelBack(back.size.width, back.size.height), kPanelPaper));

    // Ready marks by the player's coins: bronze, silver, gold.
    set.push_back(Single(280, Badge(57, 29, QStringLiteral("准备"), QColor(0xb0, 0x6a, 0x30), true)));
    set.push_back(Single(281, Badge(57, 29, QStringLiteral("准备"), QColor(0x9a, 0xa4, 0xb4), true)));
    set.push_back(Single(282, Badge(57, 29, QStringLiteral("准备"), QColor(0xe0, 0xa8, 0x18), true)));
    set.push_back(Single(kFinishedFirst, Badge(57, 29, QStringLiteral("头游"), QColor(0xe0, 0xa8, 0x18), false)));
    set.push_back(Single(kFinishedSecond, Badge(57, 29, QStringLiteral("二游"), QColor(0x9a, 0xa4, 0xb4), false)));
    set.push_back(Single(kFinishedThird, Badge(57, 29, QStringLiteral("三游"), QColor(0xb0, 0x6a, 0x30), false)));
}

} // namespace qfpy::art
