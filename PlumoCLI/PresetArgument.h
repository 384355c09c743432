#pragma once

#include "ConvertArguments.h"

#include "base/Tools.h"
#include "presets/PresetLibrary.h"

#include <QString>

#include <functional>
#include <optional>

namespace plumo::cli {

struct ResolvedSettings {
    ConversionSettings settings;
    // What the preset's application had to say (WebP without cwebp, ffmpeg missing).
    std::optional<QString> notice;
};

// The settings of a convert request: defaults (WebP when cwebp is there, else JPEG), then the
// preset, then each flag. The library is only opened when a preset is asked. An unknown
// preset is a usage error, worded in `usageError`.
std::optional<ResolvedSettings> resolveSettings(const ConvertArguments& request,
                                                const Tools::Paths& tools,
                                                const std::function<PresetLibrary()>& openLibrary,
                                                QString* usageError);

}  // namespace plumo::cli
