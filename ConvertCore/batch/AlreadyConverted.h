#pragma once

#include "media/ConversionSettings.h"

#include <QString>

#include <optional>

namespace plumo::Batch {

// The output an earlier run already made of `source` into `folder` (none: beside the source)
// with these same settings, when there is one: a file named as the plan names it (the candidate,
// or a numbered form of it, so that a same-format re-encode's "clip 2.mp4" counts) whose mark
// names this very source, unchanged since, and the same settings' fingerprint. Re-running a
// command on the same files then costs nothing. Always none on a file system without user
// attributes, where nothing is marked.
std::optional<QString> alreadyConverted(const QString& source, const ConversionSettings& settings,
                                        const std::optional<QString>& folder);

}  // namespace plumo::Batch
