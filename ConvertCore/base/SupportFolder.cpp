#include "SupportFolder.h"

#include <QDir>

namespace plumo::SupportFolder {

QString path() {
    // A relative or empty XDG_DATA_HOME is to be ignored, as the XDG rules say.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Plumo"));
}

QString file(const QString& name) { return path() + QLatin1Char('/') + name; }

bool ensure() { return QDir().mkpath(path()); }

}  // namespace plumo::SupportFolder
