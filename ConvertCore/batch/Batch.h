#pragma once

#include "base/ConvertError.h"
#include "base/FilePaths.h"
#include "base/Tools.h"
#include "base/WorkFolder.h"
#include "batch/ConversionLimit.h"
#include "batch/HistoryEntry.h"
#include "media/ConversionSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <utility>
#include <optional>
#include <vector>

namespace plumo {

namespace Workers {
struct Settings;
class Pool;
}

// The answer, for the whole batch, about output names that already exist.
enum class ConflictChoice { replace, keepBoth, skip };

// Where one source goes: no output means it is skipped; `replaces` lets the converter overwrite
// a file that was there when the plan was made; `whenTaken` is what becomes of an output name
// that someone else takes before the file is ready (keep both: the next free name; skip: a skip).
struct PlannedItem {
    QString source;
    std::optional<QString> output;
    bool replaces = false;
    WhenTaken whenTaken = WhenTaken::fail;

    // Two plans are equal when they put the same files at the same places; `whenTaken` only
    // follows from the batch's answer.
    bool operator==(const PlannedItem& other) const {
        return source == other.source && output == other.output && replaces == other.replaces;
    }
};

// Planning a batch and running it.
namespace Batch {

using ExistsTest = std::function<bool(const QString& path)>;

// The candidate output names that already exist, in source order.
QStringList conflicts(const QStringList& sources, const ConversionSettings& settings,
                      const std::optional<QString>& folder,
                      const ExistsTest& exists = FilePaths::exists);
QStringList conflicts(const QStringList& sources, OutputFormat format,
                      const std::optional<QString>& folder,
                      const ExistsTest& exists = FilePaths::exists);

// One item per source, in order. Never plans to replace a source, never gives one name twice.
std::vector<PlannedItem> plan(const QStringList& sources, const ConversionSettings& settings,
                              const std::optional<QString>& folder, ConflictChoice choice,
                              const ExistsTest& exists = FilePaths::exists);
std::vector<PlannedItem> plan(const QStringList& sources, OutputFormat format,
                              const std::optional<QString>& folder, ConflictChoice choice,
                              const ExistsTest& exists = FilePaths::exists);
// The same with a folder of its own for each source (none: beside it), `folders` in source order.
std::vector<PlannedItem> plan(const QStringList& sources, const ConversionSettings& settings,
                              const std::vector<std::optional<QString>>& folders,
                              ConflictChoice choice, const ExistsTest& exists = FilePaths::exists);

// Converts one planned item (which has an output) with the converter of its kind.
using ItemConverter = std::function<Outcome(
    const PlannedItem& item, const ConversionSettings& settings, const Tools::Paths& tools)>;
// The default converter: in a worker process whenever one can be started (batch/Workers.h), so
// that a crash or a hang costs this item only; in this process otherwise. Within `run`, it uses
// the batch's workers, reports progress and obeys the batch's stop flag, also when an injected
// converter calls it.
Outcome convertItem(const PlannedItem& item, const ConversionSettings& settings,
                    const Tools::Paths& tools);
// Converts one planned item in this process, with the converter of its kind.
Outcome convertHere(const PlannedItem& item, const ConversionSettings& settings,
                    const Tools::Paths& tools);

// Asked, from any thread, to stop a batch: conversions under way are cancelled (their work
// folders removed, nothing left at their destination) and no further item starts. Shared by the
// batch and whoever may stop it; a flag is used by one batch at a time.
class StopFlag {
public:
    void request();
    bool requested() const;

    // The runner's side: called once at the first request (at once when already requested).
    // Returns an id for `forget`.
    int onRequest(std::function<void()> cancel);
    void forget(int id);

private:
    mutable std::mutex mutex_;
    bool requested_ = false;
    int nextId_ = 0;
    std::vector<std::pair<int, std::function<void()>>> cancels_;
};

// What the runner reads from the world; tests replace each part.
struct Environment {
    std::function<int()> processorCount = activeProcessorCount;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    ItemConverter convert = convertItem;
    // Every conversion holds a place in it while it runs.
    ConversionLimit* limit = &ConversionLimit::shared();
    // Told on the caller's thread when an item's conversion is started.
    std::function<void(qsizetype index)> onStart;
    // Told on the caller's thread once the item is really under way: it holds its place in the
    // conversion limit and a worker has taken it (or, without workers, it converts here). At
    // most once per item, before its progress; an item may end without it (a skip, or a
    // converter that never says so).
    std::function<void(qsizetype index)> onTaken;
    // When set and requested, the batch stops; see `StopFlag`.
    StopFlag* stop = nullptr;
    // The fraction done of an item under way (0 to 1), on the caller's thread: it only grows, is
    // told at most ten times a second per item, and is 1 last when the item converted. Videos
    // and sounds report as they go, images at the end only.
    std::function<void(qsizetype index, double fraction)> onProgress;
    // An item that was not converted because the batch was stopped, on the caller's thread. Each
    // item gets exactly one `onEach` or one `onStopped`.
    std::function<void(qsizetype index)> onStopped;
    // When above 0, how many files the batch converts at once in place of `width`.
    int lanes = 0;
    // How `convertItem` runs its worker processes (limits, program); none: the defaults.
    const Workers::Settings* workers = nullptr;
    // Workers that outlive the batch, for callers that run many one-file batches (watched
    // folders); none: the batch starts its own.
    Workers::Pool* pool = nullptr;
};

// How many files a batch converts at once: 4, 2 when it holds a video, never more than the
// processors, 1 when that count is below 1.
int width(const std::vector<PlannedItem>& plan, int processors);

using OnEach = std::function<void(qsizetype index, const HistoryEntry& entry)>;

// Converts every item on worker threads, `width` at a time, and hands each result to `onEach`
// on the calling thread, one at a time, in the order they finish. The next item starts only
// once the previous result has been handed over. Blocks until the last `onEach` has returned;
// never throws.
void run(const std::vector<PlannedItem>& plan, const ConversionSettings& settings,
         const Tools::Paths& tools, const OnEach& onEach, const Environment& environment = {});
// A plan of images only: default video and sound settings, `ffmpeg` looked for in PATH.
void run(const std::vector<PlannedItem>& plan, const ImageOptions& options,
         const std::optional<QString>& cwebp, const OnEach& onEach,
         const Environment& environment = {});

// Said by a converter, on the thread of `run` that converts the item, once the item is really
// under way (`convertItem` says it itself); `onTaken` follows. Nothing outside a batch.
void reportTaken();

// Converts one item (or skips it) and says how it went. Never throws.
HistoryEntry convertOne(const PlannedItem& item, const ConversionSettings& settings,
                        const Tools::Paths& tools, const Environment& environment = {});

// The file's size in bytes; 0 when it cannot be read.
qint64 size(const QString& path);

}  // namespace Batch

}  // namespace plumo
