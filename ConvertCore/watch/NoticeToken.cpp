/*
 * Fetches the notices' token with a QtKeychain job that frees itself once finished, and turns the
 * stored bytes into text through TarvoNotice::tokenFrom.
 */
#include "watch/NoticeToken.h"

#include "watch/TarvoNotice.h"

#include <qt6keychain/keychain.h>

namespace plumo::NoticeToken {

void read(QObject* context, std::function<void(std::optional<QString>)> done) {
    auto* job = new QKeychain::ReadPasswordJob(TarvoNotice::keychainService(), context);
    job->setAutoDelete(true);
    job->setKey(TarvoNotice::keychainAccount());
    // Never a copy in clear in a settings file.
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [job, done = std::move(done)](QKeychain::Job*) {
                         // A failed read gives none, and so do bytes that are not UTF-8; a blank
                         // secret gives an empty string.
                         if (job->error() != QKeychain::NoError) return done(std::nullopt);
                         done(TarvoNotice::tokenFrom(job->binaryData()));
                     });
    job->start();
}

}  // namespace plumo::NoticeToken
