#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <variant>

namespace vey {

// A refusal or failure of the update layer, with its French message.
struct UpdateError {
    QString message;
    bool operator==(const UpdateError&) const = default;
};

// What the update feed announces: one JSON object
//   {"version": "2.4", "url": "https://…/Plumo-2.4-x86_64.AppImage", "size": 123,
//    "sha256": "<64 hex digits>", "signature": "<base64 Ed25519 signature of the manifest>"}
struct UpdateFeed {
    QString version;
    QUrl url;
    qint64 size = 0;
    QByteArray sha256;     // 32 bytes
    QByteArray signature;  // 64 bytes

    static std::variant<UpdateFeed, UpdateError> parse(const QByteArray& json);

    // What the signature covers: the application, the version, the size and the file's hash
    // together, so that a signed file cannot be announced as another version, nor served to
    // another application of the same maker:
    //   "<appName> update\nversion <version>\nsize <size>\nsha256 <64 lower-case hex digits>\n"
    // scripts/release-feed.sh writes the same bytes.
    QByteArray manifest(const QString& appName) const;
};

// Only https reaches the update layer: a feed or a download over plain http could be changed
// on the way.
bool isSecureUpdateUrl(const QUrl& url);

}  // namespace vey
