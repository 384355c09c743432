#include "media/MediaConverter.h"

#include "base/CoreText.h"

#include "base/FilePaths.h"
#include "base/Progress.h"
#include "base/SourceFile.h"
#include "base/SourceMark.h"
#include "base/WorkFolder.h"
#include "media/ConversionSettings.h"
#include "media/FFmpeg.h"
#include "media/MediaErrors.h"
#include "media/MediaKind.h"
#include "media/PlatformMedia.h"

#include <QFileInfo>

#include <cerrno>

namespace plumo::MediaConverter {

namespace {

// When the libraries open the file and find no picture in it to convert at all, why: `ffmpeg`
// would turn a sound into a video without image and report a success.
std::optional<ConvertError> withoutPicture(const QString& source) {
    const Streams found = streams(source);
    if (!found.opened || found.video) return std::nullopt;
    // A sound in a video container (an AAC-only .mp4).
    if (found.audio)
        return ConvertError::media(CoreText::tr(
            "ce fichier ne contient que du son ; choisis un format de son pour le convertir"));
    return ConvertError::unreadableMedia();
}

// Seconds the `ffmpeg` program will write, to follow its position; 0 when nobody listens or the
// libraries cannot tell.
double lengthOf(const QString& source, const VideoOptions* options) {
    if (!Progress::listened()) return 0;
    const double length = streams(source).duration;
    return options ? range(*options, length).length() : length;
}

// `body`, then Plumo's mark on what it made, before the file is put in place.
std::function<Outcome(const QString&)> marking(
    const QString& source, const QString& settings,
    std::function<Outcome(const QString& temporary)> body) {
    return [source, settings, body = std::move(body)](const QString& temporary) -> Outcome {
        Outcome outcome = body(temporary);
        if (outcome.ok())
            if (const auto mark = SourceMark::of(source, settings))
                SourceMark::write(temporary, *mark);
        return outcome;
    };
}

}  // namespace

Outcome write(const QString& destination, bool replace,
              const std::function<Outcome(const QString& temporary)>& body) {
    return write(destination, replace, WhenTaken::fail, body);
}

Outcome write(const QString& destination, bool replace, WhenTaken whenTaken,
              const std::function<Outcome(const QString& temporary)>& body) {
    if (!replace && whenTaken != WhenTaken::nextFree && QFileInfo::exists(destination))
        return ConvertError::exists(destination);
    if (FilePaths::nameTooLong(destination)) return ConvertError::fromErrno(ENAMETOOLONG);
    auto created = WorkFolder::create();
    if (auto* e = std::get_if<ConvertError>(&created)) return *e;
    const WorkFolder& folder = std::get<WorkFolder>(created);
    const QString temporary = folder.fileFor(destination);
    // An encoder that ran out of room may say so in English, or not at all.
    if (Outcome o = body(temporary); !o.ok()) return folder.spaceProblem().value_or(o.error());
    if (!QFileInfo(temporary).isFile()) return ConvertError::encode();
    return commitFile(temporary, destination, replace, whenTaken);
}

Outcome video(const QString& source, const VideoOptions& options, const QString& to, bool replace,
              const std::optional<QString>& ffmpeg, WhenTaken whenTaken) {
    // Replacing the source itself (by any name) would lose the original.
    if (SourceFile::same(source, to)) return ConvertError::exists(to);
    // A source that cannot be read costs no work folder.
    if (auto bad = SourceFile::problem(source)) return *bad;
    return write(to, replace, whenTaken,
                 marking(source, fingerprint(options), [&](const QString& temporary) -> Outcome {
                     const std::optional<VideoCodec> codec = options.effectiveCodec();
                     const bool platformFormat =
                         options.format != VideoFormat::webm && (!codec || !needsFFmpeg(*codec));
                     if (platformFormat && readable(source, true)) {
                         switch (options.format) {
                             case VideoFormat::gif:
                                 return gif(source, options, temporary);
                             case VideoFormat::poster:
                                 return poster(source, options, temporary);
                             case VideoFormat::mp4:
                             case VideoFormat::mov:
                             case VideoFormat::webm:
                                 return transcode(source, options, temporary);
                         }
                     }
                     if (auto none = withoutPicture(source)) return *none;
                     if (!ffmpeg) {
                         // As for sounds: installing ffmpeg only helps with what it alone reads or
                         // writes; an empty or broken MP4 stays unreadable.
                         if (!platformFormat ||
                             MediaKinds::ffmpegOnlyInputs().contains(MediaKinds::extension(source)))
                             return ConvertError::noFFmpeg();
                         return ConvertError::unreadableMedia();
                     }
                     return FFmpeg::run(
                         *ffmpeg,
                         FFmpeg::arguments(source, temporary, options, FFmpeg::encoders(*ffmpeg)),
                         lengthOf(source, &options));
                 }));
}

Outcome audio(const QString& source, const AudioOptions& options, const QString& to, bool replace,
              const std::optional<QString>& ffmpeg, WhenTaken whenTaken) {
    if (SourceFile::same(source, to)) return ConvertError::exists(to);
    // A source that cannot be read costs no work folder.
    if (auto bad = SourceFile::problem(source)) return *bad;
    const Outcome outcome = write(
        to, replace, whenTaken,
        marking(source, fingerprint(options), [&](const QString& temporary) -> Outcome {
            if (!needsFFmpeg(options.format) && openableAudio(source))
                return transcodeAudio(source, options, temporary);
            if (ffmpeg)
                return FFmpeg::run(*ffmpeg, FFmpeg::arguments(source, temporary, options),
                                   lengthOf(source, nullptr));
            if (MediaKinds::ffmpegOnlyInputs().contains(MediaKinds::extension(source)) ||
                needsFFmpeg(options.format))
                return ConvertError::noFFmpeg();
            return ConvertError::unreadableMedia();
        }));
    return outcome.ok() ? outcome : Outcome(MediaErrors::forSound(outcome.error()));
}

}  // namespace plumo::MediaConverter
