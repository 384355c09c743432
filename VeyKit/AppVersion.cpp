/*
 * Looks up a version text, first from the running application and then from a shell script read
 * line by line. No value means that neither source gave one, and callers must handle that case.
 */
#include "AppVersion.h"

#include <QCoreApplication>
#include <QFile>

namespace vey::AppVersion {

std::optional<QString> fromBundleScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    const QByteArray prefix = "VERSION=";
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // The prefix must open the line: an indented or exported assignment is passed over.
        if (!line.startsWith(prefix)) continue;
        // trimmed() drops the line end first, so that the closing quote is last and can be
        // stripped: VERSION="1.2" gives 1.2.
        QString value = QString::fromUtf8(line.mid(prefix.size())).trimmed();
        const auto strip = [](QChar c) {
            return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char(' ');
        };
        while (!value.isEmpty() && strip(value.front())) value.remove(0, 1);
        while (!value.isEmpty() && strip(value.back())) value.chop(1);
        return value;
    }
    return std::nullopt;
}

std::optional<QString> text(const QString& buildVersion, const QString& bundleScript) {
    if (!buildVersion.isEmpty()) return buildVersion;
    std::optional<QString> fromScript = fromBundleScript(bundleScript);
    // An assignment with nothing after it is found but empty, and counts here as no version.
    if (fromScript && fromScript->isEmpty()) return std::nullopt;
    return fromScript;
}

std::optional<QString> text() {
    return text(QCoreApplication::applicationVersion(), QStringLiteral("scripts/bundle.sh"));
}

}  // namespace vey::AppVersion
