/*
 * Saves one video frame as a JPEG. The poster picks an instant and a size, seeks, decodes until a
 * frame reaches that instant, has it scaled and turned upright as packed RGB, and hands the pixels
 * to libvips. Libvips is started on the first save, once per process, so a failed decode does not
 * load it.
 */
#include "media/PlatformMedia.h"

#include "base/CoreText.h"

#include "image/ImageLibraries.h"
#include "media/FrameImages.h"

#include <vips/vips8>

#include <vips/vector.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace plumo::MediaConverter {

void startVips() {
    // Posters may run on several threads; the others wait here until the first has finished the
    // set-up.
    static std::once_flag once;
    std::call_once(once, [] {
        // A program that started libvips set it up for the way it converts (a worker turns the
        // vector code on); this module's copy of the core must not undo that.
        if (vips_get_argv0()) return;
        (void)VIPS_INIT("plumo");
        if (!ImageLibraries::vectorsSafe(vips_version(0), vips_version(1), false))
            vips_vector_set_enabled(FALSE);
    });
}

bool uprightRgb(av::RgbScaler& scaler, const AVFrame* frame, int rotation, int width, int height,
                uint8_t* dst, std::vector<uint8_t>& scratch) {
    if (rotation == 0) return scaler.convert(frame, width, height, dst, width * 3);
    const bool quarter = rotation == 90 || rotation == 270;
    // The picture is scaled before it is turned, so a quarter turn swaps the sides: for a
    // 1080x1920 result the scratch picture is 1920x1080.
    const int sw = quarter ? height : width;
    const int sh = quarter ? width : height;
    scratch.resize(static_cast<size_t>(sw) * sh * 3);
    if (!scaler.convert(frame, sw, sh, scratch.data(), sw * 3)) return false;
    av::rotateRgb(scratch.data(), sw, sh, rotation, dst);
    return true;
}

Outcome poster(const QString& source, const VideoOptions& options, const QString& to) {
    auto opened = av::VideoFrames::open(source);
    if (auto* e = std::get_if<ConvertError>(&opened)) return *e;
    // Borrowed from `opened`, which must stay alive as long as the frames are read.
    av::VideoFrames& frames = *std::get<std::unique_ptr<av::VideoFrames>>(opened);

    // Without a chosen start, the middle of the video but at most 1 s in: 0.4 s for a clip of 0.8
    // s, 1 s for one of 10 s.
    double t = options.trimStart ? *options.trimStart : std::min(frames.duration() / 2.0, 1.0);
    // Written as a negation so that NaN also becomes 0.
    if (!(t >= 0)) t = 0;
    t = std::round(t * 600.0) / 600.0;

    const int rotation = av::rotation(frames.stream());
    const av::DisplaySize shown = av::displaySize(frames.stream(), rotation);
    // Stays at most 1, so a small picture is not enlarged: 1920x1080 limited to 720 gives
    // 1280x720.
    double scale = 1;
    if (options.maxHeight)
        scale = std::min(static_cast<double>(std::max<qint64>(*options.maxHeight, 1)) /
                             std::max(shown.height, 1.0),
                         1.0);
    const int width = std::max(1, static_cast<int>(std::lround(shown.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(shown.height * scale)));

    frames.seek(t);
    // The frame at t or just after it, never one before.
    const double early = 0.5 / 600.0;
    for (;;) {
        auto next = frames.next();
        if (auto* e = std::get_if<ConvertError>(&next)) return *e;
        if (std::holds_alternative<std::monostate>(next))
            return ConvertError::media(CoreText::tr("la vidéo n’a pas d’image à cet instant"));
        AVFrame* frame = std::get<AVFrame*>(next);
        // Rounding can put t slightly after the wanted frame: 1.001 s becomes 601/600, about
        // 0.0007 s later, which the tolerance of 0.0008 s still accepts.
        if (frames.time(frame) < t - early) continue;

        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
        std::vector<uint8_t> scratch;
        av::RgbScaler scaler;
        if (!uprightRgb(scaler, frame, rotation, width, height, pixels.data(), scratch))
            return ConvertError::encode();
        startVips();
        try {
            // The image refers to `pixels` without copying them, so the buffer has to outlive the
            // save.
            vips::VImage image = vips::VImage::new_from_memory(pixels.data(), pixels.size(), width,
                                                               height, 3, VIPS_FORMAT_UCHAR);
            image.jpegsave(to.toUtf8().constData(),
                           vips::VImage::option()->set("Q", 85)->set("strip", true));
        } catch (const vips::VError&) {
            // The error text of libvips gathers in a buffer shared by the process and would
            // otherwise show up in a later message.
            vips_error_clear();
            return ConvertError::encode();
        }
        return Outcome::success();
    }
}

}  // namespace plumo::MediaConverter
