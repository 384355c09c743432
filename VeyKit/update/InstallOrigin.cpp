#include "update/InstallOrigin.h"

#include "KitText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace vey {

namespace {

// Whether dpkg lists the program as a file of the package: installed from a .deb, not merely
// built on a machine where the package name happens to exist.
bool installedByPackage(const QString& program, const QString& package, const QString& dpkgInfo) {
    QFile list(dpkgInfo + QLatin1Char('/') + package + QStringLiteral(".list"));
    if (!list.open(QIODevice::ReadOnly)) return false;
    QSet<QString> files;
    while (!list.atEnd()) files.insert(QString::fromUtf8(list.readLine()).trimmed());
    const QString canonical = QFileInfo(program).canonicalFilePath();
    return files.contains(QDir::cleanPath(program)) ||
           (!canonical.isEmpty() && files.contains(canonical));
}

}  // namespace

QString installOriginText(const QString& appName, const QString& program, const QString& package,
                          const QString& dpkgInfo) {
    if (installedByPackage(program, package, dpkgInfo)) {
        return KitText::tr(
                   "%1 a été installé par le paquet « %2 » : ses mises à jour viennent "
                   "de là où tu as pris ce paquet.")
            .arg(appName, package);
    }
    return KitText::tr(
               "%1 a été construit depuis ses sources et tourne depuis « %2 » : "
               "pour une version plus récente, reconstruis-le depuis des sources plus "
               "récentes.")
        .arg(appName, QFileInfo(program).absolutePath());
}

}  // namespace vey
