#pragma once

#include "batch/Batch.h"

#include <optional>
#include <vector>

namespace plumo::cli {

// How many conversions the command line runs at once: `jobs` when given; else one per processor
// for photos, the window's 2 when the batch holds a video or a sound (each already spreads over
// several cores), never more than the processors, at least 1.
int batchWidth(const std::vector<PlannedItem>& plan, int processors, std::optional<int> jobs);

}  // namespace plumo::cli
