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

QPainterPath morphPath(const QSizeF& size) {
    QPainterPath path;
    for (const MorphShape& shape : morphShapes(size)) {
        const QRectF box(shape.centre.x() - kSide / 2, shape.centre.y() - kSide / 2, kSide, kSide);
        path.addRoundedRect(box, shape.radius, shape.radius);
    }
    return path;
}

void paintTexture(QPainter& painter, const AppIdentity& identity, const QSizeF& size,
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
    painter.drawPath(morphPath(size));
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
    paintTexture(painter, identity_, size(), reduce_);
}

}  // namespace vey
