#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

namespace plumo {

// A folder whose new files are converted with one preset into its "Convertis" sub-folder.
struct WatchedFolder {
    QUuid id = QUuid::createUuid();
    // Absolute, as the folder chooser gave it.
    QString path;
    QString presetID;

    bool operator==(const WatchedFolder&) const = default;

    // The path as a folder: cleaned, no trailing "/".
    QString url() const;
    // "Convertis" inside it.
    QString outputFolder() const;
    // The last component of the path, as notices name the folder.
    QString displayName() const;
};

}  // namespace plumo

Q_DECLARE_METATYPE(plumo::WatchedFolder)
