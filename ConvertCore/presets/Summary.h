#pragma once

#include "presets/Preset.h"

#include <QString>

// The one-line French descriptions of options shown in preset lists.
namespace plumo {

QString summary(const ImageOptions& options);
QString summary(const VideoOptions& options);
QString summary(const AudioOptions& options);
QString summary(const PresetOptions& options);

}  // namespace plumo
