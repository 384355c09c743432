#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace plumo {

class Model;

// The paths with each folder replaced by the images, videos and sounds inside it, recursively,
// as batch/FolderMedia.h walks them (Plumo's own outputs left out), entries in name order,
// without the folders in `skipFolders`. Files stay as given, media or not, for `Model::add` to
// judge.
QStringList expandFolders(const QStringList& paths, const QSet<QString>& skipFolders = {});

// `Model::add` of what the folders among the paths hold, under the same rules and messages; a
// folder without any media counts as one file that is not media. The files among the paths are
// added at once; the folders are walked on a thread, their media added in batches on the main
// thread as they are found (after this returns).
void addWithFolders(Model& model, const QStringList& paths);

// Asks for a folder ("Ajouter") and adds the media inside it; cancelling does nothing.
void addFolderWithPanel(Model& model);

}  // namespace plumo
