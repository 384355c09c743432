#pragma once

#include "batch/HistoryEntry.h"

#include <QLocale>
#include <QString>

#include <optional>

// What one row of the history shows for an entry.
namespace plumo::HistoryRow {

// The source's file name, then " → " and the output's when there is one.
QString title(const HistoryEntry& entry);
// The error when there is one; else the date and time in the locale's short forms, then " · "
// and the saving when it is known.
QString detail(const HistoryEntry& entry, const QLocale& locale = QLocale());
// The install page of the missing tool the error names, if any.
std::optional<QString> helpPage(const HistoryEntry& entry);
// Red symbol and detail: no output (skips included).
bool failed(const HistoryEntry& entry);
// The file a drag carries: the output when there is one, else the source.
QString draggedFile(const HistoryEntry& entry);

}  // namespace plumo::HistoryRow
