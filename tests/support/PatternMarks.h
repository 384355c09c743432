#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

namespace plumo::test {

// Where the backdrop's morph pattern shows in a picture: each grid point (24 + 44 k from the
// backdrop's top left) whose shape's left edge is drawn redder than its own centre counts as a
// mark. `origin` is the backdrop's top left in the picture, `size` its size; the counts are per
// quarter of the backdrop (top left, top right, bottom left, bottom right).
inline std::array<int, 4> patternMarks(const QImage& image, QPoint origin, QSize size) {
    std::array<int, 4> marks{};
    const qreal scale = image.devicePixelRatio();
    const auto redness = [&](qreal x, qreal y) {
        const QColor c = image.pixelColor(int((origin.x() + x) * scale), int((origin.y() + y) * scale));
        return c.red() - (c.green() + c.blue()) / 2;
    };
    for (int y = 24; y < size.height() - 8; y += 44) {
        for (int x = 24; x < size.width() - 8; x += 44) {
            // The left edge's middle is on the outline whatever the corner radius.
            const int edge = std::max(redness(x - 7, y), redness(x - 7.5, y));
            if (edge - redness(x, y) < 8) continue;
            const int quarter = (x >= size.width() / 2 ? 1 : 0) + (y >= size.height() / 2 ? 2 : 0);
            ++marks[size_t(quarter)];
        }
    }
    return marks;
}

}  // namespace plumo::test
