#pragma once

#include "media/MediaKind.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace plumo::cli {

// One file to convert, and where under the output folder it goes.
struct InputFile {
    QString path;  // absolute, cleaned
    // The folder under `--output` that keeps the structure of a folder given with -r ("" for
    // a file given by itself, "a/b" for FOLDER/a/b/x.jpg).
    QString subFolder;
};

// What could not be taken, with the French line that says why.
struct Refusal {
    QString path;
    QString error;  // the history entry's error text
    QString line;   // the whole line for standard error
};

struct Inputs {
    std::vector<InputFile> files;
    std::vector<Refusal> refusals;
};

// The paths read from a `--files-from` list: one a line, or separated by NUL bytes. Empty lines
// and a final separator are ignored; names are taken as the bytes they are.
QStringList pathsFromList(const QByteArray& list, bool nullSeparated);

// Reads a `--files-from` argument ("-" is standard input); none with a French message.
std::optional<QByteArray> readList(const QString& argument, QString* error);

// The files to convert, in the order given: each file as it is; a folder refused without
// `recursive`, else its images, videos and sounds as batch/FolderMedia.h walks it, without what
// is inside `skipFolders` (the output folder and the watched folders' "Convertis", whose results
// are not sources). Names of no known kind and missing files are refusals; with `only`, the
// files of other kinds are left out quietly.
Inputs gatherInputs(const QStringList& arguments, bool recursive, const QSet<MediaKind>& only,
                    const QSet<QString>& skipFolders = {});

}  // namespace plumo::cli
