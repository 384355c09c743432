#include "WatchModule.h"

#include "CliText.h"
#include "Commands.h"

#include "base/ModuleFile.h"

#include <QFile>

#include <dlfcn.h>

namespace plumo::cli {

int watchFromModule(const QStringList& args) {
    QStringList fixed;
#ifdef PLUMO_CLI_WATCH_INSTALLED
    fixed << QStringLiteral(PLUMO_CLI_WATCH_INSTALLED);
#endif
    const QString path = ModuleFile::find(QStringLiteral("libplumo-cli-watch.so"), {}, fixed);
    // Never unloaded: its libraries keep threads and globals until the end.
    void* module =
        path.isEmpty() ? nullptr : ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    const auto entry =
        module ? reinterpret_cast<WatchEntry>(::dlsym(module, kWatchEntryName)) : nullptr;
    if (!entry) {
        err(CliText::tr("Le module des dossiers surveillés de Plumo (libplumo-cli-watch.so) "
                        "est introuvable."));
        return 1;
    }
    return entry(&args);
}

}  // namespace plumo::cli
