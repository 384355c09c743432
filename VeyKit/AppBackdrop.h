#pragma once

#include "AppIdentity.h"

#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

namespace vey {

// The textured ground of a screen: a background colour, the identity's pattern over it, the
// screen's content, and an 8-point band of the accent along the top edge above everything.
class AppBackdrop : public QWidget {
    Q_OBJECT
public:
    // `background` is a palette role so that the light and dark looks both follow it.
    AppBackdrop(AppIdentity identity, QPalette::ColorRole background, QWidget* parent = nullptr);

    // Puts the screen in the backdrop (owned by it), replacing the previous content.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    void setReduceTransparency(bool reduce);
    bool reduceTransparency() const { return reduce_; }

    static constexpr int bandHeight = 8;

    // Where the pattern is left out so that it never runs through text: the grid cells under
    // every text of the screen that sits on the ground itself (a QLabel, or a widget with the
    // property "veyText"), unless a container marked "veyOpaque" (a panel) holds it.
    QRegion clearOfText() const;
    // The box the text of such a widget takes, in its own coordinates.
    static QRect textBox(const QWidget& widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Hidden, it keeps no picture of its pattern.
    void hideEvent(QHideEvent* event) override;

private:
    AppIdentity identity_;
    QPalette::ColorRole background_;
    bool reduce_;
    QWidget* content_ = nullptr;
    QWidget* band_;
    // The pattern for the current size, made again only when it changes, and drawn once into a
    // picture: a part of the screen drawn again (a row, a label) copies its part of the picture
    // instead of stroking the whole pattern's hundreds of curves.
    QPainterPath pattern_;
    QPixmap drawn_;
};

}  // namespace vey
