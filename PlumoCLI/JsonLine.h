#pragma once

#include "batch/HistoryEntry.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace plumo::cli {

// `alreadyConverted`: an earlier run's output of this same source and settings is there; nothing
// was written.
enum class ItemStatus { converted, skipped, failed, stopped, alreadyConverted };

QString statusText(ItemStatus status);

// "déjà converti en photo.webp": the line of a source whose output an earlier run made.
QString alreadyConvertedText(const QString& output);

// One line of `convert --json`: the history-entry object as history.json holds it, plus
// `status`, `source_path` and `output_path` as plain paths (null without output; for
// "already-converted", the earlier output found), `date_iso`
// (ISO 8601, UTC) and `date_unix` (seconds since 1970, with milliseconds), and
// `planned_output_path` when the output name was taken by someone else between the plan and the
// final move (the file then went to the next free name, or was skipped).
QByteArray jsonLine(const HistoryEntry& entry, ItemStatus status,
                    const std::optional<QString>& plannedOutput);

// A line of `convert --dry-run --json`: `source_path`, `output_path` (null when skipped),
// `status` "planned" or "skipped", and `replaces` when an existing file would be replaced.
QByteArray plannedJsonLine(const QString& source, const std::optional<QString>& output,
                           bool replaces);

// A line of `convert --dry-run --json` for a source an earlier run converted: `source_path`,
// `output_path` (that output) and `status` "already-converted".
QByteArray alreadyConvertedJsonLine(const QString& source, const QString& output);

}  // namespace plumo::cli
