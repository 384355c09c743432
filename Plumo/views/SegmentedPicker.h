#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;

namespace plumo {

// A row of joined toggle buttons, one per choice, at most one pressed. A current value that no
// choice offers leaves every button up.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    using Choice = std::pair<QString, int>;  // label, value

    explicit SegmentedPicker(const QString& accessibleName, QWidget* parent = nullptr);

    void setChoices(const std::vector<Choice>& choices);
    void setCurrent(std::optional<int> value);
    std::optional<int> current() const;

    int count() const;
    QStringList labels() const;
    // The button of a value, or null.
    QAbstractButton* button(int value) const;

Q_SIGNALS:
    // The user pressed the choice of this value.
    void chosen(int value);

private:
    QButtonGroup* group_;
    QHBoxLayout* row_;
    std::vector<Choice> choices_;
};

}  // namespace plumo
