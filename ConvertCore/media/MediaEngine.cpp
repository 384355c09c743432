/*
 * Loads the media module the first time a video or sound needs it, then forwards each call to the
 * table of functions the module hands back. get() takes the path from location(), resolves the
 * entry, passes it kHost and keeps the table if the versions agree; the wrappers at the end all go
 * through get(). Without a table, the yes/no questions answer false, the conversions return
 * missing() and streams() gives a default Streams.
 */
#include "media/MediaEngine.h"

#include "base/CoreText.h"

#include "media/PlatformMedia.h"

#include "base/ModuleFile.h"

#include <mutex>

namespace plumo::MediaEngine {

namespace {

// Static storage, because the module keeps this pointer, not a copy, and calls through it for
// every progress report.
const Host kHost{kVersion, &Progress::report, &Progress::listened, &Progress::relay};

}  // namespace

// The search runs once per process: a change of PLUMO_MEDIA_ENGINE after the first call has no
// effect.
QString location() {
    static const QString found = [] {
        QStringList given;
        if (qEnvironmentVariableIsSet("PLUMO_MEDIA_ENGINE"))
            given << qEnvironmentVariable("PLUMO_MEDIA_ENGINE");
        QStringList fixed;
#ifdef PLUMO_MEDIA_INSTALLED
        fixed << QStringLiteral(PLUMO_MEDIA_INSTALLED);
#endif
#ifdef PLUMO_MEDIA_BUILT
        fixed << QStringLiteral(PLUMO_MEDIA_BUILT);
#endif
        return ModuleFile::find(QStringLiteral("libplumo-media.so"), given, fixed);
    }();
    return found;
}

const Functions* get() {
    static const Functions* functions = nullptr;
    static std::once_flag once;
    // Threads that arrive together wait here for a single load. A load that finds nothing is not
    // tried again, so the null lasts as long as the process.
    std::call_once(once, [] {
        const auto entry = reinterpret_cast<Entry>(ModuleFile::entry(location(), kEntryName));
        const Functions* offered = entry ? entry(&kHost) : nullptr;
        // `version` comes first in the struct, so it is read before anything that depends on the
        // layout of the rest. The module checks the host's version in the same way.
        if (offered && offered->version == kVersion) functions = offered;
    });
    return functions;
}

ConvertError missing() {
    return ConvertError::media(
        CoreText::tr("le module vidéo et son de Plumo (libplumo-media.so) est introuvable"));
}

}  // namespace plumo::MediaEngine

namespace plumo::MediaConverter {

// False also stands for a missing engine, which turns MediaConverter::video away from the
// in-process path and towards the `ffmpeg` program.
bool readable(const QString& path, bool video) {
    const MediaEngine::Functions* engine = MediaEngine::get();
    return engine && engine->readable(path, video);
}

Outcome poster(const QString& source, const VideoOptions& options, const QString& to) {
    const MediaEngine::Functions* engine = MediaEngine::get();
    return engine ? engine->poster(source, options, to) : Outcome(MediaEngine::missing());
}

Outcome gif(const QString& source, const VideoOptions& options, const QString& to) {
    const MediaEngine::Functions* engine = MediaEngine::get();
    return engine ? engine->gif(source, options, to) : Outcome(MediaEngine::missing());
}

Outcome transcode(const QString& source, const VideoOptions& options, const QString& to) {
    const MediaEngine::Functions* engine = MediaEngine::get();
    return engine ? engine->transcode(source, options, to) : Outcome(MediaEngine::missing());
}

bool openableAudio(const QString& path) {
    const MediaEngine::Functions* engine = MediaEngine::get();
    return engine && engine->openableAudio(path);
}

Outcome transcodeAudio(const QString& source, const AudioOptions& options, const QString& to) {
    const MediaEngine::Functions* engine = MediaEngine::get();
    return engine ? engine->transcodeAudio(source, options, to) : Outcome(MediaEngine::missing());
}

Streams streams(const QString& source) {
    const MediaEngine::Functions* engine = MediaEngine::get();
    return engine ? engine->streams(source) : Streams();
}

}  // namespace plumo::MediaConverter
