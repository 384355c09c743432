/*
 * Holds the rule for installing while the user is away and the sentence shown afterwards.
 * AutoInstaller's poll asks the rule, then stores the version and date under the two keys; note
 * reads them back and speaks only when the stored version is the running one.
 */
#include "update/AutoInstall.h"

#include "KitText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QSettings>

namespace vey::AutoInstall {

QString installedVersionKey() { return QStringLiteral("VeyAutoInstalledVersion"); }
QString installedDateKey() { return QStringLiteral("VeyAutoInstalledDate"); }

bool shouldInstallNow(double idleSeconds, bool canRestart) {
    // The threshold is inclusive: with a restart allowed, 120.0 idle seconds install and 119.9 do
    // not.
    return canRestart && idleSeconds >= static_cast<double>(idleThreshold.count());
}

std::optional<QString> note(const std::optional<QString>& current, QSettings& defaults) {
    if (!current) return std::nullopt;
    const QVariant version = defaults.value(installedVersionKey());
    if (!version.isValid() || version.toString() != *current) return std::nullopt;
    const QDateTime date = defaults.value(installedDateKey()).toDateTime();
    if (!date.isValid()) return std::nullopt;
    // Day, abbreviated month, hour and minutes, in the window's language: "4 janv. 14:05".
    const QString when = QLocale().toString(date.toLocalTime(), QStringLiteral("d MMM HH:mm"));
    return KitText::tr("Mise à jour installée automatiquement (%1, %2)").arg(*current, when);
}

std::optional<QString> note() {
    const QString version = QCoreApplication::applicationVersion();
    QSettings defaults;
    return note(version.isEmpty() ? std::nullopt : std::optional<QString>(version), defaults);
}

}  // namespace vey::AutoInstall
