/*
 * Decides whether an update may be trusted, using the size, SHA-256 and Ed25519 signature carried
 * by its feed. The manifest check needs only the feed, so it can run before a download; the
 * download check compares the file with the feed's fields and then ends in that same manifest
 * check. Both take the public key as a parameter, and each failure comes back as an UpdateError.
 */
#include "update/UpdateVerifier.h"

#include "KitText.h"

#include <QCryptographicHash>
#include <QFile>

#include <sodium.h>

#ifndef VEY_UPDATE_PUBLIC_KEY
#error "VEY_UPDATE_PUBLIC_KEY (the release signing key, base64) must be defined by the build"
#endif

namespace vey {

QByteArray builtInUpdateKey() {
    return QByteArray::fromBase64(QByteArrayLiteral(VEY_UPDATE_PUBLIC_KEY));
}

std::optional<UpdateError> verifyManifest(const UpdateFeed& feed, const QString& appName,
                                          const QByteArray& publicKey) {
    const QByteArray manifest = feed.manifest(appName);
    // The order of this chain matters: crypto_sign_verify_detached takes no length for the
    // signature or the key, so both sizes must be checked before their raw pointers are passed.
    // sodium_init returns 1 when it has already run, hence `>= 0`.
    const bool signedByUs = sodium_init() >= 0 && publicKey.size() == crypto_sign_PUBLICKEYBYTES &&
                            feed.signature.size() == crypto_sign_BYTES &&
                            crypto_sign_verify_detached(
                                reinterpret_cast<const unsigned char*>(feed.signature.constData()),
                                reinterpret_cast<const unsigned char*>(manifest.constData()),
                                static_cast<unsigned long long>(manifest.size()),
                                reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
    if (!signedByUs) {
        return UpdateError{KitText::tr(
            "La signature de la mise à jour n’est pas valable : elle a été refusée.")};
    }
    return std::nullopt;
}

std::optional<UpdateError> verifyDownload(const QString& path, const UpdateFeed& feed,
                                          const QString& appName, const QByteArray& publicKey) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return UpdateError{KitText::tr("La mise à jour téléchargée est illisible : ") +
                           file.errorString()};
    }
    if (file.size() != feed.size) {
        return UpdateError{KitText::tr(
            "La mise à jour téléchargée n’a pas la taille annoncée : elle a été refusée.")};
    }
    // An empty file is not mapped, so it is refused here even when the feed announces size 0.
    const uchar* bytes = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    if (!bytes) {
        return UpdateError{KitText::tr("La mise à jour téléchargée est illisible : ") +
                           file.errorString()};
    }
    // The view borrows the mapping, which stays valid while `file` lives.
    const QByteArrayView whole(bytes, file.size());
    if (feed.sha256.size() != 32 ||
        QCryptographicHash::hash(whole, QCryptographicHash::Sha256) != feed.sha256) {
        return UpdateError{KitText::tr(
            "La mise à jour téléchargée ne correspond pas à son empreinte SHA-256 : elle a été "
            "refusée.")};
    }
    // A matching hash only ties the file to the feed; the signature ties the feed to the key.
    return verifyManifest(feed, appName, publicKey);
}

}  // namespace vey
