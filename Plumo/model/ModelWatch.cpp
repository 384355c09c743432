#include "Model.h"

#include "NoticeToken.h"

#include "base/FilePaths.h"
#include "batch/Workers.h"
#include "watch/TarvoNotice.h"
#include "watch/Watch.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QPointer>

#include <chrono>

namespace plumo {

namespace {

using namespace std::chrono_literals;

const QString watchEventKey = QStringLiteral("watchLastEventID");
constexpr std::chrono::milliseconds settleEvery = 1s;
constexpr std::chrono::milliseconds settleTimeout = 120s;

const QString cannotSaveWatched =
    QStringLiteral("Les dossiers surveillés n’ont pas pu être enregistrés.");
const QString watchedElsewhereText = QStringLiteral(
    "Les dossiers surveillés le sont déjà par un autre Plumo (la fenêtre ou « plumo-cli "
    "watch ») : ils ne sont pas surveillés ici.");

std::optional<quint64> savedPosition(const QSettings* defaults) {
    if (!defaults) return std::nullopt;
    const QVariant value = defaults->value(watchEventKey);
    if (!value.isValid()) return std::nullopt;
    bool ok = false;
    const quint64 id = value.toULongLong(&ok);
    return ok ? std::optional<quint64>(id) : std::nullopt;
}

}  // namespace

void Model::startWatching() {
    watchStore_ = WatchStore(QDir(folder_).filePath(QStringLiteral("watched.json")));
    const ConversionLimit* limit =
        environment_.batch.limit ? environment_.batch.limit : &ConversionLimit::shared();
    watchTasks_ = std::make_unique<WatchTasks>(limit->size());
    watched_ = watchStore_.load();
    restartWatcher(savedPosition(defaults_));
}

void Model::setWatched(WatchedList watched) {
    if (watched_ == watched) return;
    watched_ = std::move(watched);
    Q_EMIT watchedChanged();
}

bool Model::takeWatchLock() {
    if (watchLock_ && watchLock_->isLocked()) return true;
    watchLock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(QStringLiteral("watch.lock")));
    // Held for as long as the process watches: never stale while its owner lives.
    watchLock_->setStaleLockTime(0);
    if (watchLock_->tryLock(0)) return true;
    // A support folder where no lock can be made cannot tell of another watcher either: the
    // folders are watched rather than left alone.
    return watchLock_->error() != QLockFile::LockFailedError;
}

void Model::restartWatcher(std::optional<quint64> since) {
    const bool had = watcher_ != nullptr;
    if (watcher_) watcher_->stop();
    watcher_.reset();
    watchedElsewhere_ = false;
    if (watched_.empty()) {
        if (watchLock_) watchLock_->unlock();
        if (had) Q_EMIT watcherChanged();
        return;
    }
    if (!takeWatchLock()) {
        watchedElsewhere_ = true;
        setMessage(watchedElsewhereText);
        if (had) Q_EMIT watcherChanged();
        return;
    }
    QStringList paths;
    for (const WatchedFolder& folder : watched_) paths << folder.path;
    // Workers that may read the watched folders only; tasks under way keep the previous ones.
    const Workers::Settings workers =
        environment_.batch.workers ? *environment_.batch.workers : Workers::Settings();
    watchWorkers_.reset();
    if (const std::optional<QString> program = Workers::program(workers))
        watchWorkers_ = std::make_shared<Workers::Pool>(*program, workers, paths);
    const QPointer<Model> self(this);
    watcher_ = std::make_unique<FolderWatcher>(
        paths, since,
        [self](const QStringList& files) {
            if (self) self->arrived(files);
        },
        environment_.watcher);
    if (!watcher_->problems().isEmpty()) setMessage(watcher_->problems().last());
    connect(watcher_.get(), &FolderWatcher::problem, this,
            [this](const QString& text) { setMessage(text); });
    Q_EMIT watcherChanged();
    saveWatchEvent();
}

void Model::saveWatchEvent() {
    if (!watcher_ || !defaults_) return;
    defaults_->setValue(watchEventKey, QVariant::fromValue<quint64>(watcher_->lastEventID()));
    // On disk before the conversions start: a file whose conversion is cut short by the end of
    // the process is not handed over again at the next start.
    defaults_->sync();
}

void Model::arrived(const QStringList& files) {
    saveWatchEvent();
    for (const QString& file : files) {
        const WatchedFolder* folder = nullptr;
        std::optional<Preset> preset;
        for (const WatchedFolder& candidate : watched_) {
            preset = presetByID(candidate.presetID);
            if (preset && Watch::wants(file, candidate, preset->options.kind())) {
                folder = &candidate;
                break;
            }
        }
        if (!folder) continue;
        if (!ledger_.claim(file)) continue;
        Q_EMIT ledgerChanged();
        // A fresh model's settings, WebP for images, with the preset's options for its kind.
        ConversionSettings base;
        base.image.outputFormat = OutputFormat::webp;
        convertWatched(file, *folder, base.applying(preset->options), tools());
    }
}

void Model::convertWatched(const QString& file, const WatchedFolder& folder,
                           const ConversionSettings& settings, const Tools::Paths& tools) {
    const Watch::Sleep sleep =
        environment_.watchSleep ? environment_.watchSleep : Watch::timerSleep(this);
    Watch::waitUntilStable(file, settleEvery, settleTimeout, sleep, [=, this](bool settled) {
        if (!settled || watchTasks_->stop.requested()) return finishWatched(file);
        // A folder that cannot be made shows as the conversion's own failure.
        QDir().mkpath(folder.outputFolder());
        const std::vector<PlannedItem> plan =
            Batch::plan({file}, settings, folder.outputFolder(), ConflictChoice::keepBoth);
        Batch::Environment environment = environment_.batch;
        environment.stop = &watchTasks_->stop;
        environment.onStart = nullptr;
        environment.onProgress = nullptr;
        environment.onStopped = nullptr;
        const std::shared_ptr<Workers::Pool> workers = watchWorkers_;
        environment.pool = workers.get();
        const QString folderName = folder.displayName();
        ++watchConversions_;
        Q_EMIT watchConversionsChanged();
        watchTasks_->pool.start([=, this] {
            // Holds the workers until this file is done.
            (void)workers;
            Batch::run(
                plan, settings, tools,
                [this, folderName](qsizetype, const HistoryEntry& entry) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, entry, folderName] {
                            watchedDone(entry);
                            sendNotice(entry, folderName);
                        },
                        Qt::QueuedConnection);
                },
                environment);
            QMetaObject::invokeMethod(
                this,
                [this, file] {
                    --watchConversions_;
                    finishWatched(file);
                    Q_EMIT watchConversionsChanged();
                },
                Qt::QueuedConnection);
        });
    });
}

void Model::finishWatched(const QString& file) {
    ledger_.finish(file);
    Q_EMIT ledgerChanged();
}

void Model::watchedDone(const HistoryEntry& entry) {
    HistoryList history;
    history.reserve(history_.size() + 1);
    history.push_back(entry);
    history.insert(history.end(), history_.begin(), history_.end());
    history_ = std::move(history);
    Q_EMIT historyChanged();
    // A failed save leaves the entry in memory; the next save writes it.
    saveHistory();
    Q_EMIT watchedResult(entry);
}

void Model::sendNotice(const HistoryEntry& entry, const QString& folder) {
    if (!defaults_) return;
    const std::optional<QUrl> server = TarvoNotice::server(*defaults_);
    if (!server) return;
    if (!network_) network_ = new QNetworkAccessManager(this);
    ++noticesInFlight_;
    Q_EMIT noticesInFlightChanged();
    const QPointer<Model> self(this);
    const auto ended = [self] {
        Model* model = self.data();
        if (!model) return;
        --model->noticesInFlight_;
        Q_EMIT model->noticesInFlightChanged();
    };
    const auto post = [self, entry, folder, server, ended](std::optional<QString> token) {
        Model* model = self.data();
        if (!model || !model->network_) return;
        TarvoNotice::send(entry, folder, token, *server, *model->network_, ended);
    };
    // Read anew for every notice: a token changed in the keyring is used at once.
    if (environment_.noticeToken) {
        environment_.noticeToken(post);
    } else {
        NoticeToken::read(this, post);
    }
}

void Model::addWatchedFolder() {
    if (!environment_.panels) return;
    OpenPanelRequest request;
    request.prompt = QStringLiteral("Surveiller");
    request.files = false;
    request.directories = true;
    const std::optional<QStringList> chosen = environment_.panels->open(request);
    if (!chosen || chosen->isEmpty()) return;
    const QString path = FilePaths::standardized(QDir::current().absoluteFilePath(chosen->first()));
    for (const WatchedFolder& folder : watched_) {
        if (folder.url() == path) return;
    }
    WatchedList watched = watched_;
    WatchedFolder folder;
    folder.path = path;
    folder.presetID = cwebp_ ? QStringLiteral("web-webp") : QStringLiteral("web-jpeg");
    watched.push_back(std::move(folder));
    setWatched(std::move(watched));
    persistWatched();
}

void Model::removeWatched(const WatchedFolder& folder) {
    WatchedList watched = watched_;
    std::erase_if(watched, [&](const WatchedFolder& f) { return f.id == folder.id; });
    setWatched(std::move(watched));
    persistWatched();
}

void Model::setPreset(const QString& id, const WatchedFolder& folder) {
    WatchedList watched = watched_;
    const auto found = std::find_if(watched.begin(), watched.end(),
                                    [&](const WatchedFolder& f) { return f.id == folder.id; });
    if (found == watched.end()) return;
    found->presetID = id;
    setWatched(std::move(watched));
    persistWatched();
}

bool Model::persistWatched() {
    const bool saved = watchStore_.save(watched_);
    if (!saved) setMessage(cannotSaveWatched);
    restartWatcher(std::nullopt);
    return saved;
}

void Model::stopWatching(bool cancel) {
    if (cancel) watchTasks_->stop.request();
    if (!watcher_) return;
    saveWatchEvent();
    watcher_->stop();
}

}  // namespace plumo
