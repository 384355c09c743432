#pragma once

#include "media/MediaKind.h"
#include "watch/WatchedFolder.h"

#include <QSet>
#include <QString>

#include <sys/types.h>

#include <vector>

// The rules that decide which file of a watched folder is converted.
namespace plumo::Watch {

// The sub-folder that receives the outputs: "Convertis".
const QString& outputName();

// The "Convertis" folders of these watched folders, cleaned: what a folder walked for sources
// leaves out (batch/FolderMedia.h).
QSet<QString> outputFolders(const std::vector<WatchedFolder>& watched);

// Extensions of downloads still in progress, lower case.
const QSet<QString>& partial();

// Whether the file is to be converted for `folder`, whose preset converts `kind`. Symbolic links
// are resolved on both sides; outputs, hidden files, partial downloads and files whose contents
// are not on this machine yet are refused. Does not test that the file exists.
bool wants(const QString& path, const WatchedFolder& folder, MediaKind kind);

// Linux has no "contents not local" flag. A cloud placeholder on a FUSE mount (the way cloud
// drives are mounted here) reports a size but no allocated blocks; on other file systems the same
// figures mean a sparse file or a write not yet flushed (ZFS), which are local.
bool isPlaceholder(qint64 size, qint64 blocks, qint64 fileSystemType);
// The same test on a file, without following a final symbolic link.
bool contentsNotLocal(const QString& path);

}  // namespace plumo::Watch
