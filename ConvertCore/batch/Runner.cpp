#include "batch/Batch.h"

#include "image/Converter.h"
#include "media/MediaConverter.h"
#include "media/MediaKind.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

namespace plumo::Batch {

qint64 size(const QString& path) { return FilePaths::size(path); }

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

Outcome convertItem(const PlannedItem& item, const ConversionSettings& settings,
                    const Tools::Paths& tools) {
    if (!item.output) return ConvertError::encode();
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
        entry.output = movedTo ? movedTo : item.output;
        entry.bytesOut = size(*entry.output);
    }
    return entry;
}

namespace {

// Results of finished items, in the order they finished.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<qsizetype, HistoryEntry>> finished;

    void post(qsizetype index, HistoryEntry entry) {
        {
            std::lock_guard lock(mutex);
            finished.emplace_back(index, std::move(entry));
        }
        ready.notify_one();
    }

    std::pair<qsizetype, HistoryEntry> take() {
        std::unique_lock lock(mutex);
        ready.wait(lock, [this] { return !finished.empty(); });
        auto next = std::move(finished.front());
        finished.pop_front();
        return next;
    }
};

}  // namespace

void run(const std::vector<PlannedItem>& plan, const ConversionSettings& settings,
         const Tools::Paths& tools, const OnEach& onEach, const Environment& environment) {
    if (plan.empty()) return;
    const int processors =
        environment.processorCount ? environment.processorCount() : activeProcessorCount();
    const qsizetype lanes = environment.lanes > 0 ? environment.lanes : width(plan, processors);
    const qsizetype count = static_cast<qsizetype>(plan.size());

    Mailbox mailbox;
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
            mailbox.post(index, convertOne(plan[size_t(index)], settings, tools, environment));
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
            thread.reset();
            work();
        }
        workers[size_t(index)] = std::move(thread);
        ++underWay;
    };

    while (next < count && underWay < lanes && !stopped()) start(next++);
    while (underWay > 0) {
        auto [index, entry] = mailbox.take();
        if (auto& worker = workers[size_t(index)]) {
            worker->wait();
            worker.reset();
        }
        --underWay;
        try {
            if (environment.onProgress && !entry.failed()) environment.onProgress(index, 1.0);
            onEach(index, entry);
        } catch (...) {
            // A caller's failure must not leave conversions running without anyone to wait for
            // them.
        }
        if (next < count && !stopped()) start(next++);
    }
    if (environment.onStopped) {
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
    const std::optional<QString> path = qEnvironmentVariableIsSet("PATH")
                                            ? std::optional<QString>(qEnvironmentVariable("PATH"))
                                            : std::nullopt;
    run(plan, settings, Tools::Paths{cwebp, Tools::ffmpeg(path)}, onEach, environment);
}

}  // namespace plumo::Batch
