/*
 * Refuses file arguments whose names were damaged in decoding, and clears stale work folders.
 */
#include "FileArgument.h"

#include "CliText.h"

#include "base/FilePaths.h"
#include "base/WorkFolder.h"

#include <QFileInfo>

namespace plumo::cli {

std::optional<ConvertError> unreadableName(const QString& argument) {
    // Without U+FFFD nothing was replaced, so the disk is not consulted.
    if (!argument.contains(QChar::ReplacementCharacter)) return std::nullopt;
    // A real name may hold U+FFFD itself.
    if (FilePaths::exists(QFileInfo(argument).absoluteFilePath())) return std::nullopt;
    return ConvertError::system(
        CliText::tr("Le nom de ce fichier n’est pas lisible (il n’est pas écrit en UTF-8) : "
                       "renomme-le pour que Plumo puisse l’ouvrir."));
}

// The result is dropped on purpose: a failed cleanup stops nothing.
void removeLeftovers() { (void)WorkFolder::removeStale(); }

}  // namespace plumo::cli
