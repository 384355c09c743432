#include "media/PlatformMedia.h"

#include "media/FrameImages.h"

#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace plumo::MediaConverter {

Outcome gif(const QString& source, const VideoOptions& options, const QString& to) {
    auto opened = av::VideoFrames::open(source);
    if (auto* e = std::get_if<ConvertError>(&opened)) return *e;
    av::VideoFrames& frames = *std::get<std::unique_ptr<av::VideoFrames>>(opened);

    const TimeRange kept = range(options, frames.duration());
    const qint64 fps = std::clamp<qint64>(options.gifFps, 1, 30);
    const int count = gifFrameCount(kept, fps);

    const int rotation = av::rotation(frames.stream());
    const av::DisplaySize shown = av::displaySize(frames.stream(), rotation);
    const double scale = std::min(
        static_cast<double>(std::max<qint64>(options.gifWidth, 1)) / std::max(shown.width, 1.0),
        1.0);
    const int width = std::max(1, static_cast<int>(std::lround(shown.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(shown.height * scale)));
    const size_t frameBytes = static_cast<size_t>(width) * height * 3;

    // All frames go into one tall strip, the form libvips saves as an animation.
    std::unique_ptr<uint8_t[]> strip(new uint8_t[frameBytes * count]);
    std::vector<uint8_t> scratch;
    av::RgbScaler scaler;

    frames.seek(kept.start);
    const double early = 0.5 / 600.0;
    int taken = 0;
    bool ended = false;
    AVFrame* current = nullptr;
    for (int i = 0; i < count; ++i) {
        const double wanted =
            std::round((kept.start + i / static_cast<double>(fps)) * 600.0) / 600.0;
        bool fresh = false;
        while (!ended && (!current || frames.time(current) < wanted - early)) {
            auto next = frames.next();
            if (auto* e = std::get_if<ConvertError>(&next)) return *e;
            if (std::holds_alternative<std::monostate>(next)) {
                ended = true;
                break;
            }
            current = std::get<AVFrame*>(next);
            fresh = true;
        }
        uint8_t* slot = strip.get() + frameBytes * i;
        if (fresh) {
            if (!uprightRgb(scaler, current, rotation, width, height, slot, scratch))
                return ConvertError::encode();
        } else if (i > 0) {
            // The same picture is still on screen at this time.
            std::memcpy(slot, slot - frameBytes, frameBytes);
        } else {
            break;
        }
        ++taken;
    }
    if (taken == 0) return ConvertError::encode();

    startVips();
    try {
        vips::VImage image = vips::VImage::new_from_memory(strip.get(), frameBytes * taken, width,
                                                           height * taken, 3, VIPS_FORMAT_UCHAR);
        image.set("page-height", height);
        image.set("n-pages", taken);
        image.set("loop", 0);
        image.set("delay", std::vector<int>(static_cast<size_t>(taken),
                                            static_cast<int>(std::lround(1000.0 / fps))));
        // A palette of its own for each frame; effort 4 gives the same file as 7 at 2/3 the time.
        image.gifsave(to.toUtf8().constData(),
                      vips::VImage::option()->set("strip", true)->set("effort", 4));
    } catch (const vips::VError&) {
        vips_error_clear();
        return ConvertError::encode();
    }
    return Outcome::success();
}

}  // namespace plumo::MediaConverter
