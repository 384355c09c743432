/*
 * Checks downloads against a feed signed for real: a fresh key signs through the release script,
 * the script's output goes through UpdateFeed::parse, and the result goes to verifyDownload and
 * verifyManifest. After the genuine set is accepted, the version, the application name and the key
 * are changed in turn, and each change must give the same refusal. The second test covers a file
 * that is absent or whose size differs from the one announced.
 */
#include "update/UpdateVerifier.h"

#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The release procedure itself: a key made with openssl, the feed written by
// scripts/release-feed.sh, checked by the program.
TEST(UpdateVerifier, AcceptsAReleaseSignedTheDocumentedWayAndNothingElse) {
    for (const char* tool : {"openssl", "jq", "sha256sum"}) {
        if (plumo::test::which(QString::fromLatin1(tool)).isEmpty())
            PLUMO_SKIP_MISSING(tool << " absent");
    }
    plumo::test::Sandbox box;
    const QString key = box.path(QStringLiteral("release.pem"));
    ASSERT_EQ(plumo::test::run(QStringLiteral("openssl"),
                               {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                QStringLiteral("ed25519"), QStringLiteral("-out"), key}),
              0);
    QByteArray der;
    ASSERT_EQ(plumo::test::run(
                  QStringLiteral("openssl"),
                  {QStringLiteral("pkey"), QStringLiteral("-in"), key, QStringLiteral("-pubout"),
                   QStringLiteral("-outform"), QStringLiteral("DER")},
                  &der),
              0);
    // The DER form of an ed25519 public key is a 12-byte header followed by the 32 raw bytes of
    // the key, so the last 32 bytes are the key in the form the verifier takes.
    const QByteArray publicKey = der.right(32);
    // 10 bytes of shebang line and 50,000 of filler, so the feed has to announce 50,010.
    const QString file = box.write(QStringLiteral("Plumo-2.4-x86_64.AppImage"),
                                   QByteArray("#!/bin/sh\n") + QByteArray(50'000, 'p'));

    QByteArray json;
    ASSERT_EQ(
        plumo::test::run(QStringLiteral("bash"),
                         {QStringLiteral(PLUMO_SOURCE_DIR "/scripts/release-feed.sh"), file,
                          QStringLiteral("2.4"),
                          QStringLiteral("https://plumo.example/Plumo-2.4-x86_64.AppImage"), key},
                         &json),
        0);
    // Parsing the script's own output ties the two together: a field renamed or encoded
    // differently on one side fails here.
    const auto parsed = vey::UpdateFeed::parse(json);
    ASSERT_TRUE(std::holds_alternative<vey::UpdateFeed>(parsed)) << json.toStdString();
    const vey::UpdateFeed feed = std::get<vey::UpdateFeed>(parsed);
    const QString app = QStringLiteral("Plumo");
    const vey::UpdateError refused{
        QStringLiteral("La signature de la mise à jour n’est pas valable : elle a été refusée.")};
    EXPECT_EQ(vey::verifyDownload(file, feed, app, publicKey), std::nullopt);

    // The signature covers the version and the application: neither can be changed.
    vey::UpdateFeed renamed = feed;
    // The signature is still the one made for 2.4, so it no longer matches the manifest.
    renamed.version = QStringLiteral("2.5");
    EXPECT_EQ(vey::verifyManifest(renamed, app, publicKey), refused);
    // The application name is supplied by the caller, not read from the feed, so a feed signed for
    // one program is refused by another.
    EXPECT_EQ(vey::verifyManifest(feed, QStringLiteral("Tarvo"), publicKey), refused);
    // The untouched feed still passes, so the two refusals above come from the changed values.
    EXPECT_EQ(vey::verifyManifest(feed, app, publicKey), std::nullopt);

    // Another key, or the built-in one, does not accept it.
    QByteArray other = publicKey;
    // Flipping one bit keeps the key at 32 bytes, so the refusal is not about its length.
    other[0] = static_cast<char>(other[0] ^ 1);
    EXPECT_EQ(vey::verifyDownload(file, feed, app, other), refused);
    // The signing key is generated anew on each run, so it has no link to the built-in one.
    EXPECT_EQ(vey::verifyDownload(file, feed, app, vey::builtInUpdateKey()), refused);
    EXPECT_EQ(vey::builtInUpdateKey().size(), 32);

    // The script refuses a plain-http address.
    EXPECT_EQ(
        plumo::test::run(QStringLiteral("bash"),
                         {QStringLiteral(PLUMO_SOURCE_DIR "/scripts/release-feed.sh"), file,
                          QStringLiteral("2.4"), QStringLiteral("http://plumo.example/a"), key}),
        2);
}

TEST(UpdateVerifier, RefusesAMissingOrResizedFile) {
    plumo::test::Sandbox box;
    vey::UpdateFeed feed;
    // Only the size is filled in: the missing file and the wrong size must be reported as such,
    // although no hash or signature was set.
    feed.size = 10;
    const QString missing = box.path(QStringLiteral("absent.AppImage"));
    const auto error =
        vey::verifyDownload(missing, feed, QStringLiteral("Plumo"), vey::builtInUpdateKey());
    ASSERT_TRUE(error);
    // Only the beginning is compared, which leaves the rest of the message free to vary.
    EXPECT_TRUE(
        error->message.startsWith(QStringLiteral("La mise à jour téléchargée est illisible")));
    // 5 bytes where the feed announces 10.
    const QString shorter = box.write(QStringLiteral("short.AppImage"), "12345");
    EXPECT_EQ(vey::verifyDownload(shorter, feed, QStringLiteral("Plumo"), vey::builtInUpdateKey()),
              vey::UpdateError{QStringLiteral(
                  "La mise à jour téléchargée n’a pas la taille annoncée : elle a été refusée.")});
}

}  // namespace
