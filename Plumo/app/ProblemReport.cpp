/*
 * Builds the link that opens a problem report already filled in with the application and kernel
 * versions. The kernel's version text is cut down to three numbers, which go into the body beside
 * the application version, or "?" when that is unknown.
 */
#include "ProblemReport.h"

#include "AppText.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <utility>
#include <vector>

namespace plumo {

// Groups that did not match are captured as empty and convert to 0, so "6.1-rc3" gives 6.1.0. Text
// that does not start with a digit gives 0.0.0.
OSVersion parseOSVersion(const QString& text) {
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = numbers.match(text);
    if (!match.hasMatch()) return {};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

OSVersion runningOSVersion() { return parseOSVersion(QSysInfo::kernelVersion()); }

QUrl reportProblemURL(const std::optional<QString>& version, const OSVersion& os) {
    const QString body =
        QStringLiteral("Plumo ") + version.value_or(QStringLiteral("?")) +
        QStringLiteral(" · Linux %1.%2.%3").arg(os.major).arg(os.minor).arg(os.patch);
    const std::vector<std::pair<QString, QString>> items{
        {QStringLiteral("kind"), QStringLiteral("bug")},
        {QStringLiteral("from_app"), QStringLiteral("plumo")},
        {QStringLiteral("title"), QString()},
        {QStringLiteral("body"), body},
    };
    // The characters a query value keeps as they are; "&", "=", "+" and "#" are encoded so
    // that the reader never splits or turns a "+" into a space.
    const QByteArray keep = "-._~!$'()*,;:@/?";
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty()) query += '&';
        query += QUrl::toPercentEncoding(name, keep) + '=' + QUrl::toPercentEncoding(value, keep);
    }
    QUrl url;
    url.setScheme(QStringLiteral("morrin"));
    url.setHost(QStringLiteral("request"));
    // The pairs are already encoded, for instance "Plumo%201.2%20%C2%B7%20Linux%206.1.0", and hold
    // ASCII only, so Latin-1 loses nothing.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

}  // namespace plumo
