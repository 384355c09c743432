#include "watch/WatchService.h"

#include "base/CoreText.h"

#include "base/FileDates.h"
#include "base/FilePaths.h"
#include "batch/AlreadyConverted.h"
#include "batch/Workers.h"
#include "watch/NoticeToken.h"
#include "watch/TarvoNotice.h"
#include "watch/Watch.h"
#include "watch/WatchTasks.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>

#include <chrono>

namespace plumo {

namespace {

using namespace std::chrono_literals;

const QString watchEventKey = QStringLiteral("watchLastEventID");
constexpr std::chrono::milliseconds settleEvery = 1s;
constexpr std::chrono::milliseconds settleTimeout = 120s;

QString lockFile(const QString& supportFolder) {
    return QDir(supportFolder).filePath(QStringLiteral("watch.lock"));
}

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
      store_(QDir(supportFolder).filePath(QStringLiteral("watched.json"))),
      journal_(QDir(supportFolder).filePath(QStringLiteral("watch-journal.json"))) {
    // Settled once: the tasks, the workers and the batches share it.
    if (!environment_.batch.limit) environment_.batch.limit = &ConversionLimit::shared();
    tasks_ = std::make_unique<WatchTasks>(environment_.batch.limit->size());
}

WatchService::~WatchService() {
    // The conversions first: they post to this service.
    tasks_.reset();
    // What finished since the last write; the files still taken stay so, for the next start.
    if (lock_ && lock_->isLocked()) saveJournal();
}

void WatchService::start() {
    watched_ = store_.load();
    restartWatcher(savedPosition(defaults_));
    listChanges_ = std::make_unique<FileChanges>(store_.file());
    connect(listChanges_.get(), &FileChanges::changed, this, &WatchService::followList);
    lockChanges_ = std::make_unique<FileChanges>(lockFile(folder_));
    connect(lockChanges_.get(), &FileChanges::changed, this, &WatchService::takeOver);
}

void WatchService::followList() {
    WatchStore fresh(store_.file());
    std::vector<WatchedFolder> folders = fresh.load();
    // A list that does not read (being written by hand, from a newer Plumo) changes nothing
    // here; the one in use stays, and it is what a save here would keep aside.
    if (fresh.loadFailed()) return;
    store_ = fresh;
    if (folders == watched_) return;
    setWatched(std::move(folders));
    restartWatcher(std::nullopt);
}

void WatchService::takeOver() {
    if (!watchedElsewhere_ || QFileInfo::exists(lockFile(folder_))) return;
    // From where the other one stopped, as a start would.
    if (defaults_) defaults_->sync();
    restartWatcher(savedPosition(defaults_));
}

std::optional<WatchService::Holder> WatchService::holder(const QString& supportFolder) {
    QLockFile lock(lockFile(supportFolder));
    if (lock.tryLock(0)) {
        lock.unlock();
        return std::nullopt;
    }
    Holder holder;
    QString application;
    if (!lock.getLockInfo(&holder.process, &holder.host, &application)) return std::nullopt;
    if (holder.host == QSysInfo::machineHostName()) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(holder.process));
        if (comm.open(QIODevice::ReadOnly))
            holder.program = QString::fromUtf8(comm.readAll().trimmed());
    }
    return holder;
}

void WatchService::recover() {
    journal_.load();
    // Finished files keep their place in the ledger: the rescan from the saved position may
    // reach some of them, and they are not converted again.
    QStringList again;
    QStringList gone;
    for (const WatchJournal::Record& record : journal_.records()) {
        if (record.state == WatchJournal::State::finished) {
            // Only as it was then: a file moved out and back since is an arrival of its own.
            if (FolderWatcher::changeTime(record.path) == record.changed)
                ledger_.done.insert(record.path, record.modified);
        } else if (FolderWatcher::changeTime(record.path))
            again << record.path;
        else
            gone << record.path;
    }
    for (const QString& path : gone) journal_.drop(path);
    saveJournal();
    if (!again.isEmpty()) arrived(again);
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

void WatchService::releaseLockWhenIdle() {
    if (watched_.empty() && !watcher_ && ledger_.busy.isEmpty() && lock_) lock_->unlock();
}

bool WatchService::takeLock() {
    if (lock_ && lock_->isLocked()) return true;
    lock_ = std::make_unique<QLockFile>(lockFile(folder_));
    // Held for as long as the process watches: never stale while its owner lives.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;
    // A support folder where no lock can be made cannot tell of another watcher either: the
    // folders are watched rather than left alone.
    return lock_->error() != QLockFile::LockFailedError;
}

void WatchService::restartWatcher(std::optional<quint64> since) {
    // The old watcher goes once the new one watches, handing over what it has seen and not yet
    // handed over: nothing that arrives meanwhile is missed.
    std::unique_ptr<FolderWatcher> old = std::move(watcher_);
    const auto retire = [&old] {
        if (!old) return;
        old->flush();
        old->stop();
        old.reset();
    };
    const bool had = old != nullptr;
    watchedElsewhere_ = false;
    if (watched_.empty()) {
        retire();
        releaseLockWhenIdle();
        if (had) Q_EMIT watcherChanged();
        return;
    }
    const bool locked = lock_ && lock_->isLocked();
    if (!takeLock()) {
        retire();
        watchedElsewhere_ = true;
        Q_EMIT problem(watchedElsewhereText());
        if (had) Q_EMIT watcherChanged();
        return;
    }
    renewWorkers();
    const QPointer<WatchService> self(this);
    watcher_ = std::make_unique<FolderWatcher>(
        watchedPaths(), since,
        [self](const QStringList& files) {
            if (self) self->arrived(files);
        },
        environment_.watcher);
    for (const QString& text : watcher_->problems()) Q_EMIT problem(text);
    connect(watcher_.get(), &FolderWatcher::problem, this, &WatchService::problem);
    connect(watcher_.get(), &FolderWatcher::resolved, this,
            [this](const QString& was, const QString& text) {
                // A folder made again is another folder to the sandbox: workers that may read it.
                renewWorkers();
                Q_EMIT resolved(was, text);
            });
    retire();
    Q_EMIT watcherChanged();
    // The journal belongs to whoever holds the lock: read when it is taken.
    if (!locked) {
        savedPosition_ = savedPosition(defaults_);
        recover();
    }
    saveWatchEvent();
}

QStringList WatchService::watchedPaths() const {
    QStringList paths;
    for (const WatchedFolder& folder : watched_) paths << folder.path;
    return paths;
}

void WatchService::renewWorkers() {
    // Workers that may read the watched folders only; tasks under way keep the previous ones.
    Workers::Settings workers =
        environment_.batch.workers ? *environment_.batch.workers : Workers::Settings();
    // As many run at once as the shared limit allows: the processors shared among them.
    if (workers.threads <= 0) {
        const int processors = environment_.batch.processorCount
                                   ? environment_.batch.processorCount()
                                   : activeProcessorCount();
        workers.threads = Workers::threadsPerWorker(environment_.batch.limit->size(), processors);
    }
    workers_.reset();
    if (const std::optional<QString> program = Workers::program(workers))
        workers_ = std::make_shared<Workers::Pool>(*program, workers, watchedPaths());
}

void WatchService::saveWatchEvent() {
    if (!watcher_ || !defaults_) return;
    const quint64 position = watcher_->lastEventID();
    if (savedPosition_ == position) return;
    defaults_->setValue(watchEventKey, QVariant::fromValue<quint64>(position));
    // On disk before the conversions start; the files it moves past are in the journal.
    defaults_->sync();
    savedPosition_ = position;
}

void WatchService::arrived(const QStringList& files) {
    QStringList taken;
    std::vector<std::function<void()>> starts;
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
        journal_.take(WatchLedger::key(file), WatchLedger::modifiedTime(file));
        // A fresh model's settings, WebP for images, with the preset's options for its kind.
        ConversionSettings base;
        base.image.outputFormat = OutputFormat::webp;
        const Tools::Paths tools = environment_.tools ? environment_.tools() : Tools::Paths();
        starts.push_back([this, file, folder = *folder, settings = base.applying(preset->options),
                          tools] { convert(file, folder, settings, tools); });
    }
    // The files taken are on disk before the position moves past them.
    if (!starts.empty()) {
        Q_EMIT ledgerChanged();
        saveJournal();
    }
    saveWatchEvent();
    for (const auto& start : starts) start();
}

void WatchService::convert(const QString& file, const WatchedFolder& folder,
                           const ConversionSettings& settings, const Tools::Paths& tools) {
    const Watch::Sleep sleep = environment_.sleep ? environment_.sleep : Watch::timerSleep(this);
    Watch::waitUntilStable(file, settleEvery, settleTimeout, sleep, [=, this](bool stable) {
        // Stopped: the file stays taken in the journal, for the next start.
        if (tasks_->stop.requested()) return finish(file);
        if (!stable) {
            journal_.drop(WatchLedger::key(file));
            saveJournalSoon();
            return finish(file);
        }
        settled(file, folder, settings, tools);
    });
}

std::optional<QString> WatchService::recognisedOutput(const QString& file,
                                                      const ConversionSettings& settings,
                                                      const WatchedFolder& folder) const {
    // Planned before its conversion started, so present only once that conversion landed.
    const WatchJournal::Record* record = journal_.find(WatchLedger::key(file));
    if (record && record->output && record->modified == WatchLedger::modifiedTime(file) &&
        FilePaths::exists(*record->output))
        return record->output;
    // The same file again (moved out and back, copied over with its date): its output, which
    // says what it was made of, is there already.
    return Batch::alreadyConverted(file, settings, folder.outputFolder());
}

void WatchService::settled(const QString& file, const WatchedFolder& folder,
                           const ConversionSettings& settings, const Tools::Paths& tools) {
    const QString key = WatchLedger::key(file);
    if (const std::optional<QString> earlier = recognisedOutput(file, settings, folder)) {
        seenThrough(file);
        Q_EMIT alreadyConverted(file, *earlier);
        return finish(file);
    }
    // A folder that cannot be made shows as the conversion's own failure.
    QDir().mkpath(folder.outputFolder());
    // Names planned for the other files still converting are taken too: each file has its own.
    QSet<QString> planned = journal_.outputs();
    if (const WatchJournal::Record* own = journal_.find(key); own && own->output)
        planned.remove(*own->output);
    const std::vector<PlannedItem> plan =
        Batch::plan({file}, settings, folder.outputFolder(), ConflictChoice::keepBoth,
                    [&planned](const QString& path) {
                        return planned.contains(path) || FilePaths::exists(path);
                    });
    if (plan.front().output) journal_.plan(key, *plan.front().output);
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
    saveJournalSoon([=, this] {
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
    if (watched_.empty()) releaseLockWhenIdle();
}

void WatchService::done(const HistoryEntry& entry, const QString& folderName) {
    if (entry.output && defaults_ && defaults_->value(QStringLiteral("keepDates")).toBool())
        FileDates::copyModificationTime(entry.source, *entry.output);
    if (environment_.record) environment_.record(entry);
    // In the history: seen through, converted or not.
    seenThrough(entry.source);
    sendNotice(entry, folderName);
}

void WatchService::seenThrough(const QString& file) {
    journal_.finish(WatchLedger::key(file), WatchLedger::modifiedTime(file),
                    FolderWatcher::changeTime(file).value_or(0));
    saveJournalSoon();
}

void WatchService::saveJournal() {
    journal_.prune(savedPosition_);
    // A journal that cannot be written costs only what it guards against.
    journal_.save();
}

void WatchService::saveJournalSoon(std::function<void()> then) {
    if (then) afterJournal_.push_back(std::move(then));
    if (journalSaveAsked_) return;
    journalSaveAsked_ = true;
    QTimer::singleShot(0, this, [this] {
        journalSaveAsked_ = false;
        saveJournal();
        std::vector<std::function<void()>> waiting;
        waiting.swap(afterJournal_);
        for (const auto& next : waiting) next();
    });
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
    // Stopped for good: neither the list's file nor another Plumo starts it again.
    listChanges_.reset();
    lockChanges_.reset();
    if (!watcher_) return;
    saveWatchEvent();
    watcher_->stop();
}

}  // namespace plumo
