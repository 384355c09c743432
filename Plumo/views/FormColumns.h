#pragma once

#include <vector>

class QFormLayout;

namespace plumo {

// Gives the label columns of forms stacked in one panel the same width, so that their fields
// start on one line.
void alignLabelColumns(const std::vector<QFormLayout*>& forms);

}  // namespace plumo
