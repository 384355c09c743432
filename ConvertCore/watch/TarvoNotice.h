#pragma once

#include "batch/HistoryEntry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QSettings;

// The notice published, in the ntfy form, when a file of a watched folder has been converted or
// has failed to. Needs a server (the setting `noticeServer`) and the token kept in the Secret
// Service (service "plumo", account "ntfy"); without either, nothing is sent.
namespace plumo::TarvoNotice {

// "plumo".
const QString& topic();

// Where the token is kept.
const QString& keychainService();
const QString& keychainAccount();

// The token as stored: UTF-8, spaces, tabs and line breaks trimmed at both ends. None when the
// bytes are not UTF-8.
std::optional<QString> tokenFrom(const QByteArray& secret);

// The setting that names the server.
const QString& serverKey();
// The server from the settings: none when it is not set, or when it is not an https address or
// an http address on this machine, since the token would then travel in clear. A refused address
// is said once in the log.
std::optional<QUrl> server(const QSettings& settings);
// Whether the address may receive the token.
bool isSafeServer(const QUrl& server);

// "photo.heic → photo.webp, dans « Téléchargements › Convertis » (−42 %)." or the failure's
// "photo.heic, dans « Téléchargements » : <error>".
QString message(const HistoryEntry& entry, const QString& folder);
QJsonObject body(const HistoryEntry& entry, const QString& folder);

struct Request {
    QNetworkRequest request;
    QByteArray body;
};
// The POST to the server; none without a token.
std::optional<Request> request(const HistoryEntry& entry, const QString& folder,
                               const std::optional<QString>& token, const QUrl& server);

// Posts the notice and ignores how it went (no retry); `done`, when given, is called once it has
// ended or at once when there was nothing to send.
void send(const HistoryEntry& entry, const QString& folder, const std::optional<QString>& token,
          const QUrl& server, QNetworkAccessManager& network, std::function<void()> done = {});

}  // namespace plumo::TarvoNotice
