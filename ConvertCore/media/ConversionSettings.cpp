#include "ConversionSettings.h"

#include "media/MediaKind.h"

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

}  // namespace plumo
