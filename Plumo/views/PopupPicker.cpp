/*
 * Ties each menu label to a value. A pick by the user comes out as chosen with the item's value,
 * while setChoices and setCurrent work with signals blocked, so code that updates the menu never
 * reports a pick.
 */
#include "PopupPicker.h"

#include <QSignalBlocker>

namespace plumo {

PopupPicker::PopupPicker(const QString& accessibleName, QWidget* parent) : QComboBox(parent) {
    setAccessibleName(accessibleName);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) Q_EMIT chosen(itemData(index));
    });
}

void PopupPicker::setChoices(const std::vector<Choice>& choices) {
    if (choices == choices_) return;
    // Filling an emptied combo box selects its first item, so the old value is read first and set
    // again at the end.
    const QVariant was = current();
    const QSignalBlocker block(this);
    clear();
    choices_ = choices;
    for (const auto& [text, value] : choices) addItem(text, value);
    setCurrent(was);
}

void PopupPicker::setCurrent(const QVariant& value) {
    const QSignalBlocker block(this);
    setCurrentIndex(value.isValid() ? findData(value) : -1);
}

QVariant PopupPicker::current() const { return currentIndex() >= 0 ? currentData() : QVariant(); }

QStringList PopupPicker::labels() const {
    QStringList out;
    for (const auto& c : choices_) out << c.first;
    return out;
}

}  // namespace plumo
