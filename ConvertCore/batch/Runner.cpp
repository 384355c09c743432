/*
 * Converts a planned batch on several threads and calls the caller back from the calling thread
 * alone. Each item's thread goes through convertOne, which takes a permit, calls the converter and
 * turns the outcome into a history entry; progress and results return through one mailbox that run
 * empties in order. The thread-local current ties convertItem and reportTaken to the batch their
 * thread belongs to. Conversions go to worker processes when these are available and otherwise
 * stay in this process. A StopFlag holds back new items and calls the cancel functions registered
 * with it.
 */
#include "batch/Batch.h"

#include "base/CoreText.h"

#include "base/Progress.h"
#include "batch/Workers.h"
#include "image/Converter.h"
#include "media/MediaConverter.h"
#include "media/MediaKind.h"

#include <QSet>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>

namespace plumo::Batch {

qint64 size(const QString& path) { return FilePaths::size(path); }

// The cancel functions are swapped out under the lock and called after its release, so one of them
// may call back into this flag without a deadlock. A second request finds requested_ set and
// returns, so no function is called twice.
void StopFlag::request() {
    std::vector<std::pair<int, std::function<void()>>> cancels;
    {
        std::lock_guard lock(mutex_);
        if (requested_) return;
        requested_ = true;
        cancels.swap(cancels_);
    }
    for (auto& [id, cancel] : cancels) cancel();
}

bool StopFlag::requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

int StopFlag::onRequest(std::function<void()> cancel) {
    std::unique_lock lock(mutex_);
    const int id = nextId_++;
    // When the request came first, the function is called at once on this thread instead of being
    // stored, so a late registration still gets its cancel. The id returned then matches no entry,
    // and forgetting it changes nothing.
    if (requested_) {
        lock.unlock();
        cancel();
        return id;
    }
    cancels_.emplace_back(id, std::move(cancel));
    return id;
}

void StopFlag::forget(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(cancels_, [id](const auto& entry) { return entry.first == id; });
}

Outcome convertHere(const PlannedItem& item, const ConversionSettings& settings,
                    const Tools::Paths& tools) {
    if (!item.output) return ConvertError::encode();
    // A source of unknown kind goes to the image converter.
    switch (MediaKinds::of(item.source).value_or(MediaKind::image)) {
        case MediaKind::video:
            return MediaConverter::video(item.source, settings.video, *item.output, item.replaces,
                                         tools.ffmpeg, item.whenTaken);
        case MediaKind::audio:
            return MediaConverter::audio(item.source, settings.audio, *item.output, item.replaces,
                                         tools.ffmpeg, item.whenTaken);
        case MediaKind::image:
            break;
    }
    return Converter::convert(item.source, settings.image, *item.output, item.replaces, tools.cwebp,
                              item.whenTaken);
}

namespace {

// What the items of one `run` share: their workers, started on first need.
class Shared {
public:
    Shared(const std::vector<PlannedItem>& plan, const Environment& environment, int threads)
        : environment_(environment),
          settings_(withThreads(
              environment.workers ? *environment.workers : Workers::Settings::standard(),
              threads)) {
        // Skipped items have no output and are never read, so their sources stay off the list
        // given to the workers.
        for (const PlannedItem& item : plan)
            if (item.output) readable_ << item.source;
        sources_ = QSet<QString>(readable_.begin(), readable_.end());
    }

    StopFlag* stop() const { return environment_.stop; }
    const Workers::Settings& settings() const { return settings_; }

    // Whether the batch's workers may read this file (an injected converter may ask for another).
    bool covers(const QString& source) const { return sources_.contains(source); }

    // The pool, or none when conversions stay in this process.
    Workers::Pool* pool() {
        // An injected pool wins. Otherwise the first caller makes the one attempt under the lock,
        // and tried_ remembers it even when no worker is available, so later items go straight to
        // the answer.
        if (environment_.pool) return environment_.pool;
        std::lock_guard lock(mutex_);
        if (!tried_) {
            tried_ = true;
            if (Workers::available(settings_))
                pool_ = std::make_unique<Workers::Pool>(
                    Workers::program(settings_).value_or(QString()), settings_, readable_);
        }
        return pool_.get();
    }

private:
    static Workers::Settings withThreads(Workers::Settings settings, int threads) {
        // A positive thread count in the settings is kept; zero or less takes the share worked out
        // for this batch.
        if (settings.threads <= 0) settings.threads = threads;
        return settings;
    }

    const Environment& environment_;
    const Workers::Settings settings_;
    QStringList readable_;
    QSet<QString> sources_;
    std::mutex mutex_;
    bool tried_ = false;
    std::unique_ptr<Workers::Pool> pool_;
};

// The item a thread of `run` converts.
struct Current {
    Shared* shared = nullptr;
    bool stopped = false;
    // Tells the batch's caller that the item is under way; once.
    std::function<void()> taken;
};

// Set for the length of one item on the thread that converts it and null elsewhere, which is how
// convertItem recognizes a call made outside a batch.
thread_local Current* current = nullptr;

Outcome stoppedOutcome() {
    return ConvertError::system(CoreText::tr("La conversion a été arrêtée."));
}

}  // namespace

// The callback is moved out and cleared before it is called, so the batch hears of an item once
// however many times this runs. Outside a batch it does nothing.
void reportTaken() {
    Current* here = current;
    if (!here || !here->taken) return;
    const std::function<void()> taken = std::move(here->taken);
    here->taken = nullptr;
    taken();
}

// Tries the batch's pool, or a pool for this one item, and falls back to convertHere when there is
// no result or the result says unavailable. A stop is also noted in current, so that run can tell
// a stopped item from a failed one.
Outcome convertItem(const PlannedItem& item, const ConversionSettings& settings,
                    const Tools::Paths& tools) {
    if (!item.output) return ConvertError::encode();
    Current* here = current;
    Shared* shared = here ? here->shared : nullptr;
    StopFlag* stop = shared ? shared->stop() : nullptr;
    std::optional<Workers::Result> result;
    if (shared && shared->covers(item.source)) {
        if (Workers::Pool* pool = shared->pool())
            result = pool->convert(item, settings, tools, stop, reportTaken);
    } else {
        // Outside a batch (or for a file it did not plan): a worker for this item alone.
        const Workers::Settings limits =
            shared ? shared->settings() : Workers::Settings::standard();
        if (Workers::available(limits)) {
            Workers::Pool pool(Workers::program(limits).value_or(QString()), limits, {item.source});
            result = pool.convert(item, settings, tools, stop, reportTaken);
        }
    }
    if (result && result->stopped) {
        if (here) here->stopped = true;
        return stoppedOutcome();
    }
    if (result && !result->unavailable) return result->outcome;
    // The pool was given this same function and may have called it before turning out to be
    // unavailable; the second call is then without effect.
    reportTaken();
    return convertHere(item, settings, tools);
}

// One video is enough to lower the whole batch from 4 lanes to 2. With 8 processors that gives 2
// or 4; with 3 processors, a batch without video gets 3. A count below 1 still gives one lane.
int width(const std::vector<PlannedItem>& plan, int processors) {
    const bool video = std::any_of(plan.begin(), plan.end(), [](const PlannedItem& item) {
        return MediaKinds::of(item.source) == MediaKind::video;
    });
    const int base = video ? 2 : 4;
    return processors < 1 ? 1 : std::min(processors, base);
}

HistoryEntry convertOne(const PlannedItem& item, const ConversionSettings& settings,
                        const Tools::Paths& tools, const Environment& environment) {
    HistoryEntry entry(item.source, std::nullopt, settings.label(item.source), size(item.source));
    entry.date = environment.now ? environment.now() : QDateTime::currentDateTimeUtc();
    // Returns before a permit is asked for, so a planned skip never waits behind running
    // conversions.
    if (!item.output) {
        entry.error = skipText();
        return entry;
    }
    const ItemConverter& convert =
        environment.convert ? environment.convert : ItemConverter(convertItem);
    std::optional<QString> failure;
    std::optional<QString> movedTo;
    try {
        ConversionLimit& limit = environment.limit ? *environment.limit : ConversionLimit::shared();
        // Held until the end of the try block, so a converter that throws gives its permit back
        // too.
        const ConversionLimit::Permit permit(limit);
        const Outcome outcome = convert(item, settings, tools);
        // The name was taken by someone else since the plan: with skip, that is a skip.
        const bool taken = !outcome.ok() && outcome.error().kind() == ConvertError::Case::exists;
        if (taken && item.whenTaken == WhenTaken::skip && !item.replaces)
            failure = skipText();
        else if (!outcome.ok())
            failure = outcome.error().description();
        movedTo = outcome.movedTo();
    } catch (const std::exception& e) {
        // A converter's own failures are values; this only catches what escapes a library.
        failure = ConvertError::media(QString::fromLocal8Bit(e.what())).description();
    } catch (...) {
        failure = ConvertError::media(QStringLiteral("erreur inattendue")).description();
    }
    if (failure) {
        entry.error = std::move(failure);
    } else {
        // A name reported by the converter takes precedence over the planned one, and the size is
        // read at that same path, so the entry's name and size belong together.
        entry.output = movedTo ? movedTo : item.output;
        entry.bytesOut = size(*entry.output);
    }
    return entry;
}

namespace {

// What the threads of a batch tell its caller's thread, in the order they told it.
struct Told {
    qsizetype index = 0;
    // A result, or a fraction done, or that the item is under way.
    std::optional<HistoryEntry> entry;
    double fraction = 0;
    bool stopped = false;
    bool taken = false;
};

struct Mailbox {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Told> told;

    void post(Told message) {
        {
            std::lock_guard lock(mutex);
            told.push_back(std::move(message));
        }
        // Waking one thread is enough, since run is the only reader.
        ready.notify_one();
    }

    Told take() {
        std::unique_lock lock(mutex);
        ready.wait(lock, [this] { return !told.empty(); });
        Told next = std::move(told.front());
        told.pop_front();
        return next;
    }
};

// Progress as the caller sees it: only growing, at most ten times a second per item, below 1
// until the item converted.
class ProgressGate {
public:
    explicit ProgressGate(qsizetype count) : last_(size_t(count), 0.0), when_(size_t(count)) {}

    // Caps the caller's own variable at 0.99, then drops a value that has not grown or comes too
    // soon. After 0.30 passes at 0 ms, 0.35 at 50 ms is dropped and 0.40 at 120 ms passes. A
    // dropped value leaves the stored time and fraction alone, so frequent small steps can't
    // postpone the next report. There is no lock: run calls this from its own thread.
    bool pass(qsizetype index, double& fraction) {
        fraction = std::min(fraction, 0.99);
        const auto now = std::chrono::steady_clock::now();
        double& last = last_[size_t(index)];
        auto& when = when_[size_t(index)];
        if (fraction <= last) return false;
        if (when && now - *when < std::chrono::milliseconds(100)) return false;
        last = fraction;
        when = now;
        return true;
    }

private:
    std::vector<double> last_;
    std::vector<std::optional<std::chrono::steady_clock::time_point>> when_;
};

}  // namespace

void run(const std::vector<PlannedItem>& plan, const ConversionSettings& settings,
         const Tools::Paths& tools, const OnEach& onEach, const Environment& environment) {
    if (plan.empty()) return;
    const int processors =
        environment.processorCount ? environment.processorCount() : activeProcessorCount();
    // A positive lane count from the environment is used as given, without the processor cap that
    // width applies.
    const qsizetype lanes = environment.lanes > 0 ? environment.lanes : width(plan, processors);
    const qsizetype count = static_cast<qsizetype>(plan.size());

    // Declared first, so that the workers outlive every thread that uses them.
    Shared shared(plan, environment,
                  Workers::threadsPerWorker(static_cast<int>(lanes), processors));
    Mailbox mailbox;
    ProgressGate gate(count);
    // One slot per item, filled by start and emptied once the thread has ended; it stays null for
    // an item converted on the calling thread.
    std::vector<std::unique_ptr<QThread>> workers(plan.size());
    qsizetype next = 0;
    qsizetype underWay = 0;

    const auto stopped = [&] { return environment.stop && environment.stop->requested(); };
    const auto start = [&](qsizetype index) {
        if (environment.onStart) {
            try {
                environment.onStart(index);
            } catch (...) {
                // As for onEach: the batch goes on.
            }
        }
        const auto work = [&, index] {
            Current item{&shared, false, {}};
            item.taken = [&mailbox, index] { mailbox.post({index, std::nullopt, 0, false, true}); };
            current = &item;
            // The inner lambda ends the listener's life before the result is posted.
            HistoryEntry entry = [&] {
                const Progress::Listener listener([&mailbox, index](double fraction) {
                    mailbox.post({index, std::nullopt, fraction, false});
                });
                return convertOne(plan[size_t(index)], settings, tools, environment);
            }();
            // Points at a local of this lambda, so it is cleared before that goes away. This
            // matters most when the work ran on the calling thread, which lives on.
            current = nullptr;
            mailbox.post({index, std::move(entry), 0, item.stopped});
        };
        std::unique_ptr<QThread> thread;
        try {
            thread.reset(QThread::create(work));
            thread->start();
        } catch (...) {
            thread.reset();
        }
        // Without a thread to spare, the item is converted here rather than lost.
        if (!thread || (!thread->isRunning() && !thread->isFinished())) {
            // Neither running nor finished means the thread never started. One that has already
            // finished did its work, and running it again would convert the item twice.
            thread.reset();
            work();
        }
        workers[size_t(index)] = std::move(thread);
        // Counted for an item converted on the calling thread too: its messages are already in the
        // mailbox, and the loop below still has to take them.
        ++underWay;
    };

    while (next < count && underWay < lanes && !stopped()) start(next++);
    // Only a message carrying an entry lowers the count. After a stop the loop therefore keeps
    // going until the items already started have ended, because their threads refer to locals of
    // this function.
    while (underWay > 0) {
        Told told = mailbox.take();
        const qsizetype index = told.index;
        if (told.taken) {
            if (environment.onTaken) {
                try {
                    environment.onTaken(index);
                } catch (...) {
                }
            }
            continue;
        }
        if (!told.entry) {
            double fraction = told.fraction;
            if (environment.onProgress && gate.pass(index, fraction)) {
                try {
                    environment.onProgress(index, fraction);
                } catch (...) {
                }
            }
            continue;
        }
        if (auto& worker = workers[size_t(index)]) {
            // The entry is posted as the last act of the work, so the wait is short, but a QThread
            // must not be destroyed while it is still running.
            worker->wait();
            worker.reset();
        }
        --underWay;
        try {
            // A stopped item goes to onStopped in place of onEach, and its entry is dropped.
            if (told.stopped) {
                if (environment.onStopped) environment.onStopped(index);
            } else {
                // The final 1.0 goes round the gate, which would cap it at 0.99, and comes before
                // onEach; a failed or skipped item gets none.
                if (environment.onProgress && !told.entry->failed())
                    environment.onProgress(index, 1.0);
                onEach(index, *told.entry);
            }
        } catch (...) {
            // A caller's failure must not leave conversions running without anyone to wait for
            // them.
        }
        // Each finished item makes room for one more. This comes after the callbacks, so a stop
        // requested inside onEach already holds back the next item.
        if (next < count && !stopped()) start(next++);
    }
    if (environment.onStopped) {
        // Reports, in plan order, the items a stop kept from starting. Without a stop, next has
        // reached count and nothing is left to report.
        for (; next < count; ++next) {
            try {
                environment.onStopped(next);
            } catch (...) {
            }
        }
    }
}

void run(const std::vector<PlannedItem>& plan, const ImageOptions& options,
         const std::optional<QString>& cwebp, const OnEach& onEach,
         const Environment& environment) {
    ConversionSettings settings;
    settings.image = options;
    // An unset PATH is passed on as no value, which keeps it distinct from one that is set but
    // empty.
    const std::optional<QString> path = qEnvironmentVariableIsSet("PATH")
                                            ? std::optional<QString>(qEnvironmentVariable("PATH"))
                                            : std::nullopt;
    run(plan, settings, Tools::Paths{cwebp, Tools::ffmpeg(path)}, onEach, environment);
}

}  // namespace plumo::Batch
