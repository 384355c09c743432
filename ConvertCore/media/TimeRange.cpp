/*
 * Turns the requested trim into a usable range and counts the GIF frames that fit in it.
 */
#include "media/PlatformMedia.h"

#include <algorithm>
#include <cmath>

namespace plumo::MediaConverter {

namespace {

// Times from seconds sit on a grid of 1/600 s.
double onGrid(double seconds) { return std::round(seconds * 600.0) / 600.0; }

}  // namespace

TimeRange range(const VideoOptions& options, double duration) {
    const double s = std::isfinite(duration) ? std::max(duration, 0.0) : 0.0;
    double start = options.trimStart.value_or(0.0);
    if (!(start >= 0)) start = 0;  // negative or not a number
    // Start is settled first because the end is then held between it and the duration: 5 to 3 in a
    // 10 s file becomes the empty range 5 to 5.
    start = std::min(start, s);
    double end = options.trimEnd.value_or(s);
    if (std::isnan(end)) end = s;
    end = std::min(std::max(end, start), s);
    return {onGrid(start), onGrid(end)};
}

int gifFrameCount(const TimeRange& range, qint64 fps) {
    const double rate = static_cast<double>(std::clamp<qint64>(fps, 1, 30));
    // The small addition keeps a product that falls just under a whole number from losing a frame.
    const double n = std::floor(range.length() * rate + 1e-9);
    return static_cast<int>(std::clamp(n, 1.0, 600.0));
}

}  // namespace plumo::MediaConverter
