/*
 * Builds and posts the JSON notice of a finished or failed conversion. The server comes from the
 * settings and the token from the bytes of a secret; request joins both with the body made from a
 * history entry, and send posts the result without blocking. The token travels in a header, so the
 * address is checked both when it is read and just before posting. A missing token or a refused
 * address stops send before the network, yet its callback still runs.
 */
#include "watch/TarvoNotice.h"

#include "base/CoreText.h"

#include "base/FilePaths.h"
#include "base/Json.h"
#include "watch/Watch.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSettings>
#include <QStringDecoder>

#include <cstdio>

namespace plumo::TarvoNotice {

namespace {

constexpr int timeoutMilliseconds = 15'000;

bool isTrimmed(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

// Once per address and process.
void sayRefused(const QString& address) {
    static QMutex mutex;
    static QSet<QString> said;
    const QMutexLocker lock(&mutex);
    if (said.contains(address)) return;
    said.insert(address);
    const QByteArray line =
        CoreText::tr(
            "Plumo : le serveur de notifications « %1 » est refusé : seule une adresse "
            "https, ou http vers cette machine, peut recevoir le jeton. Aucune "
            "notification n’est envoyée.\n")
            .arg(address)
            .toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

}  // namespace

const QString& topic() {
    static const QString text = QStringLiteral("plumo");
    return text;
}

const QString& keychainService() {
    static const QString text = QStringLiteral("plumo");
    return text;
}

const QString& keychainAccount() {
    static const QString text = QStringLiteral("ntfy");
    return text;
}

std::optional<QString> tokenFrom(const QByteArray& secret) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoding happens in this conversion to QString, so hasError means something only after it.
    const QString text = decoder(secret);
    if (decoder.hasError()) return std::nullopt;
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin])) ++begin;
    while (end > begin && isTrimmed(text[end - 1])) --end;
    // A secret of blanks gives an empty string, not none; request treats both as no token. Blanks
    // inside the text stay.
    return text.mid(begin, end - begin);
}

const QString& serverKey() {
    static const QString key = QStringLiteral("noticeServer");
    return key;
}

// Accepts https to any host but http only to this machine, because http would carry the token
// unencrypted over the network.
bool isSafeServer(const QUrl& server) {
    if (!server.isValid() || server.host().isEmpty()) return false;
    const QString scheme = server.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = server.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

std::optional<QUrl> server(const QSettings& settings) {
    const QVariant value = settings.value(serverKey());
    // An unset or blank setting gives none without a message, unlike an address that is refused.
    if (!value.isValid() || value.toString().trimmed().isEmpty()) return std::nullopt;
    const QString text = value.toString().trimmed();
    const QUrl url(text, QUrl::StrictMode);
    if (!isSafeServer(url)) {
        sayRefused(text);
        return std::nullopt;
    }
    return url;
}

QString message(const HistoryEntry& entry, const QString& folder) {
    const QString source = FilePaths::fileName(entry.source);
    if (entry.failed()) {
        return CoreText::tr("%1, dans « %2 » : %3")
            .arg(source, folder, entry.error.value_or(CoreText::tr("erreur inconnue")));
    }
    // One arg call fills the four places in a single pass: a file named a%2.png keeps its %2,
    // where chained calls would replace it. An entry that has not failed must have an output,
    // since it is dereferenced here.
    QString text = CoreText::tr("%1 → %2, dans « %3 › %4 »")
                       .arg(source, FilePaths::fileName(*entry.output), folder,
                            Watch::outputName());
    if (const std::optional<QString> saving = entry.saving()) {
        text += QStringLiteral(" (") + *saving + QStringLiteral(")");
    }
    return text + QStringLiteral(".");
}

QJsonObject body(const HistoryEntry& entry, const QString& folder) {
    const bool failed = entry.failed();
    QJsonObject o;
    o.insert(QStringLiteral("topic"), topic());
    o.insert(QStringLiteral("title"), failed ? CoreText::tr("Conversion impossible")
                                             : CoreText::tr("Conversion terminée"));
    o.insert(QStringLiteral("message"), message(entry, folder));
    o.insert(QStringLiteral("priority"), failed ? 4 : 2);
    o.insert(QStringLiteral("tags"), QJsonArray{QStringLiteral("kind:conversion"),
                                                failed ? QStringLiteral("ev:conversion.failed")
                                                       : QStringLiteral("ev:conversion.done")});
    // Derived from the entry's id alone, so sending the same entry again carries the same value.
    o.insert(QStringLiteral("sequence_id"), QStringLiteral("plumo-conversion-") +
                                                entry.id.toString(QUuid::WithoutBraces).toLower());
    return o;
}

std::optional<Request> request(const HistoryEntry& entry, const QString& folder,
                               const std::optional<QString>& token, const QUrl& server) {
    if (!token || token->isEmpty()) return std::nullopt;
    Request r{QNetworkRequest(server), Json::encodePlain(body(entry, folder))};
    // A stalled transfer is aborted, which still emits finished, so done runs.
    r.request.setTransferTimeout(timeoutMilliseconds);
    r.request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    r.request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    // A redirect would carry the token to an address nobody checked.
    r.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                           QNetworkRequest::ManualRedirectPolicy);
    return r;
}

void send(const HistoryEntry& entry, const QString& folder, const std::optional<QString>& token,
          const QUrl& server, QNetworkAccessManager& network, std::function<void()> done) {
    std::optional<Request> r = request(entry, folder, token, server);
    // Checked again because a caller may pass an address that did not come from server(); here
    // done runs before send returns.
    if (!r || !isSafeServer(server)) {
        if (done) done();
        return;
    }
    QNetworkReply* reply = network.post(r->request, r->body);
    // finished comes on success and on error alike, and done is not told which.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        if (done) done();
    });
}

}  // namespace plumo::TarvoNotice
