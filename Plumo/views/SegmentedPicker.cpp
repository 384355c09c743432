/*
 * Shows a list of labelled values as checkable buttons in an exclusive button group, with each
 * value used as its button's group id. The group therefore holds the current value, and no
 * separate copy is kept. Replacing the choices rebuilds the buttons and selects the former value
 * again if it is still offered. Only clicks emit the signal; a value set from code stays silent.
 */
#include "SegmentedPicker.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace plumo {

SegmentedPicker::SegmentedPicker(const QString& accessibleName, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)), row_(new QHBoxLayout(this)) {
    setAccessibleName(accessibleName);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    group_->setExclusive(true);
    // idClicked answers to clicks, not to setChecked, so an owner can call setCurrent from a model
    // signal without getting the value back as a choice.
    connect(group_, &QButtonGroup::idClicked, this, [this](int value) { Q_EMIT chosen(value); });
    setStyleSheet(QStringLiteral(
        "QToolButton { padding: 3px 12px; border: 1px solid palette(mid);"
        " background: palette(button); color: palette(button-text); margin-left: -1px; }"
        "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text);"
        " border-color: palette(highlight); }"
        "QToolButton:focus { border-color: palette(highlight); }"
        "QToolButton#first { border-top-left-radius: 6px; border-bottom-left-radius: 6px;"
        " margin-left: 0; }"
        "QToolButton#last { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"));
}

void SegmentedPicker::setChoices(const std::vector<Choice>& choices) {
    // An equal list keeps the existing buttons, and with them the keyboard focus.
    if (choices == choices_) return;
    // Read before the buttons go, since the value lives in the checked button.
    const std::optional<int> was = current();
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    choices_ = choices;
    // New buttons go to the end of the window's focus chain; they are chained right after the
    // picker so that Tab keeps going down the screen. setTabOrder wants a focusable first widget.
    const Qt::FocusPolicy own = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    QWidget* previous = this;
    for (size_t i = 0; i < choices.size(); ++i) {
        auto* b = new QToolButton(this);
        QWidget::setTabOrder(previous, b);
        previous = b;
        b->setText(choices[i].first);
        b->setAccessibleName(choices[i].first);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (i == 0) b->setObjectName(QStringLiteral("first"));
        // A lone button ends up named "last", which rounds its right corners only; its own style
        // sheet below rounds all four.
        if (i + 1 == choices.size()) b->setObjectName(QStringLiteral("last"));
        if (choices.size() == 1) b->setStyleSheet(QStringLiteral("border-radius: 6px;"));
        // Values must be distinct and not -1: QButtonGroup takes -1 as a request to pick an id
        // itself.
        group_->addButton(b, choices[i].second);
        row_->addWidget(b);
    }
    setFocusPolicy(own);
    setCurrent(was);
}

void SegmentedPicker::setCurrent(std::optional<int> value) {
    QAbstractButton* target = value ? group_->button(*value) : nullptr;
    // Also covers nothing wanted and nothing pressed, where both pointers are null.
    if (target == group_->checkedButton()) return;
    if (target) {
        target->setChecked(true);
        return;
    }
    // An exclusive group refuses to have no button down.
    group_->setExclusive(false);
    if (QAbstractButton* b = group_->checkedButton()) b->setChecked(false);
    group_->setExclusive(true);
}

std::optional<int> SegmentedPicker::current() const {
    const int id = group_->checkedId();
    // checkedId gives -1 when no button is down.
    if (id == -1 && !group_->checkedButton()) return std::nullopt;
    return id;
}

int SegmentedPicker::count() const { return static_cast<int>(choices_.size()); }

QStringList SegmentedPicker::labels() const {
    QStringList out;
    for (const auto& c : choices_) out << c.first;
    return out;
}

QAbstractButton* SegmentedPicker::button(int value) const { return group_->button(value); }

}  // namespace plumo
