#pragma once

#include <QString>
#include <QUrl>

// The application's name, link scheme, desktop identity and support folder.
namespace plumo::AppInfo {

QString name();    // "Plumo"
QString scheme();  // "plumo"
// The reverse-DNS id: D-Bus name, .desktop file, icon and AppStream id.
QString bundleID();
// $XDG_DATA_HOME/Plumo (~/.local/share/Plumo); reading it creates it, ignoring a failure.
QString supportFolder();

// plumo://update
bool isUpdateLink(const QUrl& url);

}  // namespace plumo::AppInfo
