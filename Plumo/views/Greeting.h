#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace plumo {

// "Hey Name!" from the first word of the name, "Hey!" without one.
QString hello(const std::optional<QString>& name);

// The user's name as the maker's notification application stores it: the key "hub.user" of
// its settings file ~/.config/Vey/Tarvo.conf (QSettings, organisation "Vey", application
// "Tarvo"); none when it is not there.
std::optional<QString> sharedUserName();

// The big greeting of the conversion screen: the text in the brand gradient, and over it the
// same text in the alert gradient, faded in while `attention` is on.
class Greeting : public QWidget {
    Q_OBJECT
public:
    explicit Greeting(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setAttention(bool attention);
    bool attention() const { return attention_; }
    // The alert overlay's current opacity, 0 to 1.
    qreal overlayOpacity() const { return overlay_; }

    // Without motion the overlay changes at once.
    void setReduceMotion(bool reduce) { reduceMotion_ = reduce; }
    static constexpr int fadeMilliseconds = 600;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont greetingFont() const;

    QString text_;
    bool attention_ = false;
    bool reduceMotion_ = false;
    qreal overlay_ = 0;
    QVariantAnimation* fade_;
};

}  // namespace plumo
