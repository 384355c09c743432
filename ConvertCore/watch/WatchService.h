#pragma once

#include "base/Tools.h"
#include "batch/Batch.h"
#include "batch/HistoryEntry.h"
#include "presets/Preset.h"
#include "watch/FolderWatcher.h"
#include "watch/StableWait.h"
#include "watch/WatchLedger.h"
#include "watch/WatchStore.h"
#include "watch/WatchedFolder.h"

#include <QLockFile>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace plumo {

class WatchTasks;
namespace Workers {
class Pool;
}

// Hands the notice token (or none) to its callback, at once or later on the main thread.
using NoticeTokenReader = std::function<void(std::function<void(std::optional<QString>)>)>;

// What the watched folders read from the world and whom they tell; tests replace each part.
struct WatchServiceEnvironment {
    // The batches' converter, conversion limit and workers. Its `stop`, `onStart`,
    // `onProgress`, `onStopped` and `pool` are the service's own and are replaced.
    Batch::Environment batch;
    // The wait for a file to settle; none: timers (tests run it without sleeping).
    Watch::Sleep sleep;
    // The watcher's clock and inotify.
    FolderWatcher::Environment watcher;
    // The notice token; none: the Secret Service.
    NoticeTokenReader noticeToken;
    // cwebp and ffmpeg as they are known now.
    std::function<Tools::Paths()> tools;
    // A preset by id: built-in first, then the user's.
    std::function<std::optional<Preset>(const QString& id)> preset;
    // Records one result in the history, on the main thread, before its notice is sent.
    std::function<void(const HistoryEntry& entry)> record;
};

// The watched folders at work: their list and its store, one watcher over all of them, the
// ledger, and a small task per file taken (settle, plan into "Convertis", convert in a worker,
// record, notice). One process per support folder watches at a time. Lives on the main thread;
// the window's model and `plumo-cli watch` each own one.
class WatchService : public QObject {
    Q_OBJECT

public:
    using Environment = WatchServiceEnvironment;

    WatchService(const QString& supportFolder, QSettings* defaults, Environment environment,
                 QObject* parent = nullptr);
    // Stops the conversions under way and waits for them.
    ~WatchService() override;
    WatchService(const WatchService&) = delete;
    WatchService& operator=(const WatchService&) = delete;

    // Loads the list and starts its watcher from the saved position.
    void start();

    const std::vector<WatchedFolder>& watched() const { return watched_; }
    FolderWatcher* watcher() const { return watcher_.get(); }
    const WatchLedger& ledger() const { return ledger_; }
    const WatchStore& store() const { return store_; }

    // Replaces the list in memory (announced when it differs); nothing is written.
    void setWatched(std::vector<WatchedFolder> watched);
    // Writes the list, then restarts the watcher from now, whether the write worked or not.
    // A failed write is said (`cannotSaveText`); the system's French reason in `error`.
    bool persist(QString* error = nullptr);

    // Replaces the running watcher by one over every watched folder, from `since` (none: from
    // now), and saves its position.
    void restartWatcher(std::optional<quint64> since);
    // Stores the watcher's position under `watchLastEventID`.
    void saveWatchEvent();
    // Files created in or moved into the watched folders: each one wanted by a folder and not
    // already handled is converted into that folder's "Convertis".
    void arrived(const QStringList& files);
    // Stops the watcher, after saving its position; files already taken go on. With `cancel`,
    // their conversions are stopped too and no other starts.
    void stop(bool cancel = false);

    // Whether another Plumo process (the window or `plumo-cli watch`) watches the folders.
    bool watchedElsewhere() const { return watchedElsewhere_; }
    // Watched conversions under way, and notices not yet answered.
    int conversions() const { return conversions_; }
    int noticesInFlight() const { return noticesInFlight_; }

    // "Les dossiers surveillés le sont déjà par un autre Plumo …".
    static QString watchedElsewhereText();
    // "Les dossiers surveillés n’ont pas pu être enregistrés."
    static QString cannotSaveText();

Q_SIGNALS:
    void watchedChanged();
    void watcherChanged();
    void ledgerChanged();
    void conversionsChanged();
    void noticesInFlightChanged();
    // A file taken whose output, made of it as it is now with the same settings, is already in
    // "Convertis": nothing was converted nor recorded.
    void alreadyConverted(const QString& source, const QString& output);
    // Something the user should be told, in French: a folder that cannot be watched, another
    // Plumo that watches.
    void problem(const QString& text);

private:
    bool takeLock();
    void convert(const QString& file, const WatchedFolder& folder,
                 const ConversionSettings& settings, const Tools::Paths& tools);
    void finish(const QString& file);
    void done(const HistoryEntry& entry, const QString& folderName);
    void sendNotice(const HistoryEntry& entry, const QString& folder);

    QString folder_;
    QSettings* defaults_;
    Environment environment_;
    std::vector<WatchedFolder> watched_;
    std::unique_ptr<FolderWatcher> watcher_;
    WatchLedger ledger_;
    WatchStore store_;
    std::unique_ptr<QLockFile> lock_;
    // The worker processes of watched conversions, kept from one file to the next; a task holds
    // on to the pool it started with.
    std::shared_ptr<Workers::Pool> workers_;
    bool watchedElsewhere_ = false;
    int conversions_ = 0;
    int noticesInFlight_ = 0;
    QNetworkAccessManager* network_ = nullptr;
    // Last, so that it goes first: it stops and waits for the conversions, which post their
    // results to this service.
    std::unique_ptr<WatchTasks> tasks_;
};

}  // namespace plumo
