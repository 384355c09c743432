#pragma once

#include "AppIdentity.h"

#include <QPainterPath>
#include <QPalette>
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AppIdentity identity_;
    QPalette::ColorRole background_;
    bool reduce_;
    QWidget* content_ = nullptr;
    QWidget* band_;
    // The pattern for the current size, made again only when it changes.
    QPainterPath pattern_;
};

}  // namespace vey
