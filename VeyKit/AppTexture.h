#pragma once

#include "AppIdentity.h"

#include <QPainterPath>
#include <QSizeF>
#include <QWidget>

#include <vector>

class QPainter;

namespace vey {

// One shape of the morph pattern: its centre and corner radius.
struct MorphShape {
    QPointF centre;
    qreal radius = 0;
};

// The morph grid over an area: from 24 points, every 44 points, while inside the size; each
// 14 × 14 square rounds towards a circle as it goes right.
std::vector<MorphShape> morphShapes(const QSizeF& size);
// A rounded rectangle with continuous corners of `radius`.
void addContinuousRoundedRect(QPainterPath& path, const QRectF& box, qreal radius);
QPainterPath morphPath(const QSizeF& size);

// Draws the identity's pattern, `morphPath` of the area (made once per size by the caller: it
// holds hundreds of curves); nothing when transparency is to be reduced.
void paintTexture(QPainter& painter, const AppIdentity& identity, const QPainterPath& pattern,
                  bool reduceTransparency);

// The pattern as a transparent widget laid over a background.
class AppTexture : public QWidget {
public:
    explicit AppTexture(AppIdentity identity, QWidget* parent = nullptr);

    void setReduceTransparency(bool reduce);
    bool reduceTransparency() const { return reduce_; }

protected:
    void paintEvent(QPaintEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AppIdentity identity_;
    bool reduce_;
    QPainterPath pattern_;
};

}  // namespace vey
