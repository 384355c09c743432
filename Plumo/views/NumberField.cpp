/*
 * A line edit that holds an optional number next to its text. Typing updates the value and emits
 * edited() when the text can be read and means something new; unreadable text leaves the last good
 * value, which is written back when editing finishes.
 */
#include "NumberField.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace plumo {

NumberField::NumberField(Sort sort, const QString& placeholder, QWidget* parent)
    : QLineEdit(parent), sort_(sort) {
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setAlignment(Qt::AlignRight);
    // textEdited reports typing but not setText(), so setValue() doesn't cause an edited() signal.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const auto parsed = parse(text);
        if (!parsed || *parsed == value_) return;
        value_ = *parsed;
        Q_EMIT edited(value_);
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { setText(format(value_)); });
}

void NumberField::setValue(std::optional<double> value) {
    value_ = value;
    // Keep what is being typed when it already says this value ("1," while typing "1,5").
    const auto shown = parse(text());
    if (hasFocus() && shown && *shown == value) return;
    setText(format(value));
}

// The two optionals differ: an outer nullopt means the text can't be read, while an inner one
// means the field is empty, which is a valid value.
std::optional<std::optional<double>> NumberField::parse(const QString& raw) const {
    const QString text = raw.trimmed();
    if (text.isEmpty()) return std::optional<double>();
    bool ok = false;
    const QLocale locale;
    double v = 0;
    if (sort_ == Sort::wholePositive) {
        QString digits = text;
        // Strips the usual grouping characters, including both no-break spaces, so "1 920" reads
        // as 1920.
        digits.remove(locale.groupSeparator());
        digits.remove(QChar(u' '));
        digits.remove(QChar(0x202F));
        digits.remove(QChar(0x00A0));
        const qlonglong n = locale.toLongLong(digits, &ok);
        if (!ok) return std::nullopt;
        // Zero is refused for whole numbers, whereas the other branch accepts it and refuses
        // negatives.
        if (n <= 0) return std::nullopt;
        v = static_cast<double>(n);
    } else {
        v = locale.toDouble(text, &ok);
        // A point is what many type whatever their locale says.
        if (!ok) v = QLocale::c().toDouble(text, &ok);
        if (!ok || !std::isfinite(v) || v < 0) return std::nullopt;
    }
    return std::optional<double>(v);
}

QString NumberField::format(std::optional<double> value) const {
    if (!value) return {};
    const QLocale locale;
    if (sort_ == Sort::wholePositive &&
        *value <= static_cast<double>(std::numeric_limits<qint64>::max()))
        return locale.toString(static_cast<qint64>(*value));
    // Writes the fewest digits that read back as the same double, so 0.1 doesn't gain a tail of
    // digits.
    return locale.toString(*value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace plumo
