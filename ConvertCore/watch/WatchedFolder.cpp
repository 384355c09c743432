/*
 * Derives a watched folder's cleaned path, output folder and display name from the stored `path`.
 */
#include "watch/WatchedFolder.h"

#include "base/FilePaths.h"
#include "watch/Watch.h"

#include <QDir>

namespace plumo {

QString WatchedFolder::url() const { return QDir::cleanPath(path); }

QString WatchedFolder::outputFolder() const {
    // The root already ends in "/", so a second one is not added.
    const QString folder = url();
    return (folder == QLatin1String("/") ? folder : folder + QLatin1Char('/')) +
           Watch::outputName();
}

QString WatchedFolder::displayName() const { return FilePaths::fileName(url()); }

}  // namespace plumo
