#pragma once

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QSocketNotifier;

namespace plumo {

// What a folder watcher reads from the world; tests replace parts.
struct FolderWatcherEnvironment {
    // Nanoseconds since the epoch; none: the system's clock.
    std::function<quint64()> now;
    // inotify_add_watch, or a stand-in that fails as the system would.
    std::function<int(int fd, const QByteArray& path, quint32 mask)> addWatch;
    // How long events are gathered before they are handed over.
    std::chrono::milliseconds latency{500};
};

// Watches folder trees with inotify (one watch per folder) and hands over, on the thread that
// made it, the files created in them or moved into them, gathered over about half a second.
// Its position (`lastEventID`) is a time in nanoseconds since the epoch, a little (`margin`)
// before the last read of events that a delivery handed over: a watcher started from a saved
// position first hands over every file changed since then, which is how files that arrived
// while nothing was watching are found; a file whose event was still on its way is among them.
// A watched folder that disappears is said once and watched again as soon as it exists again,
// through a watch on the nearest folder above it that exists.
class FolderWatcher : public QObject {
    Q_OBJECT

public:
    using OnFiles = std::function<void(const QStringList& files)>;

    using Environment = FolderWatcherEnvironment;

    FolderWatcher(const QStringList& paths, std::optional<quint64> since, OnFiles onFiles,
                  Environment environment = {}, QObject* parent = nullptr);
    ~FolderWatcher() override;
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // How far the position stays behind the events it has handed over.
    static constexpr quint64 margin = 1'000'000'000;

    quint64 lastEventID() const { return lastEventID_; }

    // Reads the events waiting and hands over what they bring, now.
    void flush();
    // Stops watching and forgets the folders; calling it again does nothing.
    void stop();
    bool isRunning() const { return fd_ >= 0; }

    // How many folders are watched now.
    qsizetype watchCount() const { return paths_.size(); }

    // What went wrong so far, in French: a folder that cannot be watched, the system's limit.
    const QStringList& problems() const { return problems_; }

    static quint64 nowNanoseconds();
    // The later of the file's change and modification times, in nanoseconds since the epoch, as
    // the rescan compares them with a position; none when the file cannot be reached.
    static std::optional<quint64> changeTime(const QString& path);

    // "Le dossier surveillé « … » a disparu …", and what is said once it is back.
    static QString lostText(const QString& folder);
    static QString backText(const QString& folder);

Q_SIGNALS:
    // A new entry of `problems`.
    void problem(const QString& text);
    // What `problem` said no longer holds (a folder is back): `text` says so.
    void resolved(const QString& problem, const QString& text);

private:
    enum class Take { none, all, changedSince };

    void readEvents();
    void deliver();
    // Watches a folder and every folder under it; files found are taken as `take` says.
    void addTree(const QString& root, Take take, quint64 since = 0);
    // The watch descriptor, or -1 when the folder cannot be watched.
    int addWatch(const QString& folder);
    void removeTree(const QString& folder);
    void renameTree(const QString& from, const QString& to);
    void rescan(quint64 since);
    void queue(const QString& file);
    void report(const QString& text);
    // A watched folder is gone: said once, then awaited.
    void lose(const QString& root);
    // Brings back the folders awaited that exist again, and keeps a watch on the nearest folder
    // above each of the others.
    void checkMissing();

    QStringList roots_;
    OnFiles onFiles_;
    Environment environment_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer flush_;
    QHash<int, QString> paths_;
    QHash<QString, int> watches_;
    // Folders moved away, waiting for the other half of the move.
    QHash<quint32, QString> movedFrom_;
    QStringList pending_;
    QSet<QString> pendingSet_;
    qsizetype eventsSinceDelivery_ = 0;
    quint64 lastEventID_ = 0;
    // When the last read that lost nothing began: a lost queue is rescanned from there.
    quint64 lastCleanRead_ = 0;
    // When the last read of events began.
    quint64 lastReadStart_ = 0;
    QStringList problems_;
    bool limitReported_ = false;
    // Watched folders that are gone, with the folder above each that is watched meanwhile.
    QHash<QString, QString> missing_;
    // Those folders above, by watch descriptor.
    QHash<int, QString> above_;
};

}  // namespace plumo
