/*
 * Judges colours by relative luminance, which weighs green most and blue least after undoing the
 * sRGB curve, and picks or shifts a colour by the resulting contrast.
 */
#include "platform/qt/MarkColor.h"

#include <cmath>

namespace {
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& color) {
    return 0.2126 * Linear(color.redF()) + 0.7152 * Linear(color.greenF()) +
           0.0722 * Linear(color.blueF());
}
} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor MarkColorOn(const QColor& ground) {
    const QColor dark(176, 0, 0);      // 7.4 : 1 on white
    const QColor light(255, 128, 128); // 7.8 : 1 on black
    return ContrastRatio(dark, ground) >= ContrastRatio(light, ground) ? dark : light;
}

QColor ReadableGround(const QColor& ground, const QColor& ink) {
    constexpr double kReadable = 4.5;
    // Light ink calls for a darker ground even where the ground is the lighter of the two: at
    // luminance 0.5 even white reaches only 1.05 / 0.55, about 1.9 : 1.
    const bool darken = Luminance(ink) > Luminance(ground) || Luminance(ink) > 0.5;
    QColor shade = ground;
    // The step limit ends the search where a shade no longer changes, as black does not when
    // lightened.
    for (int step = 0; step < 40 && ContrastRatio(shade, ink) < kReadable; ++step)
        shade = darken ? shade.darker(110) : shade.lighter(110);
    return shade;
}
