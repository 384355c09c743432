#include "AppBackdrop.h"

#include "AppTexture.h"
#include "Appearance.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vey {

AppBackdrop::AppBackdrop(AppIdentity identity, QPalette::ColorRole background, QWidget* parent)
    : QWidget(parent),
      identity_(std::move(identity)),
      background_(background),
      reduce_(Appearance::reduceTransparency()),
      band_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    band_->setObjectName(QStringLiteral("accentBand"));
    band_->setAttribute(Qt::WA_TransparentForMouseEvents);
    band_->setAutoFillBackground(true);
    QPalette bandPalette = band_->palette();
    bandPalette.setColor(QPalette::Window, identity_.accent);
    band_->setPalette(bandPalette);
    band_->setGeometry(0, 0, width(), bandHeight);
    band_->raise();
}

void AppBackdrop::setContent(QWidget* content) {
    if (content_ != nullptr) {
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content_ != nullptr) layout()->addWidget(content_);
    band_->raise();
}

void AppBackdrop::setReduceTransparency(bool reduce) {
    if (reduce == reduce_) return;
    reduce_ = reduce;
    update();
}

void AppBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(background_));
    paintTexture(painter, identity_, pattern_, reduce_);
}

void AppBackdrop::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pattern covers the whole size: made again for each new one.
    pattern_ = morphPath(size());
    band_->setGeometry(0, 0, width(), bandHeight);
    band_->raise();
}

}  // namespace vey
