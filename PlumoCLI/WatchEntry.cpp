#include "Commands.h"
#include "ConversionStart.h"
#include "WatchModule.h"

// The module's one export. Its pieces of plumo-cli and of the core are its own copies, so the
// zygote it starts is its own to end.
extern "C" __attribute__((visibility("default"))) int plumo_cli_watch(const QStringList* args) {
    const int status = plumo::cli::watchCommand(*args);
    plumo::cli::stopConverting();
    return status;
}

// The loader and the module agree on the entry's name and type.
static_assert(sizeof(plumo::cli::kWatchEntryName) > 1);
[[maybe_unused]] static const plumo::cli::WatchEntry kChecked = &plumo_cli_watch;
