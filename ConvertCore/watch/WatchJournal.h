#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace plumo {

// The files of the watched folders that were taken and not yet seen through, kept in the support
// folder ("watch-journal.json") so that a watcher stopped hard (SIGKILL, a power cut) loses none:
// a file is written in before the watcher's position moves past it, its planned output before
// its conversion starts, and it is marked finished once its result is in the history. At the
// next start the files still taken are taken again, and an output that landed is recognised
// rather than made a second time. Finished files stay until the saved position is past their
// change time, so that the rescan at start does not take them again either.
class WatchJournal {
public:
    // Far more files than ever wait at once; anything larger is not ours.
    static constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;

    enum class State { taken, finished };

    struct Record {
        // The ledger's key of the file.
        QString path;
        State state = State::taken;
        // The file's modification time (nanoseconds) when it was taken, or when it was finished.
        qint64 modified = 0;
        // Where its conversion puts it, once planned.
        std::optional<QString> output;
        // Finished: the file's change time then (nanoseconds), to know when a rescan is past it.
        quint64 changed = 0;

        bool operator==(const Record&) const = default;
    };

    WatchJournal() = default;
    explicit WatchJournal(QString file) : file_(std::move(file)) {}

    const QString& file() const { return file_; }

    // Reads the file; a missing file is an empty journal, one that does not read is kept aside
    // and the journal starts empty.
    void load();
    // Writes it atomically (flushed to disk) when something changed; false when it could not be.
    bool save(QString* error = nullptr);

    const std::vector<Record>& records() const { return records_; }
    const Record* find(const QString& path) const;

    // Taken at this version. A file still taken at the same version keeps its planned output.
    void take(const QString& path, qint64 modified);
    void plan(const QString& path, const QString& output);
    // Seen through: converted, or given up with a history entry.
    void finish(const QString& path, qint64 modified, quint64 changed);
    // Let go without a result (it vanished, or never settled): nothing to take again.
    void drop(const QString& path);
    // Forgets the finished files changed before `position`, which a rescan from there does not
    // reach; none: every finished file.
    void prune(std::optional<quint64> position);

    // The files still taken, in the order they were taken.
    QStringList taken() const;
    // The planned outputs of the files still taken.
    QSet<QString> outputs() const;

    static QByteArray encode(const std::vector<Record>& records);
    // Throws Json::Error.
    static std::vector<Record> decode(const QByteArray& bytes);

private:
    Record* findMutable(const QString& path);

    QString file_;
    std::vector<Record> records_;
    bool changed_ = false;
};

}  // namespace plumo
