// Feeds arbitrary bytes to the probe that decides whether the in-process media path reads a
// file: libavformat's header reading and stream analysis, as the converters call them.
#include "FuzzFile.h"

#include "media/PlatformMedia.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = plumo::fuzz::writeInput(data, size, "mov");
    (void)plumo::MediaConverter::readable(path, true);
    (void)plumo::MediaConverter::readable(path, false);
    (void)plumo::MediaConverter::openableAudio(path);
    return 0;
}
