#pragma once

#include <QColor>

// How readable a colour is on another, as the WCAG 2 contrast ratio (1 to 21).
namespace vey::Contrast {

// The relative luminance of an opaque sRGB colour (0 to 1).
double luminance(const QColor& color);
// (lighter + 0.05) / (darker + 0.05).
double ratio(const QColor& a, const QColor& b);
// `over` drawn on `ground` at its own opacity: the colour that shows.
QColor blend(const QColor& over, const QColor& ground);
// `ink` itself when it reads at `wanted` on `ground`; otherwise the nearest mix of it toward
// white or black (whichever side reads) that does.
QColor readable(const QColor& ink, const QColor& ground, double wanted = 4.5);

}  // namespace vey::Contrast
