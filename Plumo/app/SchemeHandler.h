#pragma once

#include <QString>
#include <QStringList>

// Whether some desktop application declares that it opens links of a scheme.
namespace plumo::SchemeHandler {

// Looks for x-scheme-handler/<scheme> in the mimeapps.list files of the XDG config folders and
// in the desktop entries of the XDG data folders (the cache, then each .desktop file).
bool exists(const QString& scheme);
bool exists(const QString& scheme, const QStringList& configFolders,
            const QStringList& dataFolders);

}  // namespace plumo::SchemeHandler
