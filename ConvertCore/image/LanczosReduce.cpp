#include "image/LanczosReduce.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace plumo::LanczosReduce {

using vips::VImage;

namespace {

// Weights in 1/16384: 255 times the largest sum of their magnitudes stays far inside 32 bits.
constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;
// Taps per output pixel are padded to a multiple of this, so that each dot product has a length
// known when compiling.
constexpr int kTapBlock = 8;
constexpr int kMaxTapBlocks = 3;  // 2 * 3 * 4 taps, the widest below a reduction by 4

double lanczos3(double x) {
    if (x == 0) return 1;
    if (std::abs(x) >= 3) return 0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// For each output column: its first input column and its weights over `taps` columns from there
// (the last `taps - span` always zero).
struct Plan {
    int outWidth = 0;
    int span = 0;
    int taps = 0;
    std::vector<int> start;
    std::vector<int16_t> weights;
};

Plan planFor(int inWidth, double scale) {
    Plan plan;
    plan.outWidth = std::max(1, static_cast<int>(std::lround(inWidth * scale)));
    const double factor = 1 / scale;
    const double support = 3 * factor;
    // When the output's width is not exactly the input's times the scale, the sampling grid is
    // centred on the input.
    const double offset = (plan.outWidth * factor - inWidth) / 2;
    plan.span = std::min(static_cast<int>(std::floor(2 * support)) + 1, inWidth);
    plan.taps = (plan.span + kTapBlock - 1) / kTapBlock * kTapBlock;
    plan.start.resize(static_cast<size_t>(plan.outWidth));
    plan.weights.assign(static_cast<size_t>(plan.outWidth) * static_cast<size_t>(plan.taps), 0);

    std::vector<double> weights(static_cast<size_t>(plan.span));
    for (int x = 0; x < plan.outWidth; ++x) {
        const double centre = (x + 0.5) * factor - 0.5 - offset;
        const int low = static_cast<int>(std::floor(centre - support)) + 1;
        const int high = static_cast<int>(std::ceil(centre + support)) - 1;
        const int first = std::clamp(low, 0, inWidth - plan.span);
        std::fill(weights.begin(), weights.end(), 0.0);
        double sum = 0;
        for (int i = low; i <= high; ++i) {
            const double w = lanczos3((i - centre) / factor);
            // Outside the picture the edge column repeats: its weight goes to that column.
            const int at = std::clamp(std::clamp(i, 0, inWidth - 1) - first, 0, plan.span - 1);
            weights[static_cast<size_t>(at)] += w;
            sum += w;
        }
        int16_t* fixed = &plan.weights[static_cast<size_t>(x) * static_cast<size_t>(plan.taps)];
        int total = 0;
        int largest = 0;
        for (int k = 0; k < plan.span; ++k) {
            fixed[k] = static_cast<int16_t>(std::lround(weights[static_cast<size_t>(k)] / sum * kOne));
            total += fixed[k];
            if (fixed[k] > fixed[largest]) largest = k;
        }
        // Rounded weights still add up to one: flat areas keep their exact level.
        fixed[largest] = static_cast<int16_t>(fixed[largest] + kOne - total);
        plan.start[static_cast<size_t>(x)] = first;
    }
    return plan;
}

uint8_t toByte(int32_t sum) {
    return static_cast<uint8_t>(std::clamp(sum >> kShift, 0, 255));
}

// One row: `planes` holds the input columns from `first` on, one band after the other, each
// `stride` long and zero past its end.
template <int Blocks>
[[gnu::always_inline]] inline void reduceRowWith(const int16_t* planes, int stride, int bands,
                                                 const int* start, int first,
                                                 const int16_t* weights, int width,
                                                 uint8_t* out) {
    constexpr int taps = Blocks * kTapBlock;
    for (int x = 0; x < width; ++x) {
        const int16_t* w = weights + static_cast<ptrdiff_t>(x) * taps;
        const int16_t* p = planes + (start[x] - first);
        for (int b = 0; b < bands; ++b, p += stride) {
            int32_t sum = kOne / 2;
            for (int k = 0; k < taps; ++k) sum += int32_t{w[k]} * int32_t{p[k]};
            out[x * bands + b] = toByte(sum);
        }
    }
}

// Built twice, the processor choosing at load time: the dot products in AVX2 where it has it.
[[gnu::target_clones("avx2", "default")]] void reduceRow(const int16_t* planes, int stride,
                                                         int bands, const int* start, int first,
                                                         const int16_t* weights, int taps,
                                                         int width, uint8_t* out) {
    switch (taps / kTapBlock) {
        case 1:
            reduceRowWith<1>(planes, stride, bands, start, first, weights, width, out);
            break;
        case 2:
            reduceRowWith<2>(planes, stride, bands, start, first, weights, width, out);
            break;
        default:
            reduceRowWith<kMaxTapBlocks>(planes, stride, bands, start, first, weights, width,
                                         out);
            break;
    }
}

void toPlanes(const uint8_t* row, int width, int bands, int16_t* planes, int stride) {
    for (int b = 0; b < bands; ++b) {
        int16_t* plane = planes + static_cast<ptrdiff_t>(b) * stride;
        for (int i = 0; i < width; ++i) plane[i] = row[i * bands + b];
    }
}

struct Step {
    VImage in;
    Plan plan;
};

struct Sequence {
    VipsRegion* region;
    std::vector<int16_t> planes;
};

void* startSequence(VipsImage*, void* in, void*) {
    VipsRegion* region = vips_region_new(static_cast<VipsImage*>(in));
    return region ? new Sequence{region, {}} : nullptr;
}

int stopSequence(void* seq, void*, void*) {
    auto* sequence = static_cast<Sequence*>(seq);
    g_object_unref(sequence->region);
    delete sequence;
    return 0;
}

int generate(VipsRegion* out, void* seq, void*, void* b, gboolean*) {
    auto* sequence = static_cast<Sequence*>(seq);
    const Plan& plan = static_cast<const Step*>(b)->plan;
    const VipsRect& r = out->valid;
    const int first = plan.start[static_cast<size_t>(r.left)];
    const int end = plan.start[static_cast<size_t>(r.left + r.width - 1)] + plan.span;
    VipsRect need{first, r.top, end - first, r.height};
    if (vips_region_prepare(sequence->region, &need)) return -1;

    const int bands = out->im->Bands;
    const int stride = need.width + plan.taps;
    sequence->planes.assign(static_cast<size_t>(bands) * static_cast<size_t>(stride), 0);
    const int* start = plan.start.data() + r.left;
    const int16_t* weights =
        plan.weights.data() + static_cast<ptrdiff_t>(r.left) * plan.taps;
    for (int y = 0; y < r.height; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(
            VIPS_REGION_ADDR(sequence->region, first, r.top + y));
        toPlanes(row, need.width, bands, sequence->planes.data(), stride);
        reduceRow(sequence->planes.data(), stride, bands, start, first, weights, plan.taps,
                  r.width, reinterpret_cast<uint8_t*>(VIPS_REGION_ADDR(out, r.left, r.top + y)));
    }
    return 0;
}

void release(VipsImage*, void* step) { delete static_cast<Step*>(step); }

VImage reduceHorizontally(const VImage& image, double scale) {
    auto* step = new Step{image, planFor(image.width(), scale)};
    VipsImage* out = vips_image_new();
    // The step lives as long as its output: libvips may read the output after `image` is gone.
    g_signal_connect(out, "close", G_CALLBACK(release), step);
    VipsImage* in = step->in.get_image();
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, in, nullptr) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    out->Xsize = step->plan.outWidth;
    if (vips_image_generate(out, startSequence, generate, stopSequence, in, step) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    return VImage(out);
}

}  // namespace

bool takes(const VImage& image, double hscale, double vscale, int vipsMajor, int vipsMinor) {
    if (vipsMajor > 8 || (vipsMajor == 8 && vipsMinor >= 15)) return false;
    if (image.format() != VIPS_FORMAT_UCHAR || image.coding() != VIPS_CODING_NONE) return false;
    const int bands = image.bands();
    if (bands != 1 && bands != 3 && bands != 4) return false;
    const auto reduces = [](double scale) { return scale > 0.25 && scale <= 1; };
    return reduces(hscale) && reduces(vscale);
}

VImage reduce(const VImage& image, double hscale, double vscale) {
    VImage out = image;
    if (vscale < 1)
        out = out.reducev(1 / vscale, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
    if (hscale < 1) out = reduceHorizontally(out, hscale);
    return out;
}

}  // namespace plumo::LanczosReduce
