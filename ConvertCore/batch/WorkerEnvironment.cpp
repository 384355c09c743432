#include "batch/WorkerEnvironment.h"

#include <QFile>

#include <array>
#include <cstring>

extern char** environ;

namespace plumo::Workers {

namespace {

// Names passed whole.
constexpr std::array kNames{
    // the locale, the clock
    "LANG", "LANGUAGE", "TZ",
    // finding cwebp and ffmpeg, and the libraries of a build tree or a prefix
    "PATH", "LD_LIBRARY_PATH",
    // the loader's and the sanitizers' diagnostics, for whoever debugs a worker
    "LD_DEBUG", "LD_DEBUG_OUTPUT", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
    // the media engine a build or a test names
    "PLUMO_MEDIA_ENGINE",
    // GLib under libvips
    "G_DEBUG", "G_MESSAGES_DEBUG", "G_SLICE",
    // how OpenMP threads (libimagequant's) wait; passive unless given
    "OMP_WAIT_POLICY",
};

// Names passed by their beginning: the locale's parts, libvips' settings (concurrency, vectors,
// warnings...), FFmpeg's log colours, the worker's own measurement settings.
constexpr std::array kPrefixes{"LC_", "VIPS_", "AV_LOG_", "PLUMO_WORKER_"};

}  // namespace

bool passesToWorker(const QByteArray& name) {
    for (const char* exact : kNames)
        if (name == exact) return true;
    for (const char* prefix : kPrefixes)
        if (name.startsWith(prefix)) return true;
    return false;
}

std::vector<QByteArray> workerEnvironment(const QString& folder) {
    std::vector<QByteArray> list;
    bool waitPolicy = false;
    for (char** e = environ; e && *e; ++e) {
        const char* equals = std::strchr(*e, '=');
        if (!equals) continue;
        const QByteArray name(*e, equals - *e);
        if (name == "TMPDIR" || !passesToWorker(name)) continue;
        waitPolicy = waitPolicy || name == "OMP_WAIT_POLICY";
        list.emplace_back(*e);
    }
    // Idle OpenMP threads sleep instead of spinning on a processor that the other workers need.
    // libgomp reads this when it loads, so it must be in the environment the program starts with.
    if (!waitPolicy) list.emplace_back("OMP_WAIT_POLICY=passive");
    if (!folder.isEmpty()) list.push_back("TMPDIR=" + QFile::encodeName(folder));
    return list;
}

}  // namespace plumo::Workers
