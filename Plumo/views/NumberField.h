#pragma once

#include <QLineEdit>

#include <optional>

namespace plumo {

// A text field for an optional number written in the user's locale (QLocale()); empty means
// none. Text that is no number of the right sort leaves the value alone and is rewritten from
// the value when editing ends.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    enum class Sort { wholePositive, secondsFromZero };

    NumberField(Sort sort, const QString& placeholder, QWidget* parent = nullptr);

    void setValue(std::optional<double> value);
    std::optional<double> value() const { return value_; }

    // The number a text stands for; none for empty text; unset when it is not a valid number.
    std::optional<std::optional<double>> parse(const QString& text) const;
    QString format(std::optional<double> value) const;

Q_SIGNALS:
    // The user typed a new value (none when the field was emptied).
    void edited(std::optional<double> value);

private:
    Sort sort_;
    std::optional<double> value_;
};

}  // namespace plumo
