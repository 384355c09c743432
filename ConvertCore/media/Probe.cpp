#include "media/PlatformMedia.h"

#include "media/AvSupport.h"
#include "media/MediaKind.h"

// What the media engine tells of a file before converting it (libplumo-media.so).
namespace plumo::MediaConverter {

bool readable(const QString& path, bool video) {
    if (MediaKinds::ffmpegOnlyInputs().contains(MediaKinds::extension(path))) return false;
    av::Input input;
    // The header is enough to answer; the conversion reads the file in full afterwards.
    bool analysed = false;
    if (av::open(path, input, false, &analysed) < 0) return false;
    if (!video || av::videoStream(input.get()) >= 0) return true;
    // A header that left a stream undescribed: look at the frames before saying no, unless
    // `open` already did (a second analysis of one context crashes libavformat 5.1).
    if (analysed) return false;
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return false;
    return av::videoStream(input.get()) >= 0;
}

Streams streams(const QString& source) {
    Streams found;
    av::Input input;
    if (av::open(source, input) < 0) return found;
    found.opened = true;
    found.video = av::videoStream(input.get()) >= 0;
    found.audio = av::audioStream(input.get()) >= 0;
    found.duration = av::duration(input.get());
    return found;
}

}  // namespace plumo::MediaConverter
