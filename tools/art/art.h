#pragma once

// The picture set of the table, drawn with Qt's painter and written as GIF89a. Every picture is
// made from code and fixed parameters only (no clock, no random seed from outside), so two runs
// write the same bytes.

#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>

namespace qfpy::art {

// One frame of a picture: its pixels, where it sits on the picture, and for animations how long
// it stays (hundredths of a second) and what happens to it before the next frame (GIF disposal
// method 0..3).
struct Frame {
    QImage image; // ARGB32 premultiplied
    QPoint offset;
    int delayCs = 0;
    int disposal = 0;
};

struct Picture {
    int id = 0;
    int width = 0;
    int height = 0;
    std::vector<Frame> frames;
    // Half-covered edge pixels are blended onto this colour before the palette is built (a GIF
    // pixel is either fully transparent or opaque); it is the colour the picture mostly lies on.
    QColor matte;
    // Passes for the NETSCAPE2.0 block (0 = endless); negative writes no block.
    int loops = -1;
};

using PictureSet = std::vector<Picture>;

// Table greens: the felt the pictures are matted against.
inline const QColor kFelt(0x1f, 0x6e, 0x3e);
inline const QColor kBarWood(0x4a, 0x2a, 0x16);
// The paper of the side windows (score board, records, settings, dialogs).
inline const QColor kPanelPaper(0xf4, 0xe6, 0xc4);

// Every picture is drawn twice: at scale 1, and at scale 2 for screens of 125 % and more. A
// canvas from Blank() has scale pixels a side for each logical pixel and that device pixel ratio,
// so a painter on it works in logical pixels at either scale; code that walks a canvas's pixels
// walks its own width() and height(), and a picture's sizes and frame offsets stay logical.
void SetScale(int scale);
int Scale();

// A transparent canvas of `width` x `height` logical pixels at the current scale.
QImage Blank(int width, int height);
// A painter with antialiasing and smooth pixmaps on `image`.
void Prepare(QPainter& painter);
// The WenQuanYi face at a pixel size.
QFont Font(int pixelSize, bool bold = true);
// Text centred in `rect`, with a dark outline of `outline` pixels when `outlineColour` is valid.
void OutlinedText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& fill,
    const QColor& outlineColour = QColor(), qreal outline = 0);
// A one-frame picture of `image` (its logical size).
Picture Single(int id, const QImage& image, const QColor& matte = kFelt);

void AddCards(PictureSet& set);
void AddButtons(PictureSet& set);
void AddBubbles(PictureSet& set);
// The chat's four speech bubbles (table::kSpeakBoxFirst + position), on this key colour.
inline const QColor kSpeakBoxKey(0xff, 0x00, 0xff);
void AddSpeakBoxes(PictureSet& set);
void AddPortraits(PictureSet& set);
void AddScenery(PictureSet& set);
void AddAnimations(PictureSet& set);
// Auto-play and the card counter: their buttons and the auto-play badge (1300.., 1310..).
void AddAssistButtons(PictureSet& set);

} // namespace qfpy::art
