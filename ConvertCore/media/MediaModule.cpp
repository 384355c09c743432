// The entry of libplumo-media.so (media/MediaEngine.h), and the progress listener of the program
// that loaded it: the module's own code reports through it.
#include "base/Progress.h"
#include "media/MediaEngine.h"
#include "media/PlatformMedia.h"

namespace {

const plumo::MediaEngine::Host* host = nullptr;

const plumo::MediaEngine::Functions kFunctions{
    plumo::MediaEngine::kVersion,           &plumo::MediaConverter::readable,
    &plumo::MediaConverter::poster,         &plumo::MediaConverter::gif,
    &plumo::MediaConverter::transcode,      &plumo::MediaConverter::openableAudio,
    &plumo::MediaConverter::transcodeAudio, &plumo::MediaConverter::streams,
};

}  // namespace

namespace plumo::Progress {

void report(double fraction) {
    if (host) host->report(fraction);
}

bool listened() { return host && host->listened(); }

Sink relay() { return host ? host->relay() : Sink(); }

}  // namespace plumo::Progress

extern "C" __attribute__((visibility("default"))) const plumo::MediaEngine::Functions*
plumo_media_engine(const plumo::MediaEngine::Host* caller) {
    if (!caller || caller->version != plumo::MediaEngine::kVersion) return nullptr;
    host = caller;
    return &kFunctions;
}
