/*
 * Measures the label column across several forms, then gives each label found the widest width. It
 * takes two passes because the widest is known only after the last form.
 */
#include "FormColumns.h"

#include <QFormLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QWidget>

#include <algorithm>

namespace plumo {

void alignLabelColumns(const std::vector<QFormLayout*>& forms) {
    std::vector<QWidget*> labels;
    int widest = 0;
    for (QFormLayout* form : forms) {
        for (int row = 0; row < form->rowCount(); ++row) {
            // Null for a row without a label, such as a widget spanning both columns.
            QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
            if (!item || !item->widget()) continue;
            labels.push_back(item->widget());
            widest = std::max(widest, item->widget()->sizeHint().width());
        }
    }
    // Labels hinting at 80, 120 and 95 all get a minimum of 120.
    for (QWidget* label : labels) {
        label->setMinimumWidth(widest);
        if (auto* text = qobject_cast<QLabel*>(label))
            text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

}  // namespace plumo
