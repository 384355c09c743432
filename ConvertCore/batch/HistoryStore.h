#pragma once

#include "batch/HistoryEntry.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace plumo {

// The history kept across launches in "history.json": a compact array of entries, newest first.
class HistoryStore {
public:
    static constexpr qsizetype limit = 300;
    // A history of 300 entries is far below this; anything larger is not ours.
    static constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;

    explicit HistoryStore(QString file) : file_(std::move(file)) {}

    const QString& file() const { return file_; }

    // The entries in the file's order; empty when the file is missing or does not load.
    std::vector<HistoryEntry> load();

    // Writes the first `limit` entries atomically. A file that failed to load is first kept
    // aside, so a damaged or newer history is never overwritten; if that cannot be done,
    // nothing is written. The French reason in `error`.
    bool save(const std::vector<HistoryEntry>& entries, QString* error = nullptr);

    // Whether the last load found a file it could not read, still to be kept aside.
    bool loadFailed() const { return loadFailed_; }
    // What the user is told, once, when the last load found such a file.
    QString unreadableMessage() const;
    // Where that file went at the last save, if it was moved.
    const std::optional<QString>& keptAside() const { return keptAside_; }

    // The file form, for the stores and for `plumo-cli convert --json`.
    static QJsonObject toJson(const HistoryEntry& entry);
    // Throws Json::Error on anything but a well-formed entry.
    static HistoryEntry fromJson(const QJsonValue& value);
    static QByteArray encode(const std::vector<HistoryEntry>& entries);
    // Throws Json::Error.
    static std::vector<HistoryEntry> decode(const QByteArray& bytes);

private:
    QString file_;
    bool loadFailed_ = false;
    std::optional<QString> keptAside_;
};

}  // namespace plumo
