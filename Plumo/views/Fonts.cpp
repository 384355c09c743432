/*
 * Derives each text style from a base font with one scale factor and one weight.
 */
#include "Fonts.h"

namespace plumo::Fonts {

namespace {
// pointSizeF() is -1 for a font sized in pixels; its pixel size is scaled instead, rounded and
// kept at 1 or more: 13 px at 1.3 gives 16.9, so 17.
QFont scaled(const QFont& base, double factor, QFont::Weight weight) {
    QFont f = base;
    if (base.pointSizeF() > 0)
        f.setPointSizeF(base.pointSizeF() * factor);
    else
        f.setPixelSize(qMax(1, qRound(base.pixelSize() * factor)));
    f.setWeight(weight);
    return f;
}
}  // namespace

QFont caption(const QFont& base) { return scaled(base, 0.88, QFont::Normal); }
QFont subheadline(const QFont& base) { return scaled(base, 0.94, QFont::DemiBold); }
QFont headline(const QFont& base) { return scaled(base, 1.0, QFont::Bold); }
QFont title3(const QFont& base) { return scaled(base, 1.3, QFont::Normal); }

}  // namespace plumo::Fonts
