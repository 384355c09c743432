#include "Panel.h"

#include "Fonts.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace plumo {

Panel::Panel(const QString& title, QWidget* parent)
    : QFrame(parent), title_(new QLabel(title, this)), body_(new QVBoxLayout) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    title_->setFont(Fonts::headline(font()));
    column->addWidget(title_);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(8);
    column->addLayout(body_);
    setAccessibleName(title);
    // Painted opaque: the screen's pattern may run behind it.
    setProperty("veyOpaque", true);
}

void Panel::setTitle(const QString& title) {
    title_->setText(title);
    setAccessibleName(title);
}

QString Panel::title() const { return title_->text(); }

int Panel::chromeHeight() const {
    const QMargins m = layout()->contentsMargins();
    return m.top() + m.bottom() + title_->sizeHint().height() + layout()->spacing();
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A shade off the screen's ground, so that fields and check boxes stand out on it; opaque,
    // so that what changes inside (the queue's rows) is drawn without the screen behind.
    const QColor ground = palette().color(QPalette::AlternateBase);
    QColor outline = palette().color(QPalette::Mid);
    p.setPen(QPen(outline, 1));
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

}  // namespace plumo
