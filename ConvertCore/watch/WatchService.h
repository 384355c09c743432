#pragma once

#include "base/Tools.h"
#include "batch/Batch.h"
#include "batch/HistoryEntry.h"
#include "presets/Preset.h"
#include "watch/FileChanges.h"
#include "watch/FolderWatcher.h"
#include "watch/StableWait.h"
#include "watch/WatchJournal.h"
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
// record, notice). One process per support folder watches at a time. The files taken are kept
// in a journal until their result is recorded, so that a process stopped at any moment loses
// none and converts none twice (WatchJournal). Lives on the main thread; the window's model and
// `plumo-cli watch` each own one.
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

    // Loads the list and starts its watcher from the saved position. From then on the list
    // follows its file: a folder added or removed there (`plumo-cli watch add`, the window) is
    // watched or let go at once; and when another Plumo stops watching, this one takes over.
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
    // Stops the watcher, after saving its position, and the following of the list; files
    // already taken go on. With `cancel`, their conversions are stopped too and no other starts
    // (those files stay in the journal for the next start).
    void stop(bool cancel = false);

    // Whether another Plumo process (the window or `plumo-cli watch`) watches the folders.
    bool watchedElsewhere() const { return watchedElsewhere_; }
    // Watched conversions under way, and notices not yet answered.
    int conversions() const { return conversions_; }
    int noticesInFlight() const { return noticesInFlight_; }

    // Who holds the watch of a support folder, if anyone.
    struct Holder {
        qint64 process = 0;
        // The program's name ("plumo", "plumo-cli"), when this machine still runs it.
        QString program;
        QString host;
    };
    static std::optional<Holder> holder(const QString& supportFolder);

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
    // Plumo that watches, a folder gone.
    void problem(const QString& text);
    // What `problem` said no longer holds (a folder is back): `text` says so.
    void resolved(const QString& problem, const QString& text);

private:
    bool takeLock();
    // The list's file changed: its folders are the ones watched.
    void followList();
    // The lock's file went: another Plumo stopped watching.
    void takeOver();
    // The watched folders, as the watcher and the workers' sandbox take them.
    QStringList watchedPaths() const;
    // Workers whose sandbox lets them read the watched folders as they are now.
    void renewWorkers();
    // The lock goes once nothing is watched and no file taken is left.
    void releaseLockWhenIdle();
    // Takes again the files a previous watcher left in the journal.
    void recover();
    void convert(const QString& file, const WatchedFolder& folder,
                 const ConversionSettings& settings, const Tools::Paths& tools);
    void settled(const QString& file, const WatchedFolder& folder,
                 const ConversionSettings& settings, const Tools::Paths& tools);
    // The output this version of the file already has with these settings, if one landed.
    std::optional<QString> recognisedOutput(const QString& file, const ConversionSettings& settings,
                                            const WatchedFolder& folder) const;
    void finish(const QString& file);
    void done(const HistoryEntry& entry, const QString& folderName);
    // Marks the file finished in the journal, as it is now, and writes the journal soon.
    void seenThrough(const QString& file);
    void sendNotice(const HistoryEntry& entry, const QString& folder);
    // Writes the journal on the next turn of the event loop, then runs `then` (conversions wait
    // for their planned output to be on disk); a burst of files costs one write.
    void saveJournalSoon(std::function<void()> then = {});
    void saveJournal();

    QString folder_;
    QSettings* defaults_;
    Environment environment_;
    std::vector<WatchedFolder> watched_;
    std::unique_ptr<FolderWatcher> watcher_;
    WatchLedger ledger_;
    WatchStore store_;
    WatchJournal journal_;
    // The position last written under `watchLastEventID`.
    std::optional<quint64> savedPosition_;
    std::vector<std::function<void()>> afterJournal_;
    bool journalSaveAsked_ = false;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<FileChanges> listChanges_;
    std::unique_ptr<FileChanges> lockChanges_;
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
