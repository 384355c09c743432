/*
 * Settles which of the three option sets governs a source path, then reads the extension, label or
 * fingerprint from that set. The kind comes from the path through MediaKinds::of, and a path of no
 * known kind is treated as an image. Fingerprints asked for by source and those asked for by
 * option set go through the same helper, so equal options give equal text either way.
 */
#include "ConversionSettings.h"

#include "media/MediaKind.h"
#include "presets/Preset.h"

#include "base/SourceMark.h"

#include <QJsonDocument>

namespace plumo {

// The `plumo::` in the calls is needed: inside the class the member of the same name hides the
// free function.
QString ConversionSettings::fileExtension(const QString& source) const {
    switch (MediaKinds::of(source).value_or(MediaKind::image)) {
        case MediaKind::video: return plumo::fileExtension(video.format);
        case MediaKind::audio: return plumo::fileExtension(audio.format);
        case MediaKind::image: break;
    }
    return plumo::fileExtension(image.outputFormat);
}

namespace {

// Keys sorted, numbers in their shortest exact form: the same options give the same text in
// every process.
QString fingerprintOf(const char* kind, const QJsonObject& options) {
    // The leading kind keeps two kinds apart even if their options serialise to the same JSON.
    return SourceMark::fingerprint(QByteArray(kind) + ' ' +
                                   QJsonDocument(options).toJson(QJsonDocument::Compact));
}

}  // namespace

QString fingerprint(const ImageOptions& options) {
    return fingerprintOf("image", options.toJson());
}
QString fingerprint(const VideoOptions& options) {
    return fingerprintOf("video", options.toJson());
}
QString fingerprint(const AudioOptions& options) {
    return fingerprintOf("audio", options.toJson());
}

QString ConversionSettings::fingerprint(const QString& source) const {
    switch (MediaKinds::of(source).value_or(MediaKind::image)) {
        case MediaKind::video:
            return plumo::fingerprint(video);
        case MediaKind::audio:
            return plumo::fingerprint(audio);
        case MediaKind::image:
            break;
    }
    return plumo::fingerprint(image);
}

QString ConversionSettings::label(const QString& source) const {
    switch (MediaKinds::of(source).value_or(MediaKind::image)) {
        case MediaKind::video: {
            QString text = plumo::label(video.format);
            // Without an effective codec the label is the format's alone, with no separator.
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

// A preset of one kind replaces that kind's options and leaves the other two as they were.
ConversionSettings ConversionSettings::applying(const PresetOptions& options) const {
    ConversionSettings out = *this;
    if (const ImageOptions* i = options.image()) out.image = *i;
    else if (const VideoOptions* v = options.video()) out.video = *v;
    else if (const AudioOptions* a = options.audio()) out.audio = *a;
    return out;
}

}  // namespace plumo
