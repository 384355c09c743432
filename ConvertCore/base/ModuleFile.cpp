#include "base/ModuleFile.h"

#include <QFileInfo>

namespace plumo::ModuleFile {

QString find(const QString& name, const QStringList& given, const QStringList& fixed) {
    QStringList candidates = given;
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty()) {
        const QString folder = QFileInfo(self).absolutePath();
        candidates << folder + QStringLiteral("/../lib/plumo/") + name
                   << folder + QLatin1Char('/') + name;
    }
    candidates << fixed;
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile()) return QFileInfo(c).canonicalFilePath();
    return QString();
}

}  // namespace plumo::ModuleFile
