/*
 * Turns command-line arguments and path lists into the files of a batch. readList() fetches the
 * raw bytes of a list, pathsFromList() cuts them into names, and gatherInputs() sorts arguments
 * into files and refusals, walking folders when asked. A refused argument does not stop the
 * others, and an argument given twice is taken twice.
 */
#include "InputFiles.h"

#include "CliText.h"

#include "FileArgument.h"

#include "base/SourceFile.h"

#include "base/ConvertError.h"
#include "base/FilePaths.h"
#include "batch/FolderMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace plumo::cli {

namespace {

// A lone / stays, since the root has no shorter name.
QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

}  // namespace

QStringList pathsFromList(const QByteArray& list, bool nullSeparated) {
    QStringList paths;
    for (QByteArray item : list.split(nullSeparated ? '\0' : '\n')) {
        // Lists with CRLF line ends leave a \r on each name; with NUL separators it belongs to the
        // name and stays.
        if (!nullSeparated && item.endsWith('\r')) item.chop(1);
        if (!item.isEmpty()) paths << QFile::decodeName(item);
    }
    return paths;
}

// An empty list is a success with no bytes; only a list that does not open gives none and sets
// *error.
std::optional<QByteArray> readList(const QString& argument, QString* error) {
    QFile file;
    const bool opened = argument == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(argument), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *error = CliText::tr("La liste « %1 » ne s’ouvre pas : %2")
                     .arg(argument, ConvertError::fromErrno(errno).description());
        return std::nullopt;
    }
    return file.readAll();
}

Inputs gatherInputs(const QStringList& arguments, bool recursive, const QSet<MediaKind>& only,
                    const QSet<QString>& skipFolders) {
    Inputs inputs;
    // Without a filter each path passes, even one of no known kind, which is refused further down
    // with a reason.
    const auto wanted = [&](const QString& path) {
        const auto kind = MediaKinds::of(path);
        return only.isEmpty() || (kind && only.contains(*kind));
    };
    const auto refuse = [&](const QString& path, const ConvertError& error) {
        const QString text = error.description();
        inputs.refusals.push_back(
            {path, text, CliText::tr("%1 : %2").arg(FilePaths::fileName(path), text)});
    };
    for (const QString& argument : arguments) {
        const QString path = QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
        const QFileInfo info(path);
        if (info.isDir()) {
            if (!recursive) {
                const QString text =
                    CliText::tr(
                        "%1 est un dossier : ajoute -r pour convertir ce qu’il contient.")
                        .arg(withoutTrailingSlash(argument));
                inputs.refusals.push_back({path, text, text});
                continue;
            }
            // Inside a folder, only what Plumo converts is taken; the rest is not an error.
            for (const QString& relative : FolderMedia::walk(path, {skipFolders})) {
                if (!wanted(relative)) continue;
                // For a/b/x.jpg the last slash is at 3 and the subfolder is a/b; for x.jpg there
                // is none and it is empty.
                const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
                inputs.files.push_back({path + QLatin1Char('/') + relative,
                                        slash < 0 ? QString() : relative.left(slash)});
            }
            continue;
        }
        // Tested before the checks below, so with a filter a file of another or unknown kind is
        // dropped without a refusal, even when missing.
        if (!only.isEmpty() && !wanted(path)) continue;
        if (auto unnamed = unreadableName(argument))
            refuse(path, *unnamed);
        else if (!MediaKinds::of(path))
            refuse(path, ConvertError::notMedia());
        else if (auto bad = SourceFile::problem(path))
            refuse(path, *bad);
        else
            inputs.files.push_back({path, QString()});
    }
    return inputs;
}

}  // namespace plumo::cli
