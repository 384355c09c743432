#pragma once

#include <QString>

#include <sys/types.h>
#include <optional>

// A zygote: a `plumo-worker zygote` process, with the image libraries already started, that
// forks workers on request. A worker then costs a fork (about a millisecond) instead of a
// program start (loading libvips and its loaders again, some 50 ms), and the zygote starts
// libvips while the program reads its arguments and plans its batch. It is a program of its own,
// started with the workers' environment, so a worker holds nothing of the program that asked for
// it (its libraries, its descriptors, its session bus).
namespace plumo::Zygote {

// Starts the zygote from the worker program (Workers::program()). Any time, from any thread;
// false when there is no worker program, or $PLUMO_ZYGOTE is "off". Calling it again while one
// runs does nothing.
bool start();

// Whether there is a zygote to ask.
bool running();

// Ends the zygote once its workers have ended (so once the pools that hold them are gone), and
// waits for it; one that was never asked for a worker is killed at once. For the end of main();
// workers are started as programs afterwards.
void stop();

// The zygote's process id, -1 when none runs (for tests).
pid_t process();

struct Spawned {
    pid_t pid;
    int pidfd;   // the worker's process descriptor, -1 when the kernel has none
    int status;  // where the zygote writes the worker's wait status (an int) once it ended; the
                 // end of the file without it when the zygote went first
};

// A new worker reading jobs from and answering on `channel` (which stays the caller's to close),
// with `folder` as its TMPDIR. A zygote found gone is replaced once; none when that fails too.
std::optional<Spawned> spawn(int channel, const QString& folder);

// `plumo-worker zygote`: serves the requests of the program that started it on `line` until it
// closes or that program ends. Call it before any thread exists. Returns the exit status.
int serve(int line);

}  // namespace plumo::Zygote
