#include "watch/WatchService.h"

#include "base/CoreText.h"

#include "base/FileDates.h"
#include "batch/AlreadyConverted.h"
#include "batch/Workers.h"
#include "watch/NoticeToken.h"
#include "watch/TarvoNotice.h"
#include "watch/Watch.h"
#include "watch/WatchTasks.h"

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

std::optional<quint64> savedPosition(const QSettings* defaults) {
    if (!defaults) return std::nullopt;
    const QVariant value = defaults->value(watchEventKey);
    if (!value.isValid()) return std::nullopt;
    bool ok = false;
    const quint64 id = value.toULongLong(&ok);
    return ok ? std::optional<quint64>(id) : std::nullopt;
}

}  // namespace

QString WatchService::watchedElsewhereText() {
    return CoreText::tr(
        "Les dossiers surveillés le sont déjà par un autre Plumo (la fenêtre ou « plumo-cli "
        "watch ») : ils ne sont pas surveillés ici.");
}

QString WatchService::cannotSaveText() {
    return CoreText::tr("Les dossiers surveillés n’ont pas pu être enregistrés.");
}

WatchService::WatchService(const QString& supportFolder, QSettings* defaults,
                           Environment environment, QObject* parent)
    : QObject(parent),
      folder_(supportFolder),
      defaults_(defaults),
      environment_(std::move(environment)),
      store_(QDir(supportFolder).filePath(QStringLiteral("watched.json"))) {
    const ConversionLimit* limit =
        environment_.batch.limit ? environment_.batch.limit : &ConversionLimit::shared();
    tasks_ = std::make_unique<WatchTasks>(limit->size());
}

WatchService::~WatchService() {
    // The conversions first: they post to this service.
    tasks_.reset();
}

void WatchService::start() {
    watched_ = store_.load();
    restartWatcher(savedPosition(defaults_));
}

void WatchService::setWatched(std::vector<WatchedFolder> watched) {
    if (watched_ == watched) return;
    watched_ = std::move(watched);
    Q_EMIT watchedChanged();
}

bool WatchService::persist(QString* error) {
    const bool saved = store_.save(watched_, error);
    if (!saved) Q_EMIT problem(cannotSaveText());
    restartWatcher(std::nullopt);
    return saved;
}

bool WatchService::takeLock() {
    if (lock_ && lock_->isLocked()) return true;
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(QStringLiteral("watch.lock")));
    // Held for as long as the process watches: never stale while its owner lives.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;
    // A support folder where no lock can be made cannot tell of another watcher either: the
    // folders are watched rather than left alone.
    return lock_->error() != QLockFile::LockFailedError;
}

void WatchService::restartWatcher(std::optional<quint64> since) {
    const bool had = watcher_ != nullptr;
    if (watcher_) watcher_->stop();
    watcher_.reset();
    watchedElsewhere_ = false;
    if (watched_.empty()) {
        if (lock_) lock_->unlock();
        if (had) Q_EMIT watcherChanged();
        return;
    }
    if (!takeLock()) {
        watchedElsewhere_ = true;
        Q_EMIT problem(watchedElsewhereText());
        if (had) Q_EMIT watcherChanged();
        return;
    }
    QStringList paths;
    for (const WatchedFolder& folder : watched_) paths << folder.path;
    // Workers that may read the watched folders only; tasks under way keep the previous ones.
    Workers::Settings workers =
        environment_.batch.workers ? *environment_.batch.workers : Workers::Settings();
    // As many run at once as the shared limit allows: the processors shared among them.
    if (workers.threads <= 0) {
        const ConversionLimit* limit =
            environment_.batch.limit ? environment_.batch.limit : &ConversionLimit::shared();
        const int processors = environment_.batch.processorCount
                                   ? environment_.batch.processorCount()
                                   : activeProcessorCount();
        workers.threads = Workers::threadsPerWorker(limit->size(), processors);
    }
    workers_.reset();
    if (const std::optional<QString> program = Workers::program(workers))
        workers_ = std::make_shared<Workers::Pool>(*program, workers, paths);
    const QPointer<WatchService> self(this);
    watcher_ = std::make_unique<FolderWatcher>(
        paths, since,
        [self](const QStringList& files) {
            if (self) self->arrived(files);
        },
        environment_.watcher);
    if (!watcher_->problems().isEmpty()) Q_EMIT problem(watcher_->problems().last());
    connect(watcher_.get(), &FolderWatcher::problem, this, &WatchService::problem);
    Q_EMIT watcherChanged();
    saveWatchEvent();
}

void WatchService::saveWatchEvent() {
    if (!watcher_ || !defaults_) return;
    defaults_->setValue(watchEventKey, QVariant::fromValue<quint64>(watcher_->lastEventID()));
    // On disk before the conversions start: a file whose conversion is cut short by the end of
    // the process is not handed over again at the next start.
    defaults_->sync();
}

void WatchService::arrived(const QStringList& files) {
    saveWatchEvent();
    for (const QString& file : files) {
        const WatchedFolder* folder = nullptr;
        std::optional<Preset> preset;
        for (const WatchedFolder& candidate : watched_) {
            preset = environment_.preset ? environment_.preset(candidate.presetID) : std::nullopt;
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
        const Tools::Paths tools = environment_.tools ? environment_.tools() : Tools::Paths();
        convert(file, *folder, base.applying(preset->options), tools);
    }
}

void WatchService::convert(const QString& file, const WatchedFolder& folder,
                           const ConversionSettings& settings, const Tools::Paths& tools) {
    const Watch::Sleep sleep = environment_.sleep ? environment_.sleep : Watch::timerSleep(this);
    Watch::waitUntilStable(file, settleEvery, settleTimeout, sleep, [=, this](bool settled) {
        if (!settled || tasks_->stop.requested()) return finish(file);
        // The same file again (moved out and back, copied over with its date): its output is
        // there already.
        if (const auto earlier = Batch::alreadyConverted(file, settings, folder.outputFolder())) {
            Q_EMIT alreadyConverted(file, *earlier);
            return finish(file);
        }
        // A folder that cannot be made shows as the conversion's own failure.
        QDir().mkpath(folder.outputFolder());
        const std::vector<PlannedItem> plan =
            Batch::plan({file}, settings, folder.outputFolder(), ConflictChoice::keepBoth);
        Batch::Environment environment = environment_.batch;
        environment.stop = &tasks_->stop;
        environment.onStart = nullptr;
        environment.onProgress = nullptr;
        environment.onStopped = nullptr;
        const std::shared_ptr<Workers::Pool> workers = workers_;
        environment.pool = workers.get();
        const QString folderName = folder.displayName();
        ++conversions_;
        Q_EMIT conversionsChanged();
        tasks_->pool.start([=, this] {
            // Holds the workers until this file is done.
            (void)workers;
            Batch::run(
                plan, settings, tools,
                [this, folderName](qsizetype, const HistoryEntry& entry) {
                    QMetaObject::invokeMethod(
                        this, [this, entry, folderName] { done(entry, folderName); },
                        Qt::QueuedConnection);
                },
                environment);
            QMetaObject::invokeMethod(
                this,
                [this, file] {
                    --conversions_;
                    finish(file);
                    Q_EMIT conversionsChanged();
                },
                Qt::QueuedConnection);
        });
    });
}

void WatchService::finish(const QString& file) {
    ledger_.finish(file);
    Q_EMIT ledgerChanged();
}

void WatchService::done(const HistoryEntry& entry, const QString& folderName) {
    if (entry.output && defaults_ && defaults_->value(QStringLiteral("keepDates")).toBool())
        FileDates::copyModificationTime(entry.source, *entry.output);
    if (environment_.record) environment_.record(entry);
    sendNotice(entry, folderName);
}

void WatchService::sendNotice(const HistoryEntry& entry, const QString& folder) {
    if (!defaults_) return;
    const std::optional<QUrl> server = TarvoNotice::server(*defaults_);
    if (!server) return;
    if (!network_) network_ = new QNetworkAccessManager(this);
    ++noticesInFlight_;
    Q_EMIT noticesInFlightChanged();
    const QPointer<WatchService> self(this);
    const auto ended = [self] {
        WatchService* service = self.data();
        if (!service) return;
        --service->noticesInFlight_;
        Q_EMIT service->noticesInFlightChanged();
    };
    const auto post = [self, entry, folder, server, ended](std::optional<QString> token) {
        WatchService* service = self.data();
        if (!service || !service->network_) return;
        TarvoNotice::send(entry, folder, token, *server, *service->network_, ended);
    };
    // Read anew for every notice: a token changed in the keyring is used at once.
    if (environment_.noticeToken) {
        environment_.noticeToken(post);
    } else {
        NoticeToken::read(this, post);
    }
}

void WatchService::stop(bool cancel) {
    if (cancel) tasks_->stop.request();
    if (!watcher_) return;
    saveWatchEvent();
    watcher_->stop();
}

}  // namespace plumo
