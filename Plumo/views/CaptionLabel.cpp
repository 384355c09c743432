/*
 * Builds the small wrapped note label used under controls; the parent given owns it, as usual in
 * Qt.
 */
#include "CaptionLabel.h"

#include "Fonts.h"

#include <QLabel>

namespace plumo {

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Fonts::caption(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

}  // namespace plumo
