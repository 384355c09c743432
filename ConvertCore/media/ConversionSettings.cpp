#include "ConversionSettings.h"

#include "media/MediaKind.h"
#include "presets/Preset.h"

namespace plumo {

QString ConversionSettings::fileExtension(const QString& source) const {
    switch (MediaKinds::of(source).value_or(MediaKind::image)) {
        case MediaKind::video: return plumo::fileExtension(video.format);
        case MediaKind::audio: return plumo::fileExtension(audio.format);
        case MediaKind::image: break;
    }
    return plumo::fileExtension(image.outputFormat);
}

QString ConversionSettings::label(const QString& source) const {
    switch (MediaKinds::of(source).value_or(MediaKind::image)) {
        case MediaKind::video: {
            QString text = plumo::label(video.format);
            if (const auto codec = video.effectiveCodec()) {
                text += QStringLiteral(" · ") + plumo::label(*codec);
            }
            return text;
        }
        case MediaKind::audio: return plumo::label(audio.format);
        case MediaKind::image: break;
    }
    return plumo::label(image.outputFormat);
}

ConversionSettings ConversionSettings::applying(const PresetOptions& options) const {
    ConversionSettings out = *this;
    if (const ImageOptions* i = options.image()) out.image = *i;
    else if (const VideoOptions* v = options.video()) out.video = *v;
    else if (const AudioOptions* a = options.audio()) out.audio = *a;
    return out;
}

}  // namespace plumo
