/*
 * Paints a plain ground with a pattern over it, behind one content widget and under an accent band
 * along the top edge. A resize builds the pattern's path, the next paint renders it into the
 * pixmap `drawn_`, and later paints reuse that pixmap until the size, the pixel ratio or the
 * transparency setting changes, or the widget is hidden. Cells near visible text are cut out by
 * clipping at each paint, so the pixmap does not depend on where the text is.
 */
#include "AppBackdrop.h"

#include "AppTexture.h"
#include "Appearance.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QTextDocumentFragment>

#include <cmath>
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
    // The band lies over the content, so clicks on it must pass through to what is below.
    band_->setAttribute(Qt::WA_TransparentForMouseEvents);
    band_->setAutoFillBackground(true);
    QPalette bandPalette = band_->palette();
    bandPalette.setColor(QPalette::Window, identity_.accent);
    band_->setPalette(bandPalette);
    // The band is not in the layout, which would give it room of its own; its geometry is set by
    // hand here and at each resize.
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
    // A newly added child is stacked above its siblings and would cover the band.
    band_->raise();
}

void AppBackdrop::setReduceTransparency(bool reduce) {
    if (reduce == reduce_) return;
    reduce_ = reduce;
    drawn_ = QPixmap();
    update();
}

namespace {

// Whether a widget holds text: a label with some, or one that says so.
bool holdsText(const QWidget& widget) {
    if (widget.property("veyText").toBool()) return true;
    const auto* label = qobject_cast<const QLabel*>(&widget);
    return label && !label->text().isEmpty();
}

// Whether something opaque between the widget and the backdrop hides the ground behind it.
bool onOpaque(const QWidget* widget, const QWidget* backdrop) {
    for (const QWidget* w = widget; w && w != backdrop; w = w->parentWidget()) {
        // An ancestor counts if it fills its background, but the widget itself only if it sets
        // `veyOpaque`.
        if (w->property("veyOpaque").toBool() || (w != widget && w->autoFillBackground()))
            return true;
    }
    return false;
}

// The pattern's grid cells (44 wide, centred on 24 + 44 k) whose shape comes near `r`.
QRect cellsAround(const QRect& r) {
    // A shape reaches 7 from its centre, plus a gap of 3. For x from 100 to 200, `first` gives
    // ceil(66 / 44) = 2 and `last` gives floor(186 / 44) = 4, so the cells span 90 to 221. From 40
    // to 55 they give 1 and 0: the text fits between two shapes and nothing is cleared.
    constexpr int start = 24, step = 44, half = 7, gap = 3;
    const auto first = [&](int low) {
        return int(std::ceil(double(low - half - gap - start) / step));
    };
    const auto last = [&](int high) {
        return int(std::floor(double(high + half + gap - start) / step));
    };
    const int x0 = first(r.left()), x1 = last(r.right());
    const int y0 = first(r.top()), y1 = last(r.bottom());
    if (x1 < x0 || y1 < y0) return {};
    return QRect(QPoint(start + x0 * step - step / 2, start + y0 * step - step / 2),
                 QPoint(start + x1 * step + step / 2 - 1, start + y1 * step + step / 2 - 1));
}

}  // namespace

QRect AppBackdrop::textBox(const QWidget& widget) {
    const QRect area = widget.contentsRect();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        // Tags would be measured as if they were words, so rich text is reduced to its plain text
        // first.
        const QString text = Qt::mightBeRichText(label->text()) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                               : label->text();
        return widget.fontMetrics().boundingRect(area, flags, text) & area;
    }
    // Drawn text starts at the leading edge and is as wide as the widget would be.
    return QRect(area.topLeft(), QSize(std::min(area.width(), widget.sizeHint().width()), area.height()));
}

QRegion AppBackdrop::clearOfText() const {
    QRegion clear;
    for (const QWidget* w : findChildren<QWidget*>()) {
        if (!w->isVisible() || !holdsText(*w) || onOpaque(w, this)) continue;
        // Brought into the backdrop's coordinates, since the text may sit several widgets deep.
        const QRect box = textBox(*w).translated(w->mapTo(this, QPoint(0, 0)));
        if (box.isEmpty() || !rect().intersects(box)) continue;
        clear += cellsAround(box);
    }
    return clear;
}

void AppBackdrop::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(background_));
    // With reduced transparency the plain ground is all there is, and no pixmap is made.
    if (reduce_) return;
    const qreal ratio = devicePixelRatioF();
    if (drawn_.isNull() || drawn_.devicePixelRatio() != ratio ||
        drawn_.deviceIndependentSize() != QSizeF(size())) {
        // Sized in device pixels: 300 wide at a ratio of 2 gives 600. Setting the ratio lets the
        // pattern be painted in the widget's own coordinates.
        drawn_ = QPixmap(size() * ratio);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter pattern(&drawn_);
        paintTexture(pattern, identity_, pattern_, false);
    }
    const QRegion clear = clearOfText();
    painter.setClipRegion(event->region() - clear);
    painter.drawPixmap(0, 0, drawn_);
}

void AppBackdrop::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pattern covers the whole size: made again for each new one.
    pattern_ = morphPath(size());
    drawn_ = QPixmap();
    band_->setGeometry(0, 0, width(), bandHeight);
    band_->raise();
}

void AppBackdrop::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Frees the pixmap while nothing shows it; the next paint finds it null and renders it again
    // from `pattern_`.
    drawn_ = QPixmap();
}

}  // namespace vey
