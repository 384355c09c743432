#pragma once

#include "Json.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

// Reading and writing the small JSON files Plumo keeps (stores, preset files).
namespace plumo::StoreFile {

enum class ReadStatus { ok, missing, notRegular, tooLarge, unreadable };

struct ReadResult {
    ReadStatus status = ReadStatus::unreadable;
    QByteArray bytes;
};

// Reads a whole regular file of at most `maxBytes`. Never follows a symbolic link at the last
// component into something that is not a regular file, never blocks on a FIFO or device.
ReadResult read(const QString& path, qint64 maxBytes);

// Writes the bytes to a temporary file in the same folder, flushes it to disk and renames it over
// `path`, so a crash never leaves half a file. The system's French description in `error`.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Moves a store that does not load out of the way, beside it, under a name that says so
// ("history.json.illisible-20261231-055500"), so that the next save cannot overwrite it.
// Returns the new path, or none when nothing was there or it could not be moved.
std::optional<QString> keepAside(const QString& path);

// How a store is written over what is on disk.
struct StoreWrite {
    // The file there did not load: move it aside first, and write nothing if that fails.
    bool keepCurrentAside = false;
    // The reason given when it could not be moved aside.
    QString cannotKeepAside;
};

// Writes a store whole: makes its folder, keeps a file that did not load aside when asked, then
// writes atomically. Where the old file went in `keptAt`; the French reason in `error`.
bool writeStore(const QString& path, const QByteArray& bytes, const StoreWrite& how,
                QString* error = nullptr, std::optional<QString>* keptAt = nullptr);

// A store read whole and decoded by `decode` (which throws Json::Error): an empty value when the
// file is missing, and an empty value with `unreadable` set when something is there that does not
// read, so that the next save keeps it aside.
template <class T, class Decode>
T load(const QString& path, qint64 maxBytes, Decode decode, bool& unreadable) {
    unreadable = false;
    const ReadResult read_ = read(path, maxBytes);
    if (read_.status == ReadStatus::missing) return T{};
    if (read_.status == ReadStatus::ok) {
        try {
            return decode(read_.bytes);
        } catch (const Json::Error&) {
        }
    }
    unreadable = true;
    return T{};
}

// Writes a store over one that may not have loaded: that one is kept aside first (where it went
// in `keptAside`), and once it is, `unreadable` is cleared. `cannotKeepAside` is the reason given
// when it cannot be moved, and then nothing is written.
bool save(const QString& path, const QByteArray& bytes, bool& unreadable,
          std::optional<QString>& keptAside, const QString& cannotKeepAside,
          QString* error = nullptr);

// A UUID in its 36-character form, either case; throws Json::Error naming `where`.
QUuid uuid(const QString& text, const QString& where);

}  // namespace plumo::StoreFile
