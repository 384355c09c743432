/*
 * Turns the feed's JSON into an UpdateFeed, or into an error with a message for the user. parse
 * checks only the form of each field and stops at the first bad one; the controller then passes
 * the result to verifyManifest. manifest writes the fields back as fixed lines of text.
 */
#include "update/UpdateFeed.h"

#include "KitText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace vey {

bool isSecureUpdateUrl(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

std::variant<UpdateFeed, UpdateError> UpdateFeed::parse(const QByteArray& json) {
    const UpdateError unreadable{KitText::tr("La liste des mises à jour est illisible.")};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return unreadable;
    const QJsonObject object = document.object();

    UpdateFeed feed;
    feed.version = object.value(QLatin1String("version")).toString().trimmed();
    // Digits separated by dots: "2.3" and "10" pass, "v2" and "2.3-beta" do not. A version given
    // as a JSON number becomes an empty string above and is refused too.
    static const QRegularExpression version(QStringLiteral(R"(^\d+(\.\d+)*$)"));
    if (!version.match(feed.version).hasMatch()) return unreadable;

    // Strict mode rejects a malformed address instead of repairing it.
    feed.url = QUrl(object.value(QLatin1String("url")).toString(), QUrl::StrictMode);
    if (!feed.url.isValid()) return unreadable;
    if (!isSecureUpdateUrl(feed.url)) {
        return UpdateError{KitText::tr(
            "La mise à jour n’est pas proposée par une adresse https : elle a été refusée.")};
    }

    const QJsonValue size = object.value(QLatin1String("size"));
    if (!size.isDouble() || size.toDouble() < 1 || size.toDouble() > 4e9) return unreadable;
    // The bounds keep the cast in range; a fraction is cut, so 1000.7 becomes 1000.
    feed.size = static_cast<qint64>(size.toDouble());

    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    const QString sha256 = object.value(QLatin1String("sha256")).toString();
    if (!hex.match(sha256).hasMatch()) return unreadable;
    // fromHex skips characters that are not hex, so the pattern has to come first; 64 digits give
    // 32 bytes.
    feed.sha256 = QByteArray::fromHex(sha256.toLatin1());

    const auto signature = QByteArray::fromBase64Encoding(
        object.value(QLatin1String("signature")).toString().toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || signature.decoded.size() != 64) return unreadable;
    feed.signature = signature.decoded;
    return feed;
}

QByteArray UpdateFeed::manifest(const QString& appName) const {
    // toHex writes lower case, so a hash sent in capitals gives the same text.
    return appName.toUtf8() + " update\nversion " + version.toUtf8() + "\nsize " +
           QByteArray::number(size) + "\nsha256 " + sha256.toHex() + "\n";
}

}  // namespace vey
