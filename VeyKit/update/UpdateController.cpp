/*
 * Takes an update from the user's check to the replaced AppImage. checkForUpdates fetches the
 * feed, feedArrived verifies it and compares versions, download streams the file to a hidden part
 * file, and a thread checks that file before verified keeps it in pending_. installPending checks
 * it again, swaps it in and launches it, at quit or through the callback given to readyOnQuit_. A
 * handler that aborts a reply first stores its message in the reply's "refusal" property, which
 * the finished handlers read before the network error. While busy_, verifier_ or pending_ is set,
 * no new check starts.
 */
#include "update/UpdateController.h"

#include "KitText.h"

#include "update/UpdateVerifier.h"
#include "whatsnew/WhatsNew.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStorageInfo>
#include <QThread>

namespace vey {

namespace {

// The feed stays in memory until it is complete, so its size is capped at 65,536 bytes.
constexpr qint64 maxFeedBytes = 64 * 1024;

// The result is set inside a longer sentence to which the callers add the full stop, so these
// texts begin in lower case and end without one.
QString networkFailure(const QNetworkReply* reply) {
    switch (reply->error()) {
        case QNetworkReply::SslHandshakeFailedError:
            return KitText::tr("le certificat du serveur n’est pas valable");
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        // An expired transfer timeout aborts the reply, which Qt reports as cancelled. The aborts
        // made in this class do not end up here, since their refusal is read first.
        case QNetworkReply::OperationCanceledError:
            return KitText::tr("le serveur ne répond pas");
        case QNetworkReply::RemoteHostClosedError:
            return KitText::tr("le serveur a coupé la connexion");
        case QNetworkReply::InsecureRedirectError:
            return KitText::tr("le serveur renvoie vers une adresse qui n’est pas en https");
        case QNetworkReply::ContentNotFoundError:
            return KitText::tr("le fichier demandé n’existe pas sur le serveur");
        default:
            return reply->errorString();
    }
}

}  // namespace

UpdateController::UpdateController(UpdateConfig config, std::shared_ptr<UpdateDialogs> dialogs,
                                   ReadyOnQuit readyOnQuit, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      dialogs_(std::move(dialogs)),
      readyOnQuit_(std::move(readyOnQuit)),
      network_(new QNetworkAccessManager(this)) {
    // A download left by an earlier run was never installed: it is not trusted again.
    QFile::remove(partPath());
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // installNow clears pending_ before it quits, so the quit it causes does not install a
            // second time.
            if (pending_) installPending();
        });
    }
}

UpdateController::~UpdateController() {
    // The thread has no parent and would otherwise run on after the controller. Its queued call to
    // verified is dropped with this object; the part file then stays until the next constructor
    // removes it.
    if (verifier_) verifier_->wait();
}

std::optional<QString> UpdateController::pendingVersion() const {
    if (!pending_) return std::nullopt;
    return pending_->version;
}

// For /apps/Tool.AppImage this gives /apps/.Tool.AppImage.update. Being in the program's own
// folder, the download meets a folder that refuses writes before anything is fetched.
QString UpdateController::partPath() const {
    const QFileInfo target(config_.appImage);
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() +
           QStringLiteral(".update");
}

QNetworkReply* UpdateController::get(const QUrl& url) {
    QNetworkRequest request(url);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    if (!config_.extraAuthorities.isEmpty()) {
        // Added to the system's authorities, which stay valid.
        ssl.setCaCertificates(ssl.caCertificates() + config_.extraAuthorities);
    }
    request.setSslConfiguration(ssl);
    // Redirects are followed, but not from https to http. Both callers start from an address
    // checked to be https, so the whole chain stays on https or ends in InsecureRedirectError.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Sixty seconds without a byte, not sixty seconds in all: a slow but steady download is not
    // cut off.
    request.setTransferTimeout(60'000);
    return network_->get(request);
}

// Ends a check with its message and its one checkFinished; callers return right after.
// installPending talks to the dialogs directly, because it runs outside a check.
void UpdateController::failed(const QString& message) {
    dialogs_->fail(message);
    Q_EMIT checkFinished();
}

QString UpdateController::readyText(const QString& version) const {
    return KitText::tr("%1 %2 est prêt : il s’installera quand tu quitteras %1.")
        .arg(config_.appName, version);
}

void UpdateController::checkForUpdates() {
    // busy_ covers the feed and the download, verifier_ the checking after it. No checkFinished
    // here: the check under way sends its own.
    if (busy_ || verifier_) {
        dialogs_->inform(KitText::tr("La recherche de mises à jour est déjà en cours."));
        return;
    }
    if (pending_) {
        dialogs_->inform(readyText(pending_->version));
        Q_EMIT checkFinished();
        return;
    }
    if (!config_.feed) {
        dialogs_->inform(KitText::tr("Les mises à jour de %1 passent par le gestionnaire de "
                                        "paquets de ton système.")
                             .arg(config_.appName));
        Q_EMIT checkFinished();
        return;
    }
    if (!isSecureUpdateUrl(*config_.feed)) {
        failed(
            KitText::tr("L’adresse des mises à jour doit commencer par https:// : la "
                           "vérification a été refusée."));
        return;
    }
    QNetworkReply* reply = get(*config_.feed);
    busy_ = reply;
    // Counts the bytes that really arrive instead of relying on an announced length.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received <= maxFeedBytes) return;
        // Set before the abort, which emits finished and can run feedArrived before it returns.
        reply->setProperty("refusal", KitText::tr("La liste des mises à jour est illisible."));
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { feedArrived(reply); });
}

void UpdateController::feedArrived(QNetworkReply* reply) {
    reply->deleteLater();
    // The reply lives until control is back in the event loop, so the QPointer is cleared by hand;
    // otherwise a check started from checkFinished would be told that one is already running.
    busy_ = nullptr;
    if (!reply->property("refusal").isNull()) {
        failed(reply->property("refusal").toString());
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        failed(KitText::tr("Impossible de vérifier les mises à jour : ") +
               networkFailure(reply) + QLatin1Char('.'));
        return;
    }
    std::variant<UpdateFeed, UpdateError> parsed = UpdateFeed::parse(reply->readAll());
    if (const auto* error = std::get_if<UpdateError>(&parsed)) {
        failed(error->message);
        return;
    }
    const UpdateFeed feed = std::get<UpdateFeed>(parsed);
    // Nothing the feed says is believed before its signature: the version above all, so that
    // an old signed build cannot be announced as a new one.
    if (std::optional<UpdateError> refusal =
            verifyManifest(feed, config_.appName, config_.publicKey)) {
        failed(refusal->message);
        return;
    }
    // The two comparisons give three outcomes. With 2.3 running, a feed at 2.2 is refused here,
    // 2.3 gets the "latest version" notice below, and 2.4 is offered.
    if (WhatsNew::isNewer(config_.currentVersion, feed.version)) {
        failed(KitText::tr("La mise à jour proposée (%1) est plus ancienne que ta version de "
                              "%2 (%3) : elle a été refusée.")
                   .arg(feed.version, config_.appName, config_.currentVersion));
        return;
    }
    if (!WhatsNew::isNewer(feed.version, config_.currentVersion)) {
        dialogs_->inform(KitText::tr("Tu as la dernière version de %1 (%2).")
                             .arg(config_.appName, config_.currentVersion));
        Q_EMIT checkFinished();
        return;
    }
    const QString text = KitText::tr(
                             "%1 %2 est disponible (tu as la version %3). Le "
                             "télécharger maintenant ?")
                             .arg(config_.appName, feed.version, config_.currentVersion);
    // The answer may come long after this method has returned, even after the controller is gone:
    // hence the guarded pointer and the copy of the feed.
    dialogs_->offer(text, [self = QPointer(this), feed](bool yes) {
        if (!self) return;
        if (yes) {
            self->download(feed);
        } else {
            Q_EMIT self->checkFinished();
        }
    });
}

QString UpdateController::cannotWrite(const QFile& file) const {
    QString reason = file.errorString();
    // Qt does not always say why a write failed: a full disk is asked of the file system.
    const QStorageInfo disk(QFileInfo(file.fileName()).absolutePath());
    if (file.error() == QFileDevice::ResourceError ||
        (disk.isValid() && disk.bytesAvailable() < 65536)) {
        reason = KitText::tr("le disque est plein");
    }
    // Tested last so that it wins: a file that could not be opened on a nearly full disk is blamed
    // on the folder, not on the space.
    if (file.error() == QFileDevice::OpenError || file.error() == QFileDevice::PermissionsError) {
        reason = KitText::tr("ce dossier n’accepte pas d’écriture");
    }
    return KitText::tr("Impossible d’enregistrer la mise à jour dans « %1 » : %2.")
        .arg(QFileInfo(config_.appImage).absolutePath(), reason);
}

void UpdateController::download(const UpdateFeed& feed) {
    // A member, because the handlers below go on writing to it after this method returns.
    part_ = std::make_unique<QFile>(partPath());
    if (!part_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failed(cannotWrite(*part_));
        part_.reset();
        return;
    }
    QNetworkReply* reply = get(feed.url);
    busy_ = reply;
    // Moves what has arrived into the part file, so the whole update never has to fit in memory.
    // Runs on each readyRead and once more at the end.
    const auto save = [this, reply, size = feed.size] {
        const QByteArray bytes = reply->readAll();
        QString refusal;
        // More than announced is refused at once rather than written to the end.
        if (part_->size() + bytes.size() > size) {
            // With 1000 bytes announced and 900 saved, a chunk of 150 makes 1050 and is refused
            // before any of it is written.
            refusal = KitText::tr(
                "La mise à jour téléchargée n’a pas la taille annoncée : elle a été refusée.");
        } else if (part_->write(bytes) != bytes.size() || !part_->flush()) {
            // write may only fill Qt's buffer; the flush tested above makes a full disk show at
            // this chunk.
            refusal = cannotWrite(*part_);
        }
        if (refusal.isEmpty()) return true;
        // The message goes in before the abort, which can run downloadFinished within the call.
        // That resets part_, so nothing after the abort may use it.
        reply->setProperty("refusal", refusal);
        reply->abort();
        return false;
    };
    connect(reply, &QNetworkReply::readyRead, this, save);
    connect(reply, &QNetworkReply::finished, this, [this, reply, feed, save] {
        // Fetches bytes still unread when the reply finishes. A refusal raised here is picked up
        // by downloadFinished on the next line.
        if (reply->property("refusal").isNull() && reply->error() == QNetworkReply::NoError) save();
        downloadFinished(reply, feed);
    });
}

void UpdateController::downloadFinished(QNetworkReply* reply, const UpdateFeed& feed) {
    reply->deleteLater();
    busy_ = nullptr;
    // Closed so that the verifier thread reads a complete file; the path is kept because part_ is
    // dropped before the file is checked or removed.
    part_->close();
    const QString path = part_->fileName();
    part_.reset();
    std::optional<UpdateError> refusal;
    // Looked at before the error: an aborted reply also carries a cancellation error, which would
    // be told as a server that does not answer.
    if (!reply->property("refusal").isNull()) {
        refusal = UpdateError{reply->property("refusal").toString()};
    } else if (reply->error() != QNetworkReply::NoError) {
        refusal = UpdateError{KitText::tr("Le téléchargement de la mise à jour a échoué : ") +
                              networkFailure(reply) + QLatin1Char('.')};
    }
    if (refusal) {
        QFile::remove(path);
        failed(refusal->message);
        return;
    }
    // Hashing and checking the signature of a large file takes most of a second: off the main
    // thread, so the window keeps answering.
    auto result = std::make_shared<std::optional<UpdateError>>();
    // The thread works on copies and touches no member. It writes the result before finished is
    // emitted and verified reads it afterwards, so no lock is needed.
    verifier_ =
        QThread::create([result, path, feed, app = config_.appName, key = config_.publicKey] {
            *result = verifyDownload(path, feed, app, key);
        });
    connect(verifier_, &QThread::finished, verifier_, &QObject::deleteLater);
    // With this object as context the call is queued to its thread, so verified runs on the main
    // thread.
    connect(verifier_, &QThread::finished, this,
            [this, result, path, feed] { verified(path, feed, *result); });
    verifier_->start();
}

void UpdateController::verified(const QString& path, const UpdateFeed& feed,
                                const std::optional<UpdateError>& refusal) {
    verifier_ = nullptr;
    if (refusal) {
        QFile::remove(path);
        failed(refusal->message);
        return;
    }
    // Set before readyOnQuit_ is called, since the application may call installNow from inside it
    // and installPending needs pending_.
    pending_ = feed;
    const auto installNow = [self = QPointer(this)] {
        // None means the new program was started, so this one quits; after an error it keeps
        // running.
        if (self && !self->installPending()) QCoreApplication::quit();
    };
    if (readyOnQuit_) readyOnQuit_(feed.version, installNow);
    dialogs_->inform(readyText(feed.version));
    Q_EMIT checkFinished();
}

std::optional<UpdateError> UpdateController::installPending() {
    if (!pending_) return std::nullopt;
    // The file waited beside the program, maybe for days: checked again right before it takes
    // the program's place.
    if (std::optional<UpdateError> refusal =
            verifyDownload(partPath(), *pending_, config_.appName, config_.publicKey)) {
        QFile::remove(partPath());
        // The file is gone, so the next check starts from the feed again.
        pending_.reset();
        dialogs_->fail(refusal->message);
        return refusal;
    }
    if (std::optional<UpdateError> error = replaceFile(partPath(), config_.appImage)) {
        // pending_ stays set here, so a later call or the quit tries the replacement again.
        dialogs_->fail(error->message);
        return error;
    }
    // Cleared before the launch: the program is already replaced, and a failed start must not lead
    // to a second install at quit.
    pending_.reset();
    if (!config_.launch(config_.appImage)) {
        UpdateError error{KitText::tr("La mise à jour est installée, mais « %1 » n’a pas pu "
                                         "être relancé.")
                              .arg(config_.appImage)};
        dialogs_->fail(error.message);
        return error;
    }
    return std::nullopt;
}

}  // namespace vey
