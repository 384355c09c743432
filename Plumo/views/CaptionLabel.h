#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace plumo {

// A note under a control: the caption font, the secondary colour, wrapped.
QLabel* captionLabel(const QString& text, QWidget* parent);

}  // namespace plumo
