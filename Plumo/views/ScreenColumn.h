#pragma once

#include <QString>

class QBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace plumo {

// The layout the presets and history screens share: one column, at most 960 wide and centred
// beyond, 22 of padding and 18 between its elements.
struct ScreenColumn {
    QWidget* backdrop;  // the screen's see-through ground, to put in the screen
    QVBoxLayout* column;

    // `scrolls`: the column sits in a vertical scroll area; otherwise it takes the screen's height
    // and its content scrolls on its own.
    static ScreenColumn make(QWidget* owner, bool scrolls);
};

// Keeps `row`'s side margins at `padding` at least, and wide enough beyond that for a column of
// `maxWidth` to sit in the middle of `area` (watched for its resizes).
void centreColumn(QWidget* area, QBoxLayout* row, int maxWidth, int padding);

// A screen title in the large-title font, bold.
QLabel* screenTitle(const QString& text, QWidget* parent);

}  // namespace plumo
