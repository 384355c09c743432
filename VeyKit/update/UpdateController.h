#pragma once

#include "update/UpdateDialogs.h"
#include "update/UpdateFeed.h"
#include "update/UpdateInstall.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QThread;

namespace vey {

// How one AppImage updates itself.
struct UpdateConfig {
    QString appName;
    QString appImage;        // the running AppImage file, replaced by the update
    QString currentVersion;  // the running version
    std::optional<QUrl> feed;
    QByteArray publicKey;                     // the release signing key (Ed25519, 32 bytes)
    QList<QSslCertificate> extraAuthorities;  // trusted beside the system's (tests)
    Launcher launch = launchDetached;
};

// The update layer's standard controller: a user-initiated check of the feed, a verified
// download next to the AppImage, then the install on quit or at once.
class UpdateController : public QObject {
    Q_OBJECT
public:
    // Called when a verified update waits for the quit, with its version and a callback that
    // installs it at once; answers whether the application takes charge of it.
    using ReadyOnQuit =
        std::function<bool(const QString& version, std::function<void()> installNow)>;

    UpdateController(UpdateConfig config, std::shared_ptr<UpdateDialogs> dialogs,
                     ReadyOnQuit readyOnQuit, QObject* parent = nullptr);
    ~UpdateController() override;

    // The user asked: read the feed, offer a newer version, download and verify it.
    void checkForUpdates();

    // The verified download waiting to be installed, if any.
    std::optional<QString> pendingVersion() const;

    // Replaces the AppImage with the waiting update and starts it (at quit, or now).
    std::optional<UpdateError> installPending();

Q_SIGNALS:
    // A check ended: with nothing to do, refused, failed, or with an update waiting.
    void checkFinished();

private:
    void feedArrived(QNetworkReply* reply);
    void download(const UpdateFeed& feed);
    void downloadFinished(QNetworkReply* reply, const UpdateFeed& feed);
    void verified(const QString& path, const UpdateFeed& feed,
                  const std::optional<UpdateError>& refusal);
    void failed(const QString& message);
    QString partPath() const;
    QString readyText(const QString& version) const;
    QString cannotWrite(const QFile& file) const;
    QNetworkReply* get(const QUrl& url);

    UpdateConfig config_;
    std::shared_ptr<UpdateDialogs> dialogs_;
    ReadyOnQuit readyOnQuit_;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> busy_;
    QPointer<QThread> verifier_;
    std::unique_ptr<QFile> part_;
    std::optional<UpdateFeed> pending_;  // the verified download waiting beside the program
};

}  // namespace vey
