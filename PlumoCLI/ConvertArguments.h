#pragma once

#include "media/ConversionSettings.h"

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
    bool json = false;
    bool formatGiven = false;
    // Each flag's change to the settings, in the order given.
    std::vector<std::function<void(ConversionSettings&)>> edits;

    // The settings from `base` (defaults, then the preset) with every flag applied in order.
    ConversionSettings apply(ConversionSettings base) const;
};

// Parses the arguments after "convert"; a usage error is a French message in `error`.
std::optional<ConvertArguments> parseConvertArguments(const QStringList& args, QString* error);

}  // namespace plumo::cli
