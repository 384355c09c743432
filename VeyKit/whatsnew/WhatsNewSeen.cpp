/*
 * Remembers which version's news the user has been given and works out which entries are still
 * due. The launch path calls the same function as any other caller but drops the entries, so only
 * the recording remains.
 */
#include "whatsnew/WhatsNew.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace vey::WhatsNew {

QString lastSeenKey() { return QStringLiteral("VeyWhatsNewLastSeenVersion"); }

QString bundledChangelog() {
    QFile file(QStringLiteral(":/CHANGELOG.md"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QList<ChangelogEntry> pending(const QString& current, const QString& changelog, QSettings& defaults,
                              const std::optional<QString>& domain) {
    const QVariant stored = defaults.value(lastSeenKey());
    const bool hasStored = stored.isValid() && stored.canConvert<QString>();
    bool existingUser = false;
    // This must be read before the version is stored below: that write could itself put a key in
    // the file and make a new user look like an existing one.
    if (!hasStored && domain && QFileInfo::exists(*domain)) {
        existingUser = !QSettings(*domain, QSettings::IniFormat).allKeys().isEmpty();
    }
    defaults.setValue(lastSeenKey(), current);
    defaults.sync();
    if (hasStored) {
        const QString seen = stored.toString();
        // With 1.8 stored and 2.0 running, the entries above 1.8 are returned.
        return seen == current ? QList<ChangelogEntry>{} : entries(changelog, seen);
    }
    return existingUser ? parse(changelog) : QList<ChangelogEntry>{};
}

void showIfUpdated(const QString& appName) {
    Q_UNUSED(appName)  // the launch records the version and opens no window
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) return;
    QSettings defaults;
    pending(version, bundledChangelog(), defaults, defaults.fileName());
}

}  // namespace vey::WhatsNew
