#pragma once

// Relative luminance of an sRGB colour and the contrast ratio of two luminances, as the
// accessibility guidelines define them: text needs 4.5 : 1 against what lies behind it.

#include <QColor>

#include <algorithm>
#include <cmath>

namespace qfpy::contrast {

inline double Channel(int c8)
{
    const double c = c8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double Luminance(QRgb c)
{
    return 0.2126 * Channel(qRed(c)) + 0.7152 * Channel(qGreen(c)) + 0.0722 * Channel(qBlue(c));
}

inline double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace qfpy::contrast
