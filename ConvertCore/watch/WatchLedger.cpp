/*
 * Compares file times to decide whether a path may be claimed; a successful claim() needs a later
 * finish(), since a path left in busy is refused from then on.
 */
#include "watch/WatchLedger.h"

#include "base/FilePaths.h"
#include "watch/StableWait.h"

#include <optional>

namespace plumo {

namespace {

std::optional<qint64> modified(const QString& path) {
    const std::optional<Watch::Reading> r = Watch::reading(path);
    return r ? r->modified : std::nullopt;
}

}  // namespace

QString WatchLedger::key(const QString& path) { return FilePaths::standardized(path); }

qint64 WatchLedger::modifiedTime(const QString& path) {
    return modified(path).value_or(distantPast);
}

bool WatchLedger::claim(const QString& path) {
    const QString k = key(path);
    if (busy.contains(k)) return false;
    if (const auto seen = done.constFind(k); seen != done.constEnd()) {
        const std::optional<qint64> now = modified(path);
        // An unreadable time never matches, so the claim goes ahead; neither does the distantPast
        // that finish() records for such a file.
        if (now && *now == *seen) return false;
    }
    busy.insert(k);
    return true;
}

void WatchLedger::finish(const QString& path) {
    const QString k = key(path);
    busy.remove(k);
    done.insert(k, modifiedTime(path));
}

}  // namespace plumo
