#pragma once

#include <QString>

#include <sys/types.h>
#include <optional>

// A zygote: a copy of the program forked before it starts any thread, with the image libraries
// already started, that forks workers on request. A worker then costs a fork (about a
// millisecond) instead of a program start (loading libvips and its loaders again, some 50 ms),
// and the zygote starts libvips while the program reads its arguments and plans its batch.
namespace plumo::Zygote {

// Forks the zygote. Only before any thread exists (first thing in main()): false otherwise, and
// workers are then started from their program. Calling it again does nothing.
bool start();

// Whether there is a zygote to ask.
bool running();

struct Spawned {
    pid_t pid;
    int pidfd;  // the worker's process descriptor, -1 when the kernel has none
};

// A new worker reading jobs from and answering on `channel` (which stays the caller's to close),
// with `folder` as its TMPDIR; none when the zygote could not (it is then given up).
std::optional<Spawned> spawn(int channel, const QString& folder);

}  // namespace plumo::Zygote
