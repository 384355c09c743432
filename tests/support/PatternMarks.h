#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

namespace plumo::test {

// Where the backdrop's morph pattern shows in a picture: each grid point (24 + 44 k from the
// backdrop's top left) whose shape's left edge is drawn redder than its own centre counts as a
// mark. `origin` is the backdrop's top left in the picture, `size` its size; the counts are per
// quarter of the backdrop (top left, top right, bottom left, bottom right).
inline QList<QPoint> markCentres(const QImage& image, QPoint origin, QSize size) {
    QList<QPoint> centres;
    const qreal scale = image.devicePixelRatio();
    const auto at = [&](qreal x, qreal y) {
        return image.pixelColor(int((origin.x() + x) * scale), int((origin.y() + y) * scale));
    };
    const auto redness = [&](qreal x, qreal y) {
        const QColor c = at(x, y);
        return c.red() - (c.green() + c.blue()) / 2;
    };
    // The accent (194, 16, 63) pulls blue above green, where orange text pulls it below.
    const auto crimson = [&](qreal x, qreal y) {
        const QColor c = at(x, y);
        return c.blue() - c.green();
    };
    for (int y = 24; y < size.height() - 8; y += 44) {
        for (int x = 24; x < size.width() - 8; x += 44) {
            // The left edge's middle is on the outline whatever the corner radius.
            const qreal ex = redness(x - 7, y) >= redness(x - 7.5, y) ? x - 7 : x - 7.5;
            if (redness(ex, y) - redness(x, y) < 8) continue;
            if (crimson(ex, y) - crimson(x, y) < 3) continue;
            centres << QPoint(x, y);
        }
    }
    return centres;
}

inline std::array<int, 4> patternMarks(const QImage& image, QPoint origin, QSize size) {
    std::array<int, 4> marks{};
    for (const QPoint& c : markCentres(image, origin, size)) {
        const int quarter =
            (c.x() >= size.width() / 2 ? 1 : 0) + (c.y() >= size.height() / 2 ? 2 : 0);
        ++marks[size_t(quarter)];
    }
    return marks;
}

}  // namespace plumo::test
