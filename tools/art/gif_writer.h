#pragma once

#include <QString>

#include "art.h"

namespace qfpy::art {

// Writes `picture`, drawn at `scale`, as a GIF89a file of its size times the scale: one local
// palette of at most 255 colours per frame plus a transparent index for pixels less than half
// covered. False when the file cannot be written or a frame was drawn at another scale.
bool WriteGif(const Picture& picture, int scale, const QString& path, QString* error);

} // namespace qfpy::art
