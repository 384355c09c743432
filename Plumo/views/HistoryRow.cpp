/*
 * Turns a history entry into the texts and facts a row shows, keeping no state of its own.
 */
#include "HistoryRow.h"

#include "base/FilePaths.h"
#include "base/Tools.h"

namespace plumo::HistoryRow {

QString title(const HistoryEntry& entry) {
    QString text = FilePaths::fileName(entry.source);
    if (entry.output) text += QStringLiteral(" → ") + FilePaths::fileName(*entry.output);
    return text;
}

QString detail(const HistoryEntry& entry, const QLocale& locale) {
    // The error replaces the whole line: such a row shows neither date nor saving.
    if (entry.error) return *entry.error;
    // Both parts come from one converted value, so the day and the hour agree around midnight.
    const QDateTime local = entry.date.toLocalTime();
    QString text = locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   locale.toString(local.time(), QLocale::ShortFormat);
    if (const auto saving = entry.saving()) text += QStringLiteral(" · ") + *saving;
    return text;
}

std::optional<QString> helpPage(const HistoryEntry& entry) { return Tools::help(entry.error); }

bool failed(const HistoryEntry& entry) { return entry.failed(); }

// An entry without output can still be dragged, as its source.
QString draggedFile(const HistoryEntry& entry) { return entry.output.value_or(entry.source); }

}  // namespace plumo::HistoryRow
