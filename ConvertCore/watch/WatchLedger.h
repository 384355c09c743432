#pragma once

#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QString>

#include <limits>

namespace plumo {

// Which files of the watched folders are being converted, and which were, with the modification
// time they had then: keeps two tasks off one file and an unchanged file from being converted
// again. In memory only, on the main thread.
struct WatchLedger {
    // Never equal to a real modification time, so such a file is taken at its next event.
    static constexpr qint64 distantPast = std::numeric_limits<qint64>::min();

    // Keyed by the standardized path ("." and ".." resolved, links kept).
    QSet<QString> busy;
    QHash<QString, qint64> done;

    bool operator==(const WatchLedger&) const = default;

    // Reserves the file for one conversion; false when it is already reserved, or was handled
    // and has not been modified since.
    bool claim(const QString& path);
    // Releases the reservation and records the file as handled.
    void finish(const QString& path);

    static QString key(const QString& path);
    // The file's modification time as recorded here: `distantPast` when it cannot be read.
    static qint64 modifiedTime(const QString& path);
};

}  // namespace plumo

Q_DECLARE_METATYPE(plumo::WatchLedger)
