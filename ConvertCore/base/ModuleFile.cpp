/*
 * Builds an ordered list of candidate paths for a module, returns the first that is a file, and
 * looks a symbol up in it. An empty result from the search can go straight to the lookup, which
 * answers null.
 */
#include "base/ModuleFile.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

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

void* entry(const QString& path, const char* symbol) {
    if (path.isEmpty()) return nullptr;
    // RTLD_NOW makes a module with unresolved functions fail here instead of at a later call.
    void* module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    return module ? ::dlsym(module, symbol) : nullptr;
}

}  // namespace plumo::ModuleFile
