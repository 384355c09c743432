#include "media/GifPalette.h"

#include "media/FrameImages.h"

#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace plumo::MediaConverter {

namespace {

// Enough frames to see the clip's colours; the histogram, not the frame count, bounds the cost.
constexpr int kSamples = 24;
// libvips' GIF writer keeps one of the 256 indexes for transparency and adds a transparent entry
// to the palette it is given.
constexpr int kColours = 254;

struct AttrDeleter {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct HistogramDeleter {
    void operator()(liq_histogram* h) const { liq_histogram_destroy(h); }
};
struct ImageDeleter {
    void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct ResultDeleter {
    void operator()(liq_result* r) const { liq_result_destroy(r); }
};

}  // namespace

std::variant<std::vector<int>, ConvertError> gifPalette(const QString& source,
                                                        const GifPages& pages) {
    auto opened = av::VideoFrames::open(source);
    if (auto* e = std::get_if<ConvertError>(&opened)) return *e;
    av::VideoFrames& frames = *std::get<std::unique_ptr<av::VideoFrames>>(opened);
    // The colours only: frames that no other refers to are not decoded, nor the loop filter
    // that smooths block edges.
    frames.decoder()->skip_frame = AVDISCARD_NONREF;
    frames.decoder()->skip_loop_filter = AVDISCARD_ALL;
    frames.seek(pages.kept.start);

    const std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr) throw std::bad_alloc();
    liq_set_max_colors(attr.get(), kColours);
    // Its fastest: one palette for many frames is already better than one per frame, and the
    // slower settings cost more than the whole GIF.
    liq_set_speed(attr.get(), 10);
    const std::unique_ptr<liq_histogram, HistogramDeleter> histogram(
        liq_histogram_create(attr.get()));
    if (!histogram) throw std::bad_alloc();

    const size_t pixels = static_cast<size_t>(pages.width) * pages.height;
    std::vector<uint8_t> rgb(pixels * 3), rgba(pixels * 4), scratch;
    av::RgbScaler scaler;
    const int samples = std::clamp(pages.count, 1, kSamples);
    int taken = 0;
    bool ended = false;
    for (int s = 0; s < samples && !ended; ++s) {
        // Pages in the middle of equal stretches of the clip.
        const int page = static_cast<int>((2LL * s + 1) * pages.count / (2LL * samples));
        const double wanted = pages.kept.start + page / static_cast<double>(pages.fps);
        AVFrame* frame = nullptr;
        while (!frame) {
            auto next = frames.next();
            if (auto* e = std::get_if<ConvertError>(&next)) return *e;
            if (std::holds_alternative<std::monostate>(next)) {
                ended = true;
                break;
            }
            AVFrame* f = std::get<AVFrame*>(next);
            if (frames.time(f) >= wanted - 0.5 / 600.0) frame = f;
        }
        if (!frame) break;
        if (!uprightRgb(scaler, frame, pages.rotation, pages.width, pages.height, rgb.data(),
                        scratch))
            return ConvertError::encode();
        for (size_t i = 0; i < pixels; ++i) {
            std::memcpy(&rgba[i * 4], &rgb[i * 3], 3);
            rgba[i * 4 + 3] = 255;
        }
        const std::unique_ptr<liq_image, ImageDeleter> image(
            liq_image_create_rgba(attr.get(), rgba.data(), pages.width, pages.height, 0));
        if (!image || liq_histogram_add_image(histogram.get(), attr.get(), image.get()) != LIQ_OK)
            return ConvertError::encode();
        ++taken;
    }
    if (taken == 0) return std::vector<int>();

    liq_result* raw = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &raw) != LIQ_OK || !raw)
        return std::vector<int>();
    const std::unique_ptr<liq_result, ResultDeleter> result(raw);
    const liq_palette* palette = liq_get_palette(result.get());
    std::vector<int> colours(palette->count);
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        const uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
        std::memcpy(&colours[i], bytes, sizeof bytes);
    }
    return colours;
}

}  // namespace plumo::MediaConverter
