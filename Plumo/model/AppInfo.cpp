/*
 * Gives the application's identity strings and its support folder, and recognises the update link.
 */
#include "AppInfo.h"

#include "ModelText.h"

#include "base/SupportFolder.h"

namespace plumo::AppInfo {

QString name() { return QStringLiteral("Plumo"); }

QString scheme() { return QStringLiteral("plumo"); }

QString bundleID() { return QStringLiteral("app.plumo.Plumo"); }

QString supportFolder() {
    SupportFolder::ensure();
    return SupportFolder::path();
}

bool isUpdateLink(const QUrl& url) {
    return url.scheme() == scheme() && url.host() == QStringLiteral("update");
}

}  // namespace plumo::AppInfo
