#pragma once

#include "Panels.h"
#include "QueueItem.h"
#include "Screen.h"

#include "base/Tools.h"
#include "batch/Batch.h"
#include "batch/HistoryEntry.h"
#include "batch/HistoryStore.h"
#include "batch/Workers.h"
#include "media/ConversionSettings.h"
#include "media/MediaKind.h"
#include "presets/Preset.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetStore.h"
#include "watch/FolderWatcher.h"
#include "watch/StableWait.h"
#include "watch/WatchLedger.h"
#include "watch/WatchService.h"
#include "watch/WatchStore.h"
#include "watch/WatchedFolder.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace plumo {
class HistoryWriter;
}

namespace plumo {

using OptionalScreen = std::optional<Screen>;
using OptionalText = std::optional<QString>;
using PresetList = std::vector<Preset>;
using QueueList = std::vector<QueueItem>;
using HistoryList = std::vector<HistoryEntry>;
using WatchedList = std::vector<WatchedFolder>;

// What the model reads from the world; tests replace each part.
struct ModelEnvironment {
    // Looks for cwebp and ffmpeg, at start-up and on each activation.
    std::function<Tools::Paths()> findTools = &Tools::Paths::found;
    // The batches' processor count, clock, converter and conversion limit. Its `stop`,
    // `onStart`, `onProgress` and `onStopped` are the model's own and are replaced.
    Batch::Environment batch;
    // The open and save panels; none means every panel is cancelled.
    Panels* panels = nullptr;
    // Watched folders: the wait for a file to settle (none: timers; tests run it without
    // sleeping), the watcher's clock and inotify, the notice token (none: the Secret Service).
    Watch::Sleep watchSleep;
    FolderWatcher::Environment watcher;
    NoticeTokenReader noticeToken;
};

// The one observable object of the application: the current settings, the queue, the history,
// the tools, the presets and the watched folders, and the interactive conversion flow. Lives on
// the main thread; every property announces a change, and setting an equal value announces
// nothing. Runs under a QCoreApplication: no window needed.
class Model : public QObject {
    Q_OBJECT
    Q_PROPERTY(plumo::OptionalScreen screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(
        plumo::ConversionSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(plumo::MediaKind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(plumo::OptionalText presetID READ presetID WRITE setPresetID NOTIFY presetIDChanged)
    Q_PROPERTY(plumo::PresetList userPresets READ userPresets NOTIFY userPresetsChanged)
    Q_PROPERTY(plumo::QueueList queue READ queue NOTIFY queueChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(int done READ done NOTIFY doneChanged)
    Q_PROPERTY(plumo::HistoryList history READ history WRITE setHistory NOTIFY historyChanged)
    Q_PROPERTY(
        plumo::HistoryList lastBatch READ lastBatch WRITE setLastBatch NOTIFY lastBatchChanged)
    Q_PROPERTY(QStringList conflicts READ conflicts WRITE setConflicts NOTIFY conflictsChanged)
    Q_PROPERTY(plumo::OptionalText message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(plumo::OptionalText cwebp READ cwebp WRITE setCwebp NOTIFY cwebpChanged)
    Q_PROPERTY(plumo::OptionalText ffmpeg READ ffmpeg WRITE setFfmpeg NOTIFY ffmpegChanged)
    Q_PROPERTY(plumo::WatchedList watched READ watched NOTIFY watchedChanged)
    Q_PROPERTY(plumo::FolderWatcher* watcher READ watcher NOTIFY watcherChanged)
    Q_PROPERTY(plumo::WatchLedger ledger READ ledger NOTIFY ledgerChanged)
    Q_PROPERTY(plumo::OptionalText outputFolder READ outputFolder WRITE setOutputFolder NOTIFY
                   outputFolderChanged)
    Q_PROPERTY(plumo::PresetStore presetStore READ presetStore CONSTANT)
    Q_PROPERTY(plumo::HistoryStore historyStore READ historyStore CONSTANT)
    Q_PROPERTY(plumo::WatchStore watchStore READ watchStore CONSTANT)
    Q_PROPERTY(QSettings* defaults READ defaults CONSTANT)
    // Outputs take their source's modification time; the defaults key `keepDates`.
    Q_PROPERTY(bool keepDates READ keepDates WRITE setKeepDates NOTIFY keepDatesChanged)
    // Not a stored field: true from `stop()` until the stopped batch has ended.
    Q_PROPERTY(bool stopping READ stopping NOTIFY stoppingChanged)

public:
    using Environment = ModelEnvironment;

    // Makes the support folder, loads the stores from it and reads the defaults.
    Model(const QString& folder, QSettings* defaults, Environment environment = {},
          QObject* parent = nullptr);

    // How the batches run their workers unless the environment says: nicer than the window, so
    // that a batch filling the processors leaves the window's own thread its turn at once.
    static const Workers::Settings& backgroundWorkers();
    static constexpr int backgroundNiceness = 10;

    // Stops a running batch and waits for it.
    ~Model() override;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // The application's single model, on the user's support folder and QSettings, made on first
    // use.
    static Model& shared();

    // The fields, in their order.
    const OptionalScreen& screen() const { return screen_; }
    void setScreen(const OptionalScreen& screen);
    const ConversionSettings& settings() const { return settings_; }
    void setSettings(const ConversionSettings& settings);
    MediaKind kind() const { return kind_; }
    void setKind(MediaKind kind);
    const OptionalText& presetID() const { return presetID_; }
    void setPresetID(const OptionalText& id);
    const PresetList& userPresets() const { return library_.userPresets(); }
    const QueueList& queue() const { return queue_; }
    bool running() const { return running_; }
    int done() const { return done_; }
    const HistoryList& history() const { return history_; }
    void setHistory(const HistoryList& history);
    const HistoryList& lastBatch() const { return lastBatch_; }
    void setLastBatch(const HistoryList& entries);
    const QStringList& conflicts() const { return conflicts_; }
    void setConflicts(const QStringList& conflicts);
    const OptionalText& message() const { return message_; }
    void setMessage(const OptionalText& message);
    const OptionalText& cwebp() const { return cwebp_; }
    void setCwebp(const OptionalText& path);
    const OptionalText& ffmpeg() const { return ffmpeg_; }
    void setFfmpeg(const OptionalText& path);
    const OptionalText& outputFolder() const { return outputFolder_; }
    // Also written under `outputFolder` in the defaults, or removed there when none.
    void setOutputFolder(const OptionalText& folder);
    const PresetStore& presetStore() const { return library_.store(); }
    // Where the history is kept; it is written through saveHistory().
    const HistoryStore& historyStore() const { return historyStore_; }
    QSettings* defaults() const { return defaults_; }
    bool stopping() const { return stopping_; }
    bool keepDates() const { return keepDates_; }
    // Also written under `keepDates` in the defaults.
    void setKeepDates(bool keep);
    // Gives a converted file its source's modification time when `keepDates` is on.
    void keepDateOf(const HistoryEntry& entry) const;

    // The panels the window hands in once it exists; none cancels every panel.
    void setPanels(Panels* panels) { environment_.panels = panels; }
    Panels* panels() const { return environment_.panels; }

    // The queue and the interactive batch.
    // Queues the new files whose kind is known; paths are made absolute and standardized.
    void add(const QStringList& paths);
    // Local file URLs as dropped; any other URL counts as a file that is not media.
    void add(const QList<QUrl>& urls);
    // Asks for files ("Ajouter": images, videos, sounds) and adds them.
    void addWithPanel();
    // The paths of the waiting items, in queue order.
    QStringList pending() const;
    // Begins a batch: WebP without cwebp becomes JPEG, then the conflicts are asked about or the
    // batch runs at once.
    void start();
    // Plans the waiting files with this answer and runs them.
    void run(ConflictChoice choice);
    // Stops the running batch: conversions under way are cancelled, the unfinished items go
    // back to waiting; `running` becomes false once every conversion has returned.
    void stop();
    void setState(const QUuid& id, const QueueItem::State& state);
    // Records one result of the running batch.
    void finished(const QUuid& id, const HistoryEntry& entry);
    // Empties the queue and the count, only when no batch runs.
    void clearQueue();
    // Empties the history and the last batch, and writes the empty history.
    void clearHistory();
    // Writes the whole history to its store, off the main thread.
    void saveHistory();
    // Returns once every store write asked so far has been done.
    void flushStores();
    // The fraction done of an item while it is working (0 to 1); none otherwise.
    std::optional<double> progress(const QUuid& id) const;
    // The batch's reports arrive here: only a working item's fraction, only when it grows.
    void setProgress(const QUuid& id, double fraction);
    // Whether a working item is really under way: a worker took it. Until then it waits for a
    // place (the batch's width, the conversions of watched folders) and shows so.
    bool taken(const QUuid& id) const { return taken_.contains(id); }
    // After a stop, what the banner says of the files that went back to waiting.
    static QString stoppedMessage(int count);

    // The settings of the current kind.
    PresetOptions currentOptions() const;

    // Tools and output folder.
    // Looks for the tools again; clears a missing-tool message once its tool is there.
    void findTools();
    // Asks for a folder ("Choisir") and makes it the output folder.
    void chooseOutputFolder();

    // Presets.
    // Built-in presets first, then the user's.
    std::vector<Preset> allPresets() const { return library_.all(); }
    // The first preset with this id in allPresets().
    std::optional<Preset> presetByID(const QString& id) const { return library_.byID(id); }
    // Makes the preset's options the current ones for its kind.
    void apply(const Preset& preset);
    // A new user preset from the current kind's settings, selected.
    void saveCurrent(const QString& name);
    // `delete` in the design's words: removes the user preset with this one's id.
    void deletePreset(const Preset& preset);
    // Asks for preset files and adds what they hold; one store write.
    void importPreset();
    // Asks where to write the preset, then writes it.
    void exportPreset(const Preset& preset);
    // Writes the user's presets; the message when it fails.
    bool persistPresets();

    // Hand-over from outside the window (ModelHandOver.cpp).
    // Files of a plumo://convert link: to the conversion screen, queued, the preset (by id or
    // name) applied, and the message when some files were refused.
    void handOver(const QList<QUrl>& files, const std::optional<QString>& preset, int refused);
    static QString handOverRefusedMessage();
    // Watched folders (ModelWatch.cpp).
    const WatchedList& watched() const { return watching_->watched(); }
    FolderWatcher* watcher() const { return watching_->watcher(); }
    const WatchLedger& ledger() const { return watching_->ledger(); }
    const WatchStore& watchStore() const { return watching_->store(); }
    // Replaces the running watcher by one over every watched folder, from `since` (none: from
    // now), and saves its position.
    void restartWatcher(std::optional<quint64> since);
    // Records one result of a watched folder in the history.
    void watchedDone(const HistoryEntry& entry);
    // Asks for a folder ("Surveiller") and watches it with the web preset.
    void addWatchedFolder();
    void removeWatched(const WatchedFolder& folder);
    void setPreset(const QString& id, const WatchedFolder& folder);
    // Writes the list (the message when it fails) and restarts the watcher from now.
    bool persistWatched();
    // Whether another Plumo process (the window or `plumo-cli watch`) watches the folders.
    bool watchedElsewhere() const { return watching_->watchedElsewhere(); }
    // Watched conversions under way, and notices not yet answered.
    int watchConversions() const { return watching_->conversions(); }
    int noticesInFlight() const { return watching_->noticesInFlight(); }

public Q_SLOTS:
    // The application became active: the window connects Qt's application-state change here.
    void applicationBecameActive();

Q_SIGNALS:
    void screenChanged();
    void settingsChanged();
    void kindChanged();
    void presetIDChanged();
    void userPresetsChanged();
    void queueChanged();
    void runningChanged();
    void doneChanged();
    void historyChanged();
    void lastBatchChanged();
    void conflictsChanged();
    void messageChanged();
    void cwebpChanged();
    void ffmpegChanged();
    void outputFolderChanged();
    void stoppingChanged();
    void keepDatesChanged();
    // The fraction done of a working item grew; at most ten times a second per item.
    void progressChanged(const QUuid& id, double fraction);
    // A working item was taken by a worker (`taken` became true).
    void itemTaken(const QUuid& id);
    void watchedChanged();
    void watcherChanged();
    void ledgerChanged();
    // One result of a watched folder, after it reached the history.
    void watchedResult(const plumo::HistoryEntry& entry);
    void watchConversionsChanged();
    void noticesInFlightChanged();

private:
    // Start-up step for the watched folders: loads them and starts their watcher.
    void startWatching();

    void setQueue(QueueList queue);
    void setRunning(bool running);
    void setDone(int done);
    void setStopping(bool stopping);
    void setTaken(const QUuid& id);
    // The batch has returned: the unfinished items are waiting again, the history is written.
    void batchEnded(const std::vector<QUuid>& ids);
    Tools::Paths tools() const { return {cwebp_, ffmpeg_}; }
    // cwebp and ffmpeg as the environment finds them now.
    Tools::Paths discoverTools() const;

    QString folder_;
    QSettings* defaults_;
    Environment environment_;

    OptionalScreen screen_ = Screen::convertir;
    ConversionSettings settings_;
    MediaKind kind_ = MediaKind::image;
    OptionalText presetID_;
    QueueList queue_;
    bool running_ = false;
    int done_ = 0;
    HistoryList history_;
    HistoryList lastBatch_;
    QStringList conflicts_;
    OptionalText message_;
    OptionalText cwebp_;
    OptionalText ffmpeg_;
    OptionalText outputFolder_;
    PresetLibrary library_;
    // Only ever written through historyWriter_, off the main thread: saveHistory().
    const HistoryStore historyStore_;
    std::unique_ptr<HistoryWriter> historyWriter_;
    bool stopping_ = false;
    bool keepDates_ = false;

    // The paths in the queue, for `add`'s freshness test.
    QSet<QString> queued_;
    QHash<QUuid, double> progress_;
    QSet<QUuid> taken_;
    std::unique_ptr<Batch::StopFlag> stop_;
    std::unique_ptr<QThread> batch_;

    // Watched folders (ModelWatch.cpp): the same pieces as `plumo-cli watch`. Last, so that it
    // goes first: it stops and waits for the watched conversions, which post their results to
    // this model.
    std::unique_ptr<WatchService> watching_;
};

}  // namespace plumo
