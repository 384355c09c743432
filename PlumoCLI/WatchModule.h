#pragma once

#include <QStringList>

// `plumo-cli watch` lives in a module of its own, loaded when that command runs: it needs the
// network, the Secret Service and D-Bus, which no other command loads.
namespace plumo::cli {

// The module's entry: runs the command, then ends the zygote it started.
using WatchEntry = int (*)(const QStringList* args);
inline constexpr char kWatchEntryName[] = "plumo_cli_watch";

// Loads the module and runs the command; 1 with a message when the module is missing.
int watchFromModule(const QStringList& args);

}  // namespace plumo::cli
