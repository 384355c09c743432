#include "Model.h"

#include "ModelText.h"

#include "base/FilePaths.h"
#include "media/MediaKind.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <algorithm>

namespace plumo {

namespace {

// Asked for when needed: a text made at start-up is read before the translation is loaded.
QString onlyMediaMessage() {
    return ModelText::tr("Seuls les images, les vidéos et les sons sont pris.");
}

QString absolute(const QString& path) {
    return FilePaths::standardized(QDir::current().absoluteFilePath(path));
}

}  // namespace

void Model::add(const QStringList& paths) {
    // What is neither in the queue nor refused: duplicates within one drop stay, as dropped.
    QStringList fresh;
    fresh.reserve(paths.size());
    for (const QString& path : paths) {
        const QString url = path.isEmpty() ? path : absolute(path);
        if (!queued_.contains(url)) fresh << url;
    }
    bool blocked = false;
    QueueList accepted;
    std::optional<MediaKind> lastKind;
    for (const QString& url : fresh) {
        const std::optional<MediaKind> kind = url.isEmpty() ? std::nullopt : MediaKinds::of(url);
        if (!ffmpeg_ && MediaKinds::ffmpegOnlyInputs().contains(MediaKinds::extension(url))) {
            blocked = true;
            continue;
        }
        if (!kind) continue;
        lastKind = kind;
        accepted.push_back(QueueItem{QUuid::createUuid(), url, QueueItem::State::waiting()});
    }
    if (blocked) {
        setMessage(Tools::noFFmpeg());
    } else if (qsizetype(accepted.size()) < fresh.size()) {
        setMessage(onlyMediaMessage());
    }
    if (lastKind) setKind(*lastKind);
    if (accepted.empty()) return;
    // No reserve: push_back's own geometric growth keeps a folder's batches, arriving one after
    // another, linear, where reserving the exact size would copy the whole queue for each.
    for (QueueItem& item : accepted) {
        queued_.insert(item.url);
        queue_.push_back(std::move(item));
    }
    Q_EMIT queueChanged();
}

void Model::add(const QList<QUrl>& urls) {
    QStringList paths;
    paths.reserve(urls.size());
    // Anything but a local file is not media Plumo can take; an empty path says so to `add`.
    for (const QUrl& url : urls) paths << (url.isLocalFile() ? url.toLocalFile() : QString());
    add(paths);
}

void Model::addWithPanel() {
    if (!environment_.panels) return;
    OpenPanelRequest request;
    request.prompt = ModelText::tr("Ajouter");
    request.multiple = true;
    request.types = {PanelType::image, PanelType::movie, PanelType::audio};
    const std::optional<QStringList> chosen = environment_.panels->open(request);
    if (chosen) add(*chosen);
}

QStringList Model::pending() const {
    QStringList paths;
    for (const QueueItem& item : queue_) {
        if (item.state.is(QueueItem::State::Case::waiting)) paths << item.url;
    }
    return paths;
}

void Model::start() {
    if (running_) return;
    const QStringList sources = pending();
    if (sources.isEmpty()) return;
    if (settings_.image.outputFormat == OutputFormat::webp && !cwebp_) {
        ConversionSettings settings = settings_;
        settings.image.outputFormat = OutputFormat::jpeg;
        setSettings(settings);
    }
    const QStringList taken = Batch::conflicts(sources, settings_, outputFolder_);
    if (taken.isEmpty()) {
        run(ConflictChoice::keepBoth);
    } else {
        setConflicts(taken);
    }
}

void Model::run(ConflictChoice choice) {
    setConflicts({});
    if (running_) return;
    const std::vector<PlannedItem> plan = Batch::plan(pending(), settings_, outputFolder_, choice);
    if (plan.empty()) return;

    // One id per planned item. A file dropped twice is two items: each plan entry takes the
    // first waiting item of its path that no earlier entry took.
    std::vector<QUuid> ids;
    ids.reserve(plan.size());
    QSet<QUuid> taken;
    QueueList queue = queue_;
    for (const PlannedItem& planned : plan) {
        ids.emplace_back();  // stays null only if the file left the queue, which cannot happen
        for (QueueItem& item : queue) {
            if (item.url == planned.source && item.state.is(QueueItem::State::Case::waiting) &&
                !taken.contains(item.id)) {
                taken.insert(item.id);
                ids.back() = item.id;
                item.state = QueueItem::State::working();
                progress_.insert(item.id, 0.0);
                break;
            }
        }
    }
    // All at once, before any conversion starts.
    setQueue(std::move(queue));
    setRunning(true);
    setDone(0);
    setLastBatch({});

    stop_ = std::make_unique<Batch::StopFlag>();
    Batch::Environment environment = environment_.batch;
    if (!environment.workers) environment.workers = &backgroundWorkers();
    environment.stop = stop_.get();
    environment.onStart = nullptr;
    environment.onTaken = [this, ids](qsizetype index) {
        const QUuid id = ids[size_t(index)];
        QMetaObject::invokeMethod(
            this, [this, id] { setTaken(id); }, Qt::QueuedConnection);
    };
    // Each report reaches the model as a queued call on the main thread, in the order made.
    environment.onProgress = [this, ids](qsizetype index, double fraction) {
        const QUuid id = ids[size_t(index)];
        QMetaObject::invokeMethod(
            this, [this, id, fraction] { setProgress(id, fraction); }, Qt::QueuedConnection);
    };
    environment.onStopped = [this, ids](qsizetype index) {
        const QUuid id = ids[size_t(index)];
        QMetaObject::invokeMethod(
            this, [this, id] { setState(id, QueueItem::State::waiting()); }, Qt::QueuedConnection);
    };
    const Batch::OnEach onEach = [this, ids](qsizetype index, const HistoryEntry& entry) {
        const QUuid id = ids[size_t(index)];
        QMetaObject::invokeMethod(
            this, [this, id, entry] { finished(id, entry); }, Qt::QueuedConnection);
    };
    // Copies: later changes of the settings or tools do not reach this batch.
    const ConversionSettings settings = settings_;
    const Tools::Paths paths = tools();
    batch_.reset(QThread::create([this, plan, settings, paths, onEach, environment, ids] {
        Batch::run(plan, settings, paths, onEach, environment);
        QMetaObject::invokeMethod(
            this, [this, ids] { batchEnded(ids); }, Qt::QueuedConnection);
    }));
    batch_->start();
}

void Model::stop() {
    if (!running_ || !stop_ || stopping_) return;
    setStopping(true);
    stop_->request();
}

void Model::batchEnded(const std::vector<QUuid>& ids) {
    if (batch_) {
        batch_->wait();
        batch_.reset();
    }
    stop_.reset();
    // Whatever was not reported stays in the queue for another batch.
    QueueList queue = queue_;
    for (QueueItem& item : queue) {
        if (item.state.is(QueueItem::State::Case::working) &&
            std::find(ids.begin(), ids.end(), item.id) != ids.end()) {
            item.state = QueueItem::State::waiting();
        }
    }
    for (const QUuid& id : ids) {
        progress_.remove(id);
        taken_.remove(id);
    }
    setQueue(std::move(queue));
    // After a stop, say what became of the files it left: they wait for the next batch.
    if (stopping_) {
        const auto left = std::count_if(queue_.begin(), queue_.end(), [&ids](const QueueItem& item) {
            return item.state.is(QueueItem::State::Case::waiting) &&
                   std::find(ids.begin(), ids.end(), item.id) != ids.end();
        });
        if (left > 0) setMessage(stoppedMessage(int(left)));
    }
    setStopping(false);
    setRunning(false);
    saveHistory();
}

void Model::setState(const QUuid& id, const QueueItem::State& state) {
    auto item = std::find_if(queue_.begin(), queue_.end(),
                             [&id](const QueueItem& candidate) { return candidate.id == id; });
    if (item == queue_.end()) return;
    if (!state.is(QueueItem::State::Case::working)) {
        progress_.remove(id);
        taken_.remove(id);
    }
    if (item->state == state) return;
    item->state = state;
    Q_EMIT queueChanged();
}

void Model::finished(const QUuid& id, const HistoryEntry& entry) {
    keepDateOf(entry);
    setDone(done_ + 1);
    lastBatch_.push_back(entry);
    Q_EMIT lastBatchChanged();
    history_.insert(history_.begin(), entry);
    Q_EMIT historyChanged();
    if (entry.output) {
        setState(id, QueueItem::State::done(*entry.output, entry.saving()));
    } else {
        setState(id, QueueItem::State::failed(entry.error.value_or(ModelText::tr("Échec"))));
    }
}

void Model::clearQueue() {
    if (running_) return;
    queued_.clear();
    progress_.clear();
    taken_.clear();
    setQueue({});
    setDone(0);
}

void Model::clearHistory() {
    setHistory({});
    setLastBatch({});
    saveHistory();
}

std::optional<double> Model::progress(const QUuid& id) const {
    const auto found = progress_.constFind(id);
    if (found == progress_.constEnd()) return std::nullopt;
    return *found;
}

QString Model::stoppedMessage(int count) {
    if (count == 1)
        return ModelText::tr("Conversion arrêtée : 1 fichier n’a pas été converti, il attend le "
                              "prochain lot.");
    return ModelText::tr("Conversion arrêtée : %1 fichiers n’ont pas été convertis, ils attendent "
                          "le prochain lot.")
        .arg(count);
}

void Model::setTaken(const QUuid& id) {
    // Only an item still working in this batch; a late word after its result changes nothing.
    const auto item = std::find_if(queue_.begin(), queue_.end(),
                                   [&id](const QueueItem& candidate) { return candidate.id == id; });
    if (item == queue_.end() || !item->state.is(QueueItem::State::Case::working)) return;
    if (taken_.contains(id)) return;
    taken_.insert(id);
    Q_EMIT itemTaken(id);
}

void Model::setProgress(const QUuid& id, double fraction) {
    const auto found = progress_.find(id);
    // Only a working item has a fraction, and it only grows.
    if (found == progress_.end() || fraction <= *found) return;
    *found = std::min(fraction, 1.0);
    Q_EMIT progressChanged(id, *found);
}

}  // namespace plumo
