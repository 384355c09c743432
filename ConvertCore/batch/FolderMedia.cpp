/*
 * Walks a folder depth first and lists the media files under it as paths relative to that folder.
 * The root is cleaned once, then the recursion carries the relative part alone, so the absolute
 * paths compared with skipFolders are all built from the same cleaned root.
 */
#include "batch/FolderMedia.h"

#include "base/SourceMark.h"
#include "media/MediaKind.h"

#include <QFileInfo>

namespace plumo::FolderMedia {

namespace {

void collect(const QString& root, const QString& relative, const Rules& rules, QStringList* found) {
    const QString folder = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, rules.order);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.'))) continue;
        const QString path = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        if (entry.isDir()) {
            // A link to a folder ends here: it is neither entered nor listed, even when its name
            // looks like a media file's.
            if (!entry.isSymLink() && !rules.skipFolders.contains(root + QLatin1Char('/') + path))
                collect(root, path, rules, found);
        } else if (MediaKinds::of(name) && !SourceMark::marked(entry.filePath())) {
            *found << path;
        }
    }
}

}  // namespace

QStringList walk(const QString& folder, const Rules& rules) {
    QStringList found;
    collect(QDir::cleanPath(folder), QString(), rules, &found);
    return found;
}

}  // namespace plumo::FolderMedia
