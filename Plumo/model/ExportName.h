#pragma once

#include <QString>

namespace plumo {

// The file name proposed when a preset is exported: its name with "/" and control characters
// replaced (a name is not a path), then ".veypreset".
QString exportFileName(const QString& presetName);

}  // namespace plumo
