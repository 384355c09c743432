/*
 * Picks the batch's width from the plan, the processors and an explicit wish.
 */
#include "BatchWidth.h"

#include "media/MediaKind.h"

#include <algorithm>

namespace plumo::cli {

int batchWidth(const std::vector<PlannedItem>& plan, int processors, std::optional<int> jobs) {
    if (jobs) return std::max(1, *jobs);
    // Items without an output are passed over, so a video among them does not narrow the batch.
    const bool media = std::any_of(plan.begin(), plan.end(), [](const PlannedItem& item) {
        return item.output && MediaKinds::of(item.source) != MediaKind::image;
    });
    const int cores = std::max(1, processors);
    return media ? std::min(2, cores) : cores;
}

}  // namespace plumo::cli
