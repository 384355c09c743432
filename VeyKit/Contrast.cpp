/*
 * Measures contrast between colours and adjusts an ink until it reads on its ground. Luminance
 * feeds the ratio, and readable searches over mixes with that ratio; nothing is stored between
 * calls.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace vey::Contrast {

namespace {

// Undoes the sRGB curve for a channel from 0 to 1, since luminance is a weighted sum of linear
// light.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mix(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

}  // namespace

double luminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blend(const QColor& over, const QColor& ground) {
    const QColor o = over.toRgb();
    QColor opaque = o;
    opaque.setAlphaF(1);
    return mix(ground.toRgb(), opaque, o.alphaF());
}

QColor readable(const QColor& ink, const QColor& ground, double wanted) {
    QColor base = ink.toRgb();
    base.setAlphaF(1);
    if (ratio(base, ground) >= wanted) return base;
    // Away from the ground: toward white on a dark ground, toward black on a light one.
    const QColor end = luminance(ground) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    double low = 0;
    double high = 1;
    // Halves the range 20 times, down to about a millionth.
    for (int i = 0; i < 20; ++i) {
        const double t = (low + high) / 2;
        if (ratio(mix(base, end, t), ground) >= wanted)
            high = t;
        else
            low = t;
    }
    // high is the end that met the wanted ratio. If no step met it, high is still 1 and the result
    // is plain white or black.
    return mix(base, end, high);
}

}  // namespace vey::Contrast
