#pragma once

#include <QPalette>

class QWidget;

// Light and dark looks of the kit, the same on every desktop.
namespace vey::Appearance {

QPalette palette(bool dark);

// Fusion with our palette, for the whole application.
void apply(bool dark);
bool isDark(const QPalette& palette);
bool isDark(const QWidget& widget);

// Whether the desktop's own palette is dark (read before apply replaces it).
bool systemPrefersDark();

// The desktop's request to draw no translucent decoration. Linux desktops have no common
// setting for it: VEY_REDUCE_TRANSPARENCY=1 asks for it, and setReduceTransparency overrides.
bool reduceTransparency();
void setReduceTransparency(bool reduce);

}  // namespace vey::Appearance
