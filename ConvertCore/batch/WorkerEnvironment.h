#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The environment a worker (and its zygote, its cwebp and ffmpeg) runs with: only what the
// converters read, never the ways out of the sandbox the parent's environment names (the session
// bus, the display, the runtime folder, the user's settings).
namespace plumo::Workers {

// Whether a variable of the parent's environment, by its name, passes to a worker.
bool passesToWorker(const QByteArray& name);

// The parent's environment, filtered, with TMPDIR set to `folder` (left out when empty).
std::vector<QByteArray> workerEnvironment(const QString& folder);

}  // namespace plumo::Workers
