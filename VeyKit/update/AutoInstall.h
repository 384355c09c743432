#pragma once

#include <QString>

#include <chrono>
#include <optional>

class QSettings;

namespace vey::AutoInstall {

// How long the user must have left the machine alone before an update installs by itself.
inline constexpr std::chrono::seconds idleThreshold{120};

// The defaults keys written when the poll installs an update.
QString installedVersionKey();  // "VeyAutoInstalledVersion"
QString installedDateKey();     // "VeyAutoInstalledDate"

bool shouldInstallNow(double idleSeconds, bool canRestart);

// "Mise à jour installée automatiquement (2.3, 4 janv. 14:05)" in the version the poll installed,
// none in any other.
std::optional<QString> note(const std::optional<QString>& current, QSettings& defaults);

// The same for the running version and the standard defaults.
std::optional<QString> note();

}  // namespace vey::AutoInstall
