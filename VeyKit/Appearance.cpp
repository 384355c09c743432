#include "Appearance.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

#include <optional>

namespace vey::Appearance {

namespace {
std::optional<bool>& reduceOverride() {
    static std::optional<bool> value;
    return value;
}
}  // namespace

QPalette palette(bool dark) {
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, const QColor& color) {
        p.setColor(QPalette::All, role, color);
    };
    if (dark) {
        set(QPalette::Window, QColor(0x24, 0x24, 0x27));
        set(QPalette::WindowText, QColor(0xec, 0xec, 0xee));
        set(QPalette::Base, QColor(0x1c, 0x1c, 0x1e));
        set(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2d));
        set(QPalette::Text, QColor(0xec, 0xec, 0xee));
        set(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
        set(QPalette::Button, QColor(0x3a, 0x3a, 0x3d));
        set(QPalette::ButtonText, QColor(0xec, 0xec, 0xee));
        set(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3d));
        set(QPalette::ToolTipText, QColor(0xec, 0xec, 0xee));
        set(QPalette::Mid, QColor(0x48, 0x48, 0x4a));
        set(QPalette::Dark, QColor(0x10, 0x10, 0x12));
        set(QPalette::Light, QColor(0x4a, 0x4a, 0x4d));
        set(QPalette::Link, QColor(0xff, 0x6b, 0x8e));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x76, 0x76, 0x7a));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x76, 0x76, 0x7a));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x76, 0x76, 0x7a));
    } else {
        set(QPalette::Window, QColor(0xf2, 0xf2, 0xf4));
        set(QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f));
        set(QPalette::Base, QColor(0xff, 0xff, 0xff));
        set(QPalette::AlternateBase, QColor(0xf6, 0xf6, 0xf8));
        set(QPalette::Text, QColor(0x1d, 0x1d, 0x1f));
        set(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
        set(QPalette::Button, QColor(0xfb, 0xfb, 0xfc));
        set(QPalette::ButtonText, QColor(0x1d, 0x1d, 0x1f));
        set(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xf0));
        set(QPalette::ToolTipText, QColor(0x1d, 0x1d, 0x1f));
        set(QPalette::Mid, QColor(0xc7, 0xc7, 0xcc));
        set(QPalette::Dark, QColor(0x8e, 0x8e, 0x93));
        set(QPalette::Light, QColor(0xff, 0xff, 0xff));
        set(QPalette::Link, QColor(194, 16, 63));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xa0, 0xa0, 0xa5));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xa0, 0xa0, 0xa5));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xa0, 0xa0, 0xa5));
    }
    set(QPalette::Highlight, QColor(194, 16, 63));
    set(QPalette::HighlightedText, Qt::white);
    return p;
}

void apply(bool dark) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(palette(dark));
}

bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

bool isDark(const QWidget& widget) { return isDark(widget.palette()); }

bool systemPrefersDark() {
    if (qEnvironmentVariable("GTK_THEME").endsWith(QStringLiteral(":dark"))) return true;
    return isDark(QGuiApplication::palette());
}

bool reduceTransparency() {
    if (reduceOverride()) return *reduceOverride();
    return qEnvironmentVariable("VEY_REDUCE_TRANSPARENCY") == QStringLiteral("1");
}

void setReduceTransparency(bool reduce) { reduceOverride() = reduce; }

}  // namespace vey::Appearance
