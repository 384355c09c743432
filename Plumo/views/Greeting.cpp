/*
 * Builds the greeting's text and paints it in two layers. The base layer is drawn on each paint;
 * the second is drawn over it at the opacity held in overlay_. setAttention moves that opacity to
 * 0 or 1, by the animation or at once, and each change asks for a repaint.
 */
#include "Greeting.h"

#include "ViewText.h"

#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <QVariantAnimation>

namespace plumo {

// A name of spaces only splits into no words and is greeted like a missing one; "Ana Maria" gives
// "Hey Ana!".
QString hello(const std::optional<QString>& name) {
    if (name) {
        const QStringList words = name->split(QChar(u' '), Qt::SkipEmptyParts);
        if (!words.isEmpty()) return QStringLiteral("Hey ") + words.first() + QStringLiteral("!");
    }
    return QStringLiteral("Hey!");
}

std::optional<QString> sharedUserName() {
    const QSettings shared(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vey"),
                           QStringLiteral("Tarvo"));
    const QVariant v = shared.value(QStringLiteral("hub.user"));
    // Only a missing key gives nullopt. A stored empty string comes back as such, and hello()
    // treats it as no name.
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

namespace {

// Spreads the colours evenly from left to right: three of them land at 0, 0.5 and 1. It needs at
// least two, since n is the divisor.
QLinearGradient gradient(const QRectF& area, std::initializer_list<QColor> colours) {
    QLinearGradient g(area.topLeft(), area.topRight());
    const qreal n = static_cast<qreal>(colours.size() - 1);
    int i = 0;
    for (const QColor& c : colours) g.setColorAt(i++ / n, c);
    return g;
}

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(r, g, b); }

}  // namespace

Greeting::Greeting(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text), fade_(new QVariantAnimation(this)) {
    setAccessibleName(text);
    // Text drawn on the screen itself: the backdrop keeps its pattern clear of it.
    setProperty("veyText", true);
    fade_->setDuration(fadeMilliseconds);
    fade_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        overlay_ = v.toReal();
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Greeting::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    // The size hint is measured from the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void Greeting::setAttention(bool attention) {
    if (attention == attention_) return;
    attention_ = attention;
    const qreal target = attention ? 1.0 : 0.0;
    // Stopped before either branch: a fade still running would overwrite an overlay set at once.
    fade_->stop();
    if (reduceMotion_ || !isVisible()) {
        overlay_ = target;
        update();
        return;
    }
    // Starts from the current opacity so that a reversal does not jump: turned off at 0.4, the
    // overlay goes from 0.4 to 0, still over the full duration.
    fade_->setStartValue(overlay_);
    fade_->setEndValue(target);
    fade_->start();
}

QFont Greeting::greetingFont() const {
    QFont f = font();
    f.setPointSizeF(44);
    f.setBold(true);
    return f;
}

QSize Greeting::sizeHint() const {
    const QFontMetrics m(greetingFont());
    return {m.horizontalAdvance(text_) + 4, m.height()};
}

void Greeting::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(greetingFont());
    const QFontMetrics m(greetingFont());
    // The gradient spans the width of the text, not of the widget, so the last colour falls on the
    // last letter even in a wide layout.
    const QRectF area(0, 0, m.horizontalAdvance(text_), height());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    p.setPen(QPen(QBrush(gradient(area, {rgb(0.898, 0.584, 0.314), rgb(0.867, 0.439, 0.286),
                                         rgb(0.843, 0.302, 0.263)})),
                  1));
    p.drawText(rect(), flags, text_);
    if (overlay_ > 0) {
        p.setOpacity(overlay_);
        p.setPen(
            QPen(QBrush(gradient(area, {rgb(0.9098, 0.3765, 0.2353), rgb(0.8706, 0.3059, 0.2353),
                                        rgb(0.8314, 0.2314, 0.2314)})),
                 1));
        p.drawText(rect(), flags, text_);
    }
}

}  // namespace plumo
