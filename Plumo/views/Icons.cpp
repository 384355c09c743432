/*
 * Turns a Symbol into an icon, either from the desktop theme or by recolouring a bundled SVG.
 * themeName() gives both the theme name to look up and the file name of the bundled drawing, so
 * the two sources share one table. tinted() wraps the drawing in an icon engine that renders on
 * demand, and pixmap() keeps finished renderings for repeated painting. Both caches are function
 * statics without a lock and without eviction.
 */
#include "Icons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

namespace plumo::Icons {

namespace {

// Reads each drawing once. A file that can't be opened is cached as an empty array, so it isn't
// tried again and its engine reports itself as null.
QByteArray svgFor(Symbol symbol) {
    static QHash<int, QByteArray> cache;
    const int key = static_cast<int>(symbol);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFile file(QStringLiteral(":/icons/") + themeName(symbol) + QStringLiteral(".svg"));
        it = cache.insert(key, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *it;
}

// Renders the recoloured SVG at whatever size and scale is asked, so HiDPI stays sharp.
class TintedEngine : public QIconEngine {
public:
    TintedEngine(Symbol symbol, const QColor& colour) : symbol_(symbol), colour_(colour) {
        QByteArray svg = svgFor(symbol);
        // The drawings must spell their colour exactly as this text, or they keep it. HexRgb drops
        // the alpha, which is applied through opacity_ instead.
        svg.replace("#2e3436", colour.name(QColor::HexRgb).toLatin1());
        renderer_.load(svg);
        if (colour.alphaF() < 1.0) opacity_ = colour.alphaF();
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        // The factors multiply: a colour with alpha 0.5 on a disabled icon gives 0.5 * 0.4 = 0.2
        // of the painter's own opacity.
        painter->setOpacity(painter->opacity() * opacity_ * (mode == QIcon::Disabled ? 0.4 : 1.0));
        renderer_.render(painter, QRectF(rect));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // `size` is taken as logical: 16x16 at scale 2 allocates 32x32 pixels, and with the ratio
        // set to 2 the painter still draws into a 16x16 rectangle.
        QPixmap pm(size * scale);
        pm.fill(Qt::transparent);
        pm.setDevicePixelRatio(scale);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    // Builds a new engine from the symbol and colour, since the renderer is a QObject and can't be
    // copied.
    QIconEngine* clone() const override { return new TintedEngine(symbol_, colour_); }
    QString key() const override { return QStringLiteral("plumo-tinted"); }
    bool isNull() override { return !renderer_.isValid(); }

private:
    // Kept for clone(); painting needs just the loaded renderer and the opacity.
    Symbol symbol_;
    QColor colour_;
    QSvgRenderer renderer_;
    qreal opacity_ = 1.0;
};

}  // namespace

QString themeName(Symbol symbol) {
    switch (symbol) {
        case Symbol::photoStack:
            return QStringLiteral("folder-pictures-symbolic");
        case Symbol::sliders:
            return QStringLiteral("preferences-system-symbolic");
        case Symbol::clockArrow:
            return QStringLiteral("document-open-recent-symbolic");
        case Symbol::photoOnRectangle:
            return QStringLiteral("insert-image-symbolic");
        case Symbol::photo:
            return QStringLiteral("image-x-generic-symbolic");
        case Symbol::film:
            return QStringLiteral("video-x-generic-symbolic");
        case Symbol::waveform:
            return QStringLiteral("audio-x-generic-symbolic");
        case Symbol::checkmark:
            return QStringLiteral("emblem-ok-symbolic");
        case Symbol::warning:
            return QStringLiteral("dialog-warning-symbolic");
        case Symbol::info:
            return QStringLiteral("help-about-symbolic");
        case Symbol::folder:
            return QStringLiteral("folder-open-symbolic");
        case Symbol::stop:
            return QStringLiteral("media-playback-stop-symbolic");
        case Symbol::search:
            return QStringLiteral("system-search-symbolic");
        case Symbol::trash:
            return QStringLiteral("user-trash-symbolic");
        case Symbol::remove:
            return QStringLiteral("list-remove-symbolic");
    }
    // Reached by a value outside the enum. The switch has no default, so compilers can warn when a
    // new symbol lacks a name.
    return {};
}

QIcon tinted(Symbol symbol, const QColor& colour) {
    // QIcon takes ownership of the engine.
    return QIcon(new TintedEngine(symbol, colour));
}

QPixmap pixmap(Symbol symbol, const QColor& colour, const QSize& size, qreal devicePixelRatio) {
    static QHash<QString, QPixmap> cache;
    // Everything that changes the pixels must be in the key. Symbol::photo in opaque red at 16x16
    // and ratio 2 gives "4/#ffff0000/16x16@2"; HexArgb keeps two opacities of one colour apart.
    const QString key = QStringLiteral("%1/%2/%3x%4@%5")
                            .arg(static_cast<int>(symbol))
                            .arg(colour.name(QColor::HexArgb))
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio);
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    const QPixmap made = tinted(symbol, colour).pixmap(size, devicePixelRatio);
    cache.insert(key, made);
    return made;
}

QIcon icon(Symbol symbol, const QColor& colour, bool darkPalette) {
    const QString name = themeName(symbol);
    // A theme icon comes with its own colours, so `colour` has no effect on this path.
    if (!darkPalette && QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    return tinted(symbol, colour);
}

QColor secondary(const QWidget& widget) {
    return widget.palette().color(QPalette::PlaceholderText);
}

}  // namespace plumo::Icons
