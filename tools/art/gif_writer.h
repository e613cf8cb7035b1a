#pragma once

#include <QString>

#include "art.h"

namespace qfpy::art {

// Writes `picture` as a GIF89a file: one local palette of at most 255 colours per frame plus a
// transparent index for pixels less than half covered. False when the file cannot be written.
bool WriteGif(const Picture& picture, const QString& path, QString* error);

} // namespace qfpy::art
