#pragma once

#include "base/ConvertError.h"
#include "base/Progress.h"
#include "media/MediaOptions.h"
#include "media/PlatformMedia.h"

#include <QString>

// The part of the core that runs FFmpeg's libraries lives in a module of its own,
// libplumo-media.so, loaded on the first video or sound: a program that converts photos only
// never loads FFmpeg (its libraries take longer to load than a small photo takes to convert).
// The functions of media/PlatformMedia.h call into it. Internal to the core.
namespace plumo::MediaEngine {

constexpr int kVersion = 2;

// What the module asks of the program that loaded it: its progress listener.
struct Host {
    int version;
    void (*report)(double fraction);
    bool (*listened)();
    Progress::Sink (*relay)();
};

// What the module offers: the functions of media/PlatformMedia.h that need FFmpeg.
using MediaConverter::Streams;
struct Functions {
    int version;
    bool (*readable)(const QString& path, bool video);
    Outcome (*poster)(const QString& source, const VideoOptions& options, const QString& to);
    Outcome (*gif)(const QString& source, const VideoOptions& options, const QString& to);
    Outcome (*transcode)(const QString& source, const VideoOptions& options, const QString& to);
    bool (*openableAudio)(const QString& path);
    Outcome (*transcodeAudio)(const QString& source, const AudioOptions& options,
                              const QString& to);
    Streams (*streams)(const QString& source);
};

// The module's one exported function.
using Entry = const Functions* (*)(const Host* host);
constexpr const char* kEntryName = "plumo_media_engine";

// The engine, loaded on the first call; none when the module cannot be found or loaded.
const Functions* get();

// The module's file: $PLUMO_MEDIA_ENGINE, else lib/plumo/ beside the program's folder, else the
// program's folder, else the build tree's. Empty when none is there.
QString location();

// Why the engine is missing, for the user.
ConvertError missing();

}  // namespace plumo::MediaEngine
