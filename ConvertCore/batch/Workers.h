#pragma once

#include "base/ConvertError.h"
#include "base/Tools.h"
#include "batch/Batch.h"
#include "media/ConversionSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Conversions in worker processes. Decoders of photos, videos and sounds are large C libraries
// fed with files from anywhere; a worker that crashes or hangs on one file costs that file, never
// the program that asked for it.
//
// A worker is "plumo-worker worker", a program of its own on this core alone (PlumoWorker/),
// forked from its zygote (batch/Zygote.h) or started as a program: it reads one job a line on
// its standard input, converts it with the converters of this core into its own folder, and
// answers with progress lines and one answer line (see WorkerProtocol.h). The parent takes the
// finished file by its bare name (batch/WorkerResult.h) and puts it in place; the worker writes
// nothing but its folder, reads only its batch's sources, makes no socket and sees only the
// environment the converters read (batch/WorkerEnvironment.h).
namespace plumo::Workers {

struct Settings {
    // The defaults, with $PLUMO_WORKER_FILES in place of `filesPerWorker` and
    // $PLUMO_WORKER_THREADS in place of `threads` when set (for measurements), and no sandbox
    // when $PLUMO_SANDBOX is "off" (for a test's fake tool that writes where a real one never
    // does, or whoever debugs one).
    static Settings standard();

    // The program; none: found by `program()`.
    std::optional<QString> program;
    // A worker is replaced once it has converted this many files...
    int filesPerWorker = 200;
    // ...or when its resident memory after a file is above this many bytes.
    qint64 residentLimit = qint64(1) << 30;
    // A worker that neither writes a line nor uses the processor (itself or its cwebp or ffmpeg)
    // for this long is taken as hung.
    int silentSeconds = 120;
    // Between the polite end (SIGTERM) and the forced one (SIGKILL) of a worker being stopped.
    int graceMilliseconds = 300;
    // Whether a worker restricts itself with Landlock where the kernel offers it, and refuses
    // itself sockets (seccomp).
    bool sandbox = true;
    // The threads each worker's libvips uses; 0: libvips' own count, the processors.
    int threads = 0;
    // How much nicer than the thread that starts them the workers run (their tools too): the
    // window's conversions leave the processor to the window first. 0: as nice as it.
    int niceness = 0;
};

// libvips threads for each of `workers` conversions running at once on `processors`, so that
// together they about fill the processors and no more: each worker's libvips otherwise starts
// as many threads as there are processors, and the surplus only waits and switches.
int threadsPerWorker(int workers, int processors);

// The program that runs workers, or none when conversions stay in this process: the setting,
// else $PLUMO_WORKER ("off" keeps them here), else "plumo-worker" beside the running program,
// in the libexec folder of its prefix, where this build installs it, or in the build tree for a
// program of that tree.
std::optional<QString> program(const Settings& settings = {});

// Whether conversions run in workers at all: a program set by name, else none when
// $PLUMO_WORKER is "off", else the zygote (batch/Zygote.h) or `program()`.
bool available(const Settings& settings = {});

// The item's own messages when its worker crashed, stopped answering, or was ended from outside
// (the kernel's out-of-memory killer, a user) twice.
QString crashedText();
QString hungText();
QString endedFromOutsideText();

// How a job on a worker ended: its outcome, or stopped (nothing left anywhere), or no worker
// could be started at all (the outcome says why; the item can still be converted here).
struct Result {
    Outcome outcome;
    bool stopped = false;
    bool unavailable = false;
};

// The workers of one batch: each is started on first need, given the next job once it answered
// the last one, and replaced after its limits. Any thread may convert; each conversion has a
// worker of its own while it runs. The destructor ends the workers left and removes their
// folders.
class Pool {
public:
    // `readable`: the files the workers may read, once sandboxed (the batch's sources).
    // `program` may be empty when the zygote starts the workers.
    Pool(QString program, Settings settings, QStringList readable);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Converts one item on a worker and puts the file in place; blocks. Progress is told to this
    // thread's listener (base/Progress.h). When `stop` is requested meanwhile, the worker and its
    // children are ended, their folder removed, and the result says stopped. `taken` is called
    // once a worker has the job. A worker ended from outside (SIGKILL, SIGTERM), or lost with its
    // zygote, costs one more try on a fresh worker; a crash costs the item.
    Result convert(const PlannedItem& item, const ConversionSettings& settings,
                   const Tools::Paths& tools, Batch::StopFlag* stop,
                   const std::function<void()>& taken = {});

    // How many workers were started so far; the ids of those alive (for tests).
    int started() const;
    std::vector<int> processes() const;
    // The Landlock ABI the last answering worker used (0: none); whether it could make sockets.
    int sandbox() const;
    bool sockets() const;
    // How the last answering worker ran libvips.
    struct Libvips {
        int threads = 0;
        bool vectors = false;
    };
    Libvips libvips() const;

    struct Worker;

private:
    // One try on one worker; whether that worker was ended from outside instead of answering.
    struct Attempt {
        Result result;
        bool endedFromOutside = false;
    };
    Attempt once(const PlannedItem& item, const ConversionSettings& settings,
                 const Tools::Paths& tools, Batch::StopFlag* stop,
                 const std::function<void()>& taken);
    std::unique_ptr<Worker> take(QString* failure);
    void give(std::unique_ptr<Worker> worker);

    const QString program_;
    const Settings settings_;
    const QStringList readable_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Worker>> idle_;
    std::vector<int> busy_;
    int started_ = 0;
    int sandbox_ = 0;
    bool sockets_ = true;
    Libvips libvips_;
};

// `plumo-worker worker`: serves jobs from standard input until it closes, or until the program
// behind `parentProcess` (a pidfd; -1: its parent process) ends. Returns the exit status. Call
// it before any thread exists.
int serve(int parentProcess = -1);

}  // namespace plumo::Workers
