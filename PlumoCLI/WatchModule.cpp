/*
 * Finds the watch module, looks up its entry by name and runs the command in it, returning its
 * status.
 */
#include "WatchModule.h"

#include "CliText.h"
#include "Commands.h"

#include "base/ModuleFile.h"

namespace plumo::cli {

int watchFromModule(const QStringList& args) {
    QStringList fixed;
#ifdef PLUMO_CLI_WATCH_INSTALLED
    fixed << QStringLiteral(PLUMO_CLI_WATCH_INSTALLED);
#endif
    // The cast is unchecked here: `WatchEntry` must match the exported function, which
    // `WatchEntry.cpp` verifies when the module is built.
    const auto entry = reinterpret_cast<WatchEntry>(ModuleFile::entry(
        ModuleFile::find(QStringLiteral("libplumo-cli-watch.so"), {}, fixed), kWatchEntryName));
    if (!entry) {
        err(CliText::tr("Le module des dossiers surveillés de Plumo (libplumo-cli-watch.so) "
                        "est introuvable."));
        return 1;
    }
    return entry(&args);
}

}  // namespace plumo::cli
