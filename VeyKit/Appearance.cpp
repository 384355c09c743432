/*
 * Supplies the colours and style of the light and dark looks, tells which look a palette has, and
 * holds the reduced transparency setting. The desktop's preference has to be read before the kit's
 * palette is applied, because both go through the application palette. The transparency override
 * is shared by the whole process.
 */
#include "Appearance.h"

#include "KitText.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

#include <optional>

namespace vey::Appearance {

namespace {
// Empty until setReduceTransparency is called, which keeps "not set" apart from "set to false".
std::optional<bool>& reduceOverride() {
    static std::optional<bool> value;
    return value;
}
}  // namespace

QPalette palette(bool dark) {
    struct RoleColors {
        QPalette::ColorRole role;
        QRgb light;
        QRgb dark;
    };
    // Colours are written as 0xRRGGBB without alpha; QColor::fromRgb ignores alpha and makes them
    // opaque.
    static constexpr RoleColors table[] = {
        {QPalette::Window, 0xf2f2f4, 0x242427},
        {QPalette::WindowText, 0x1d1d1f, 0xececee},
        {QPalette::Base, 0xffffff, 0x1c1c1e},
        {QPalette::AlternateBase, 0xf6f6f8, 0x2a2a2d},
        {QPalette::Text, 0x1d1d1f, 0xececee},
        // Secondary text: 4.5 : 1 on the window, the screens and the panels in both looks.
        {QPalette::PlaceholderText, 0x6a6a6f, 0x9d9da2},
        {QPalette::Button, 0xfbfbfc, 0x3a3a3d},
        {QPalette::ButtonText, 0x1d1d1f, 0xececee},
        {QPalette::ToolTipBase, 0xfffff0, 0x3a3a3d},
        {QPalette::ToolTipText, 0x1d1d1f, 0xececee},
        {QPalette::Mid, 0xc7c7cc, 0x48484a},
        {QPalette::Dark, 0x8e8e93, 0x101012},
        {QPalette::Light, 0xffffff, 0x4a4a4d},
        {QPalette::Link, 0xc2103f, 0xff6b8e},
        {QPalette::Highlight, 0xc2103f, 0xc2103f},
        {QPalette::HighlightedText, 0xffffff, 0xffffff},
    };
    QPalette p;
    for (const RoleColors& entry : table) {
        p.setColor(QPalette::All, entry.role, QColor::fromRgb(dark ? entry.dark : entry.light));
    }
    const QColor disabled = QColor::fromRgb(dark ? 0x76767a : 0xa0a0a5);
    // Must follow the loop above, which sets every group and would overwrite these disabled
    // colours.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

void apply(bool dark) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(palette(dark));
}

// Lightness runs from 0 to 255: the light window colour 0xf2f2f4 gives about 243, the dark
// 0x242427 about 37.
bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

bool isDark(const QWidget& widget) { return isDark(widget.palette()); }

bool systemPrefersDark() {
    // GTK marks the dark variant of a theme by this suffix, as in Adwaita:dark.
    if (qEnvironmentVariable("GTK_THEME").endsWith(QStringLiteral(":dark"))) return true;
    return isDark(QGuiApplication::palette());
}

bool reduceTransparency() {
    // An override of false also wins over the environment variable.
    if (reduceOverride()) return *reduceOverride();
    return qEnvironmentVariable("VEY_REDUCE_TRANSPARENCY") == QStringLiteral("1");
}

// Widgets that read the setting when built, as AppTexture does, keep their value after a later
// call.
void setReduceTransparency(bool reduce) { reduceOverride() = reduce; }

}  // namespace vey::Appearance
