#pragma once

#include <QString>

#include <sys/types.h>

namespace plumo::Workers {

// Starts `program command` the way every worker program starts: in a process group of its own
// (Ctrl-C on the terminal is for the parent, which ends its workers itself, and a worker and its
// cwebp or ffmpeg can be ended together), signals at their defaults and unblocked, `in` as its
// standard input and `out` as its standard output (/dev/null when `out` is negative), no other
// descriptor of ours, and the workers' environment with TMPDIR set to `folder`.
// Returns posix_spawn's error, 0 when it started; `*pid` is then the child.
int spawnSealed(const QString& program, const char* command, int in, int out,
                const QString& folder, pid_t* pid);

}  // namespace plumo::Workers
