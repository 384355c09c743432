#pragma once

#include <QDir>
#include <QSet>
#include <QString>
#include <QStringList>

// The files a folder hands to a batch when it is dropped, handed over or given with -r.
namespace plumo::FolderMedia {

// What a walk leaves out besides hidden files, links to folders and Plumo's own outputs.
struct Rules {
    // Folders not entered (cleaned absolute paths): the "Convertis" of watched folders, an
    // output folder inside the tree.
    QSet<QString> skipFolders;
    // The order of each folder's entries.
    QDir::SortFlags order = QDir::Name;
};

// The images, videos and sounds under `folder`, recursively, as paths relative to it: hidden
// files and folders left out, links to folders not followed (a loop would never end), and the
// files Plumo wrote itself left out, since they carry its mark (base/SourceMark.h): taking them
// for sources would convert a run's outputs again at every run.
QStringList walk(const QString& folder, const Rules& rules = {});

}  // namespace plumo::FolderMedia
