#pragma once

#include "watch/WatchedFolder.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

namespace plumo {

// The watched folders kept across launches in "watched.json": a compact array of
// {"id", "path", "presetID"} objects, keys spelled exactly so.
class WatchStore {
public:
    // A few folders take a few hundred bytes; anything this large is not ours.
    static constexpr qint64 maxFileBytes = 4LL * 1024 * 1024;

    WatchStore() = default;
    explicit WatchStore(QString file) : file_(std::move(file)) {}

    // "watched.json" in the support folder.
    static WatchStore standard();

    const QString& file() const { return file_; }

    // The folders in the file's order; empty when the file is missing or does not load.
    std::vector<WatchedFolder> load();

    // Writes the list atomically. A file that failed to load is first kept aside, so that a
    // damaged or newer list is never overwritten; if that cannot be done, nothing is written.
    // The French reason in `error`.
    bool save(const std::vector<WatchedFolder>& folders, QString* error = nullptr);

    // Whether the last load found a file it could not read, still to be kept aside.
    bool loadFailed() const { return loadFailed_; }
    // Where that file went at the last save, if it was moved.
    const std::optional<QString>& keptAside() const { return keptAside_; }

    static QByteArray encode(const std::vector<WatchedFolder>& folders);
    // Throws Json::Error.
    static std::vector<WatchedFolder> decode(const QByteArray& bytes);

    bool operator==(const WatchStore& other) const { return file_ == other.file_; }

private:
    QString file_;
    bool loadFailed_ = false;
    std::optional<QString> keptAside_;
};

}  // namespace plumo

Q_DECLARE_METATYPE(plumo::WatchStore)
