#include "image/LanczosReduce.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace plumo::LanczosReduce {

using vips::VImage;

namespace {

// libvips' fixed point: weights in 1/4096, each output position rounded to 1/64 of a pixel.
constexpr int kShift = 12;
constexpr int kOne = 1 << kShift;
constexpr int kPositions = 64;
// Taps per output pixel are padded to a multiple of this, so that each dot product has a length
// known when compiling.
constexpr int kTapBlock = 8;
constexpr int kMaxTapBlocks = 4;  // 2 * rint(3 * 4) + 1 taps, the widest below a reduction by 4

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

// The weights libvips 8.14's horizontal reduction uses, so that the pixels are its own: a mask
// of 2 * rint(3 * shrink) + 1 taps for each of 65 positions between two input columns, weights
// truncated to 1/4096, the output's centre found by adding the shrink up from the left.
Plan planFor(int inWidth, double scale) {
    Plan plan;
    const double shrink = 1 / scale;
    plan.outWidth = std::max(1, static_cast<int>(inWidth / shrink + 0.5));
    const int points = 2 * static_cast<int>(std::rint(3 * shrink)) + 1;
    // Output columns beyond the input's (or short of it) are shared out on both sides.
    const double extra = plan.outWidth * shrink - inWidth;
    const double offset = (1 + extra) / 2 - 1;
    plan.span = std::min(points, inWidth);
    plan.taps = (plan.span + kTapBlock - 1) / kTapBlock * kTapBlock;
    plan.start.resize(static_cast<size_t>(plan.outWidth));
    plan.weights.assign(static_cast<size_t>(plan.outWidth) * static_cast<size_t>(plan.taps), 0);

    std::vector<int> masks(static_cast<size_t>((kPositions + 1) * points));
    std::vector<double> mask(static_cast<size_t>(points));
    for (int position = 0; position <= kPositions; ++position) {
        const double half = static_cast<float>(position) / kPositions + points / 2.0 - 1;
        double sum = 0;
        for (int i = 0; i < points; ++i) {
            mask[static_cast<size_t>(i)] = lanczos3((i - half) / shrink);
            sum += mask[static_cast<size_t>(i)];
        }
        for (int i = 0; i < points; ++i) {
            masks[static_cast<size_t>(position * points + i)] =
                static_cast<int>(mask[static_cast<size_t>(i)] / sum * kOne);
        }
    }
    double centre = 0.5 * shrink - 0.5 - offset;
    for (int x = 0; x < plan.outWidth; ++x, centre += shrink) {
        const int whole = static_cast<int>(centre);
        const int position =
            ((static_cast<int>(centre * kPositions * 2) & (kPositions * 2 - 1)) + 1) >> 1;
        const int left = whole - points / 2;  // the input column under the mask's first tap
        const int first = std::clamp(left, 0, inWidth - plan.span);
        int16_t* fixed = &plan.weights[static_cast<size_t>(x) * static_cast<size_t>(plan.taps)];
        for (int i = 0; i < points; ++i) {
            // Outside the picture the edge column repeats: its weight goes to that column.
            const int at =
                std::clamp(std::clamp(left + i, 0, inWidth - 1) - first, 0, plan.span - 1);
            fixed[at] =
                static_cast<int16_t>(fixed[at] + masks[static_cast<size_t>(position * points + i)]);
        }
        plan.start[static_cast<size_t>(x)] = first;
    }
    return plan;
}

uint8_t toByte(int32_t sum) { return static_cast<uint8_t>(std::clamp(sum >> kShift, 0, 255)); }

// One row: `planes` holds the input columns from `first` on, one band after the other, each
// `stride` long and zero past its end.
template <int Blocks>
[[gnu::always_inline]] inline void reduceRowWith(const int16_t* planes, int stride, int bands,
                                                 const int* start, int first,
                                                 const int16_t* weights, int width, uint8_t* out) {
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
        case 3:
            reduceRowWith<3>(planes, stride, bands, start, first, weights, width, out);
            break;
        default:
            reduceRowWith<kMaxTapBlocks>(planes, stride, bands, start, first, weights, width, out);
            break;
    }
}

template <int Bands>
[[gnu::always_inline]] inline void toPlanesWith(const uint8_t* row, int width, int16_t* planes,
                                                int stride) {
    for (int b = 0; b < Bands; ++b) {
        int16_t* plane = planes + static_cast<ptrdiff_t>(b) * stride;
        for (int i = 0; i < width; ++i) plane[i] = row[i * Bands + b];
    }
}

// The bands of a row apart, as 16-bit values, for the dot products. -O2's cheapest cost model
// would leave this scalar.
[[gnu::target_clones("avx2", "default"), gnu::optimize("O3")]] void toPlanes(const uint8_t* row,
                                                                             int width, int bands,
                                                                             int16_t* planes,
                                                                             int stride) {
    switch (bands) {
        case 1:
            toPlanesWith<1>(row, width, planes, stride);
            break;
        case 3:
            toPlanesWith<3>(row, width, planes, stride);
            break;
        default:
            toPlanesWith<4>(row, width, planes, stride);
            break;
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
    // What lies past a row's end in its plane is only ever weighted by zero.
    const size_t size = static_cast<size_t>(bands) * static_cast<size_t>(stride);
    if (sequence->planes.size() < size) sequence->planes.resize(size);
    const int* start = plan.start.data() + r.left;
    const int16_t* weights = plan.weights.data() + static_cast<ptrdiff_t>(r.left) * plan.taps;
    for (int y = 0; y < r.height; ++y) {
        const auto* row =
            reinterpret_cast<const uint8_t*>(VIPS_REGION_ADDR(sequence->region, first, r.top + y));
        toPlanes(row, need.width, bands, sequence->planes.data(), stride);
        reduceRow(sequence->planes.data(), stride, bands, start, first, weights, plan.taps, r.width,
                  reinterpret_cast<uint8_t*>(VIPS_REGION_ADDR(out, r.left, r.top + y)));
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
