#pragma once

#include <QList>
#include <QString>

namespace vey {

// A piece of text and whether it is shown in bold.
struct StyledRun {
    QString text;
    bool bold = false;

    bool operator==(const StyledRun&) const = default;
};

using StyledText = QList<StyledRun>;

// The runs as HTML for a rich-text label, every run escaped.
QString toHtml(const StyledText& text);

}  // namespace vey
