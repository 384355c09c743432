/*
 * Turns styled runs into HTML, escaping each run's text before the bold tags go round it.
 */
#include "whatsnew/StyledText.h"

namespace vey {

QString toHtml(const StyledText& text) {
    QString html;
    for (const StyledRun& run : text) {
        const QString escaped = run.text.toHtmlEscaped();
        html += run.bold ? QStringLiteral("<b>%1</b>").arg(escaped) : escaped;
    }
    return html;
}

}  // namespace vey
