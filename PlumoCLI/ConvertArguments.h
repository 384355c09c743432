#pragma once

#include "media/ConversionSettings.h"
#include "media/MediaKind.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace plumo::cli {

// What `plumo-cli convert` was asked, before the preset and the flags are applied.
struct ConvertArguments {
    QStringList files;
    std::optional<QString> preset;
    std::optional<QString> outputFolder;
    QString onConflict = QStringLiteral("keep-both");
    // Whether --on-conflict was given: only then are earlier outputs converted again.
    bool onConflictGiven = false;
    bool json = false;
    bool formatGiven = false;
    bool recursive = false;
    QStringList filesFrom;
    bool nullSeparated = false;
    // Empty: every kind.
    QSet<MediaKind> only;
    bool dryRun = false;
    std::optional<int> jobs;
    bool keepDates = false;
    bool help = false;
    // The long names of the settings flags given, in order, for the notices about flags that
    // cannot apply.
    QStringList settingsFlags;
    // Each flag's change to the settings, in the order given.
    std::vector<std::function<void(ConversionSettings&)>> edits;

    // The settings from `base` (defaults, then the preset) with every flag applied in order.
    ConversionSettings apply(ConversionSettings base) const;
};

// Parses the arguments after "convert"; a usage error is a French message in `error`. Files may
// be missing when `--files-from` or `--help` is given.
std::optional<ConvertArguments> parseConvertArguments(const QStringList& args, QString* error);

}  // namespace plumo::cli
