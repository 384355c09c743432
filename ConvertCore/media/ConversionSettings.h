#pragma once

#include "image/ImageOptions.h"
#include "media/MediaOptions.h"

#include <QString>

namespace plumo {

// The current options of all three kinds. Not persisted.
struct ConversionSettings {
    ImageOptions image;
    VideoOptions video;
    AudioOptions audio;

    bool operator==(const ConversionSettings&) const = default;

    // Output extension (no dot) for a source: its kind's format, the image format otherwise.
    QString fileExtension(const QString& source) const;
    // The format label recorded in the history ("MP4 · H.264", "AAC", "WebP").
    QString label(const QString& source) const;
};

}  // namespace plumo
