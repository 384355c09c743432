#pragma once

#include <QComboBox>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace plumo {

// A pop-up menu of labelled values. A current value that no choice offers shows no choice.
class PopupPicker : public QComboBox {
    Q_OBJECT
public:
    using Choice = std::pair<QString, QVariant>;  // label, value

    explicit PopupPicker(const QString& accessibleName, QWidget* parent = nullptr);

    void setChoices(const std::vector<Choice>& choices);
    void setCurrent(const QVariant& value);
    // The value of the shown choice; invalid when none is shown.
    QVariant current() const;
    QStringList labels() const;

Q_SIGNALS:
    // The user picked the choice of this value.
    void chosen(const QVariant& value);

private:
    std::vector<Choice> choices_;
};

}  // namespace plumo
