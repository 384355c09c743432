#pragma once

#include "image/ImageOptions.h"
#include "media/MediaOptions.h"

#include <QString>

namespace plumo {

class PresetOptions;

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

    // The fingerprint of the options that shape this source's output (those of its kind), as
    // the converters mark it on their outputs (base/SourceMark.h).
    QString fingerprint(const QString& source) const;

    // These settings with the preset's options in place of those of its kind.
    ConversionSettings applying(const PresetOptions& options) const;
};

// The fingerprint of one kind's options.
QString fingerprint(const ImageOptions& options);
QString fingerprint(const VideoOptions& options);
QString fingerprint(const AudioOptions& options);

}  // namespace plumo
