#pragma once

#include "update/UpdateFeed.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace vey {

// Starts a program by itself (tests replace it). True when it started.
using Launcher = std::function<bool(const QString& program)>;

// Puts the verified file `part` in the place of `target` in one rename (both in one folder, so the
// old program is whole until the new one is), executable like the old one.
std::optional<UpdateError> replaceFile(const QString& part, const QString& target);

// Starts the new program detached; it waits for this process to end before it takes over.
bool launchDetached(const QString& program);

// In a program started by `launchDetached`: waits (a few seconds at most) for the process it
// replaces to end, so that the single-instance check does not find the old one still running.
void waitForPredecessor();

}  // namespace vey
