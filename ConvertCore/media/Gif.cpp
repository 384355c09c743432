#include "media/PlatformMedia.h"

#include "base/Progress.h"
#include "media/FrameImages.h"
#include "media/GifPalette.h"

#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace plumo::MediaConverter {

namespace {

// The animation as libvips sees it, a tall strip of pages, made one page at a time while the
// GIF writer asks for it: memory stays that of one frame whatever the number of frames.
struct Pages : GifPages {
    av::VideoFrames* frames = nullptr;

    std::mutex lock;
    int page = -1;  // the page held in `pixels`
    std::vector<uint8_t> pixels, scratch;
    av::RgbScaler scaler;
    AVFrame* current = nullptr;
    Progress::Sink progress;
    bool ended = false;
    std::optional<ConvertError> failure;

    // Brings `pixels` to page p: the first frame not before its time, or the one still shown.
    bool reach(int p) {
        const double early = 0.5 / 600.0;
        while (page < p) {
            const int i = page + 1;
            const double wanted =
                std::round((kept.start + i / static_cast<double>(fps)) * 600.0) / 600.0;
            bool fresh = false;
            while (!ended && (!current || frames->time(current) < wanted - early)) {
                auto next = frames->next();
                if (auto* e = std::get_if<ConvertError>(&next)) {
                    failure = *e;
                    return false;
                }
                if (std::holds_alternative<std::monostate>(next)) {
                    ended = true;
                    break;
                }
                current = std::get<AVFrame*>(next);
                fresh = true;
            }
            if (fresh) {
                if (!uprightRgb(scaler, current, rotation, width, height, pixels.data(), scratch)) {
                    failure = ConvertError::encode();
                    return false;
                }
            } else if (i == 0) {
                failure = ConvertError::encode();  // no frame at all
                return false;
            }
            page = i;
            // On libvips' threads, while the converting one waits in gifsave.
            if (progress && count > 0) progress(static_cast<double>(page) / count);
        }
        return true;
    }
};

int generate(VipsRegion* out, void*, void* a, void*, gboolean*) {
    auto* pages = static_cast<Pages*>(a);
    const std::lock_guard guard(pages->lock);
    const VipsRect& r = out->valid;
    for (int y = r.top; y < r.top + r.height; ++y) {
        const int p = y / pages->height;
        // Requests come in order (vips_sequential); an earlier page is gone.
        if (p < pages->page || !pages->reach(p)) {
            vips_error("plumo", "%s", "frame");
            return -1;
        }
        const size_t row = static_cast<size_t>(y % pages->height) * pages->width + r.left;
        std::memcpy(VIPS_REGION_ADDR(out, r.left, y), pages->pixels.data() + row * 3,
                    static_cast<size_t>(r.width) * 3);
    }
    return 0;
}

}  // namespace

Outcome gif(const QString& source, const VideoOptions& options, const QString& to) {
    auto opened = av::VideoFrames::open(source);
    if (auto* e = std::get_if<ConvertError>(&opened)) return *e;
    av::VideoFrames& frames = *std::get<std::unique_ptr<av::VideoFrames>>(opened);

    Pages pages;
    pages.frames = &frames;
    pages.kept = range(options, frames.duration());
    pages.fps = std::clamp<qint64>(options.gifFps, 1, 30);
    const int count = gifFrameCount(pages.kept, pages.fps);
    pages.count = count;
    pages.progress = Progress::relay();

    pages.rotation = av::rotation(frames.stream());
    const av::DisplaySize shown = av::displaySize(frames.stream(), pages.rotation);
    const double scale = std::min(
        static_cast<double>(std::max<qint64>(options.gifWidth, 1)) / std::max(shown.width, 1.0),
        1.0);
    pages.width = std::max(1, static_cast<int>(std::lround(shown.width * scale)));
    pages.height = std::max(1, static_cast<int>(std::lround(shown.height * scale)));
    pages.pixels.resize(static_cast<size_t>(pages.width) * pages.height * 3);

    auto palette = gifPalette(source, pages);
    if (auto* e = std::get_if<ConvertError>(&palette)) return *e;
    const std::vector<int>& colours = std::get<std::vector<int>>(palette);
    frames.seek(pages.kept.start);

    startVips();
    VipsImage* raw = vips_image_new();
    vips_image_init_fields(raw, pages.width, pages.height * count, 3, VIPS_FORMAT_UCHAR,
                           VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB, 1.0, 1.0);
    if (vips_image_pipelinev(raw, VIPS_DEMAND_STYLE_THINSTRIP, nullptr) != 0 ||
        vips_image_generate(raw, nullptr, generate, nullptr, &pages, nullptr) != 0) {
        g_object_unref(raw);
        vips_error_clear();
        return ConvertError::encode();
    }
    try {
        vips::VImage image = vips::VImage(raw).sequential();
        image.set("page-height", pages.height);
        image.set("n-pages", count);
        image.set("loop", 0);
        image.set("delay", gifDelays(count, pages.fps));
        // Every frame mapped to the clip's one palette; without one (no frame could be sampled)
        // libvips finds its own. With the palette given, effort only decides the dithering:
        // from 4 up libimagequant weighs it by an edge map of each frame, at twice the time.
        if (!colours.empty()) image.set("gif-palette", colours);
        image.gifsave(to.toUtf8().constData(), vips::VImage::option()
                                                   ->set("strip", true)
                                                   ->set("effort", colours.empty() ? 4 : 3)
                                                   ->set("reuse", !colours.empty()));
    } catch (const vips::VError&) {
        vips_error_clear();
        return pages.failure.value_or(ConvertError::encode());
    }
    return Outcome::success();
}

}  // namespace plumo::MediaConverter
