#include "AppTexture.h"

#include "Appearance.h"

#include <QPainter>

#include <algorithm>

namespace vey {

namespace {
constexpr qreal kStart = 24;
constexpr qreal kStep = 44;
constexpr qreal kSide = 14;
constexpr qreal kLine = 0.9;
constexpr qreal kOpacity = 0.32;
}  // namespace

std::vector<MorphShape> morphShapes(const QSizeF& size) {
    std::vector<MorphShape> shapes;
    if (size.width() <= 0 || size.height() <= 0) return shapes;
    for (qreal y = kStart; y < size.height(); y += kStep) {
        for (qreal x = kStart; x < size.width(); x += kStep) {
            const qreal radius = kSide / 2 * std::min(x / size.width(), 1.0);
            shapes.push_back({QPointF(x, y), radius});
        }
    }
    return shapes;
}

void addContinuousRoundedRect(QPainterPath& path, const QRectF& box, qreal radius) {
    // Continuous corners (curvature without a jump where edge meets corner), as the platform
    // draws them: each corner starts 1.52866 r before the edge's end. Where that does not fit,
    // plain circular corners, which then differ from it by less than the line's width.
    constexpr qreal reach = 1.52866;
    const qreal half = std::min(box.width(), box.height()) / 2;
    if (radius <= 0 || radius * reach > half) {
        path.addRoundedRect(box, std::min(radius, half), std::min(radius, half));
        return;
    }
    const qreal r = radius;
    const qreal l = box.left(), t = box.top(), w = box.width(), h = box.height();
    // One corner, turning from the top edge down into the right edge, in a frame where the
    // corner's vertex is the origin; `at` maps it onto each of the four corners.
    const auto corner = [&](auto at) {
        path.cubicTo(at(-1.08849 * r, 0), at(-0.86840 * r, 0), at(-0.63149 * r, 0.07491 * r));
        path.cubicTo(at(-0.37282 * r, 0.16906 * r), at(-0.16906 * r, 0.37282 * r),
                     at(-0.07491 * r, 0.63149 * r));
        path.cubicTo(at(0, 0.86840 * r), at(0, 1.08849 * r), at(0, reach * r));
    };
    path.moveTo(l + reach * r, t);
    path.lineTo(l + w - reach * r, t);
    corner([&](qreal a, qreal b) { return QPointF(l + w + a, t + b); });
    path.lineTo(l + w, t + h - reach * r);
    corner([&](qreal a, qreal b) { return QPointF(l + w - b, t + h + a); });
    path.lineTo(l + reach * r, t + h);
    corner([&](qreal a, qreal b) { return QPointF(l - a, t + h - b); });
    path.lineTo(l, t + reach * r);
    corner([&](qreal a, qreal b) { return QPointF(l + b, t - a); });
    path.closeSubpath();
}

QPainterPath morphPath(const QSizeF& size) {
    QPainterPath path;
    for (const MorphShape& shape : morphShapes(size)) {
        const QRectF box(shape.centre.x() - kSide / 2, shape.centre.y() - kSide / 2, kSide, kSide);
        addContinuousRoundedRect(path, box, shape.radius);
    }
    return path;
}

void paintTexture(QPainter& painter, const AppIdentity& identity, const QPainterPath& pattern,
                  bool reduceTransparency) {
    if (reduceTransparency) return;
    // The other patterns belong to the maker's other applications.
    if (identity.texture != AppIdentity::Texture::morph) return;
    QColor stroke = identity.accent;
    stroke.setAlphaF(kOpacity);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(stroke, kLine));
    painter.drawPath(pattern);
    painter.restore();
}

AppTexture::AppTexture(AppIdentity identity, QWidget* parent)
    : QWidget(parent), identity_(std::move(identity)), reduce_(Appearance::reduceTransparency()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Decoration only: nothing for a screen reader.
    setAccessibleName(QString());
}

void AppTexture::setReduceTransparency(bool reduce) {
    if (reduce == reduce_) return;
    reduce_ = reduce;
    update();
}

void AppTexture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintTexture(painter, identity_, pattern_, reduce_);
}

void AppTexture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    pattern_ = morphPath(size());
}

}  // namespace vey
