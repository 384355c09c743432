/*
 * Runs the updater from end to end against a local HTTPS server, with dialogs that follow a script
 * and a signing key made for each test. The fixture writes an old AppImage into a sandbox, serves
 * a feed and a download, and builds controllers that record launches instead of starting programs.
 * A check fetches the feed, judges its version and signature, offers the update, then downloads
 * and verifies it. The new file then waits beside the program until the application quits or the
 * install callback is called. The refusal tests each break one link of that chain and mostly end
 * by asserting that nothing changed on disk.
 */
#include "update/UpdateController.h"

#include "support/HttpsServer.h"
#include "support/Missing.h"
#include "support/ScriptedUpdateDialogs.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <sodium.h>

using plumo::test::HttpsServer;
using plumo::test::TestCertificate;

namespace {

// A signing key pair made for the test; the program's built-in key is replaced by its public half.
struct KeyPair {
    // Both buffers get their full size here because libsodium writes through raw pointers and
    // can't grow them.
    QByteArray publicKey{crypto_sign_PUBLICKEYBYTES, 0};
    QByteArray secretKey{crypto_sign_SECRETKEYBYTES, 0};
    KeyPair() {
        // sodium_init gives 0 the first time, 1 when the library is already set up and a negative
        // value on failure. Later key pairs in the same process therefore see 1, which is fine.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QByteArray sign(const QByteArray& bytes) const {
        // A detached signature has a fixed length, so the output length pointer can be null.
        QByteArray signature(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(bytes.constData()),
                             static_cast<unsigned long long>(bytes.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }
    // The release's signature: over the manifest of this version of this file.
    QByteArray signRelease(const QString& version, const QByteArray& file) const {
        vey::UpdateFeed release;
        release.version = version;
        release.size = file.size();
        release.sha256 = QCryptographicHash::hash(file, QCryptographicHash::Sha256);
        // The signature covers the manifest made from version, size and hash, not the file's bytes
        // alone. That is what ties a file to one version number.
        return sign(release.manifest(QStringLiteral("Plumo")));
    }
};

// Size and hash are computed from the announced bytes, which a test may choose to differ from the
// bytes the server hands out. The hash travels as hex and the signature as base64.
QByteArray feedJson(const QString& version, const QUrl& url, const QByteArray& announced,
                    const QByteArray& signature) {
    QJsonObject feed{
        {QStringLiteral("version"), version},
        {QStringLiteral("url"), url.toString()},
        {QStringLiteral("size"), static_cast<double>(announced.size())},
        {QStringLiteral("sha256"),
         QString::fromLatin1(
             QCryptographicHash::hash(announced, QCryptographicHash::Sha256).toHex())},
        {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())},
    };
    return QJsonDocument(feed).toJson();
}

class UpdatePath : public ::testing::Test {
protected:
    // The order matters: the certificate has to exist before the server that presents it, and the
    // folder before the program inside it. A fatal failure here keeps the test body from running.
    void SetUp() override {
        if (plumo::test::which(QStringLiteral("openssl")).isEmpty())
            PLUMO_SKIP_MISSING("openssl absent");
        certificate = TestCertificate::make(box.path(QString()));
        ASSERT_FALSE(certificate.certificate.isNull());
        server = std::make_unique<HttpsServer>(certificate);
        ASSERT_TRUE(server->listen());
        QDir().mkpath(box.path(QStringLiteral("Applications")));
        appImage = box.write(QStringLiteral("Applications/Plumo-x86_64.AppImage"), oldProgram);
        // The old program is executable by its owner, as a real AppImage must be.
        QFile::setPermissions(appImage, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Builds a controller for the running version 2.3. An empty feed stands for a packaged
    // install. The path of the AppImage is read when this is called, so a test that wants another
    // location must set it first. The callbacks capture the fixture, so the controller must not
    // outlive the test.
    std::unique_ptr<vey::UpdateController> controller(const std::optional<QUrl>& feed) {
        vey::UpdateConfig config;
        config.appName = QStringLiteral("Plumo");
        config.appImage = appImage;
        config.currentVersion = QStringLiteral("2.3");
        config.feed = feed;
        config.publicKey = keys.publicKey;
        // Makes the test's own certificate acceptable; without it, every fetch would end with a
        // certificate error.
        config.extraAuthorities = {certificate.certificate};
        config.launch = [this](const QString& program) {
            launched << program;
            return true;
        };
        return std::make_unique<vey::UpdateController>(
            config, dialogs, [this](const QString& version, std::function<void()> installNow) {
                // Called once an update is ready. Keeping the callback lets a test install at once
                // instead of waiting for the quit.
                held << version;
                install = std::move(installNow);
                return true;
            });
    }

    // Runs one check to its end.
    void check(vey::UpdateController& updates) {
        // The spy is attached before the check starts, because some refusals finish inside
        // checkForUpdates() itself. Waiting then would look for a second signal and time out after
        // 20 seconds, hence the test for an empty spy.
        QSignalSpy finished(&updates, &vey::UpdateController::checkFinished);
        updates.checkForUpdates();
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(20'000));
        }
    }

    // The served bytes are what the download returns, while the announced ones give the feed its
    // size and hash. Equal values make a sound release, different ones a broken one. The declared
    // length is for a download that stops short of it.
    void serveRelease(const QByteArray& served, const QByteArray& announced,
                      const QByteArray& signature, std::optional<qint64> declared = {}) {
        server->serve(QStringLiteral("/Plumo-2.4-x86_64.AppImage"), {served, 200, declared});
        server->serve(QStringLiteral("/feed.json"),
                      feedJson(QStringLiteral("2.4"),
                               server->url(QStringLiteral("/Plumo-2.4-x86_64.AppImage")), announced,
                               signature));
    }

    // Nothing replaced, nothing started, nothing held, no partial file left beside the program.
    void expectUntouched(const vey::UpdateController& updates) {
        EXPECT_EQ(plumo::test::contents(appImage), oldProgram);
        EXPECT_TRUE(launched.isEmpty());
        EXPECT_TRUE(held.isEmpty());
        EXPECT_EQ(updates.pendingVersion(), std::nullopt);
        // Hidden files are listed too, because the waiting download has a name that begins with a
        // dot and would otherwise go unnoticed.
        EXPECT_EQ(
            QDir(box.path(QStringLiteral("Applications"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Plumo-x86_64.AppImage")});
    }

    // Declared first and so destroyed last: the sandbox is still there while the other members are
    // torn down.
    plumo::test::Sandbox box;
    TestCertificate certificate;
    std::unique_ptr<HttpsServer> server;
    KeyPair keys;
    // Shared by the controllers a test makes, so the recorded messages add up until the test
    // clears them.
    std::shared_ptr<plumo::test::ScriptedUpdateDialogs> dialogs =
        std::make_shared<plumo::test::ScriptedUpdateDialogs>();
    QString appImage;
    const QByteArray oldProgram = "#!/bin/sh\necho 2.3\n";
    // 19 bytes of script and 300,000 of padding, 300,019 in all. The tests alter bytes 50 and 100,
    // which lie in the padding, so the content changes but the length does not.
    const QByteArray newProgram = QByteArray("#!/bin/sh\necho 2.4\n") + QByteArray(300'000, 'x');
    QStringList launched, held;
    std::function<void()> install;
};

TEST_F(UpdatePath, AGoodUpdateWaitsForTheQuitThenReplacesTheAppImageAndStartsIt) {
    // Served and announced bytes are the same and the signature is for this version, so every
    // check passes.
    serveRelease(newProgram, newProgram, keys.signRelease(QStringLiteral("2.4"), newProgram));
    auto updates = controller(server->url(QStringLiteral("/feed.json")));
    check(*updates);
    EXPECT_TRUE(dialogs->failures.isEmpty())
        << dialogs->failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs->offers,
              QStringList{QStringLiteral("Plumo 2.4 est disponible (tu as la version 2.3). Le "
                                         "télécharger maintenant ?")});
    EXPECT_EQ(held, QStringList{QStringLiteral("2.4")});
    EXPECT_EQ(updates->pendingVersion(), QStringLiteral("2.4"));
    EXPECT_EQ(dialogs->informed.value(0),
              QStringLiteral("Plumo 2.4 est prêt : il s’installera quand tu quitteras Plumo."));
    // Nothing runs before the quit; asking again says so without downloading again.
    EXPECT_EQ(plumo::test::contents(appImage), oldProgram);
    EXPECT_TRUE(launched.isEmpty());
    // The count is taken after the download. The second check must leave it as it is, which shows
    // that even the feed is not fetched again while an update is pending.
    const int requests = server->requests();
    check(*updates);
    EXPECT_EQ(dialogs->informed.value(1), dialogs->informed.value(0));
    EXPECT_EQ(server->requests(), requests);

    // Raises the quit signal by name without ending the test program; the waiting update is
    // installed in response to it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    EXPECT_EQ(plumo::test::contents(appImage), newProgram);
    // The replacement must be executable too, or the program could not be started again.
    EXPECT_TRUE(QFileInfo(appImage).isExecutable());
    EXPECT_EQ(launched, QStringList{appImage});
    EXPECT_EQ(updates->pendingVersion(), std::nullopt);
    // One file remains: the waiting copy is gone from beside the program.
    EXPECT_EQ(
        QDir(box.path(QStringLiteral("Applications"))).entryList(QDir::Files | QDir::Hidden).size(),
        1);
}

TEST_F(UpdatePath, TheInstallNowCallbackDoesTheSameAtOnce) {
    serveRelease(newProgram, newProgram, keys.signRelease(QStringLiteral("2.4"), newProgram));
    auto updates = controller(server->url(QStringLiteral("/feed.json")));
    check(*updates);
    // Stops here if no callback was handed over, because calling an empty std::function throws.
    ASSERT_TRUE(install);
    install();
    EXPECT_EQ(plumo::test::contents(appImage), newProgram);
    EXPECT_EQ(launched, QStringList{appImage});
    // The quit that follows has nothing left to install.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    EXPECT_EQ(launched.size(), 1);
}

TEST_F(UpdatePath, ADownloadThatFailsItsChecksIsRefusedAndNothingIsReplaced) {
    // A key pair of its own, whose signatures are well formed but don't match the public key the
    // controller was given.
    KeyPair stranger;
    QByteArray tampered = newProgram;
    // One byte differs and the size stays equal, so only the hash can reveal it.
    tampered[100] = 'y';
    struct Case {
        const char* name;
        QByteArray served, announced, signature;
        std::optional<qint64> declared;
        QString message;
    };
    // Each case fails at a different check, and the exact message shows which one. In the
    // truncated case 100,000 bytes arrive where 300,019 were declared, so the transfer itself
    // fails. In the too-long case 300,023 bytes arrive complete, and the message is about the size
    // rather than the hash.
    const Case cases[] = {
        {"wrong hash",
         tampered,
         newProgram,
         keys.signRelease(QStringLiteral("2.4"), newProgram),
         {},
         QStringLiteral("La mise à jour téléchargée ne correspond pas à son empreinte SHA-256 : "
                        "elle a été refusée.")},
        {"wrong signature",
         newProgram,
         newProgram,
         stranger.signRelease(QStringLiteral("2.4"), newProgram),
         {},
         QStringLiteral("La signature de la mise à jour n’est pas valable : elle a été refusée.")},
        {"truncated", newProgram.left(100'000), newProgram,
         keys.signRelease(QStringLiteral("2.4"), newProgram), newProgram.size(),
         QStringLiteral("Le téléchargement de la mise à jour a échoué : le serveur a coupé la "
                        "connexion.")},
        {"too long",
         newProgram + "more",
         newProgram,
         keys.signRelease(QStringLiteral("2.4"), newProgram),
         {},
         QStringLiteral(
             "La mise à jour téléchargée n’a pas la taille annoncée : elle a été refusée.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialogs are shared by the cases, so an earlier message would spoil the comparison
        // below.
        dialogs->failures.clear();
        serveRelease(c.served, c.announced, c.signature, c.declared);
        // A new controller for each case, so no pending update is carried over.
        auto updates = controller(server->url(QStringLiteral("/feed.json")));
        check(*updates);
        EXPECT_EQ(dialogs->failures, QStringList{c.message});
        // The quit is raised after the refusal as well, to show that no rejected file was kept for
        // installing.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        expectUntouched(*updates);
    }
}

TEST_F(UpdatePath, OnlyANewerVersionThanTheRunningOneIsTaken) {
    // Each feed is signed as it stands: the running version, an older build served again, and a
    // version too large for a machine word (which is newer, not a wrap-around to 0).
    struct Case {
        const char* version;
        QString refusal;  // empty: offered
        QString information;
    };
    // Versions compare part by part, a missing part counting as 0: 2.3.0 equals 2.3, and 2.2.9 is
    // older because 2 is less than 3 in the second place. An equal version is plain information,
    // an older one a failure, so each row fills only one of the two texts.
    const Case cases[] = {
        {"2.3", {}, QStringLiteral("Tu as la dernière version de Plumo (2.3).")},
        {"2.3.0", {}, QStringLiteral("Tu as la dernière version de Plumo (2.3).")},
        {"2.2.9",
         QStringLiteral("La mise à jour proposée (2.2.9) est plus ancienne que ta version de "
                        "Plumo (2.3) : elle a été refusée."),
         {}},
        {"1.0",
         QStringLiteral("La mise à jour proposée (1.0) est plus ancienne que ta version de "
                        "Plumo (2.3) : elle a été refusée."),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        dialogs->failures.clear();
        dialogs->informed.clear();
        const QString version = QString::fromLatin1(c.version);
        server->serve(QStringLiteral("/old.AppImage"), {newProgram, 200, {}});
        server->serve(QStringLiteral("/feed.json"),
                      feedJson(version, server->url(QStringLiteral("/old.AppImage")), newProgram,
                               keys.signRelease(version, newProgram)));
        // The server's count runs on through the cases, so only the difference tells what this
        // check fetched.
        const int before = server->requests();
        auto updates = controller(server->url(QStringLiteral("/feed.json")));
        check(*updates);
        EXPECT_EQ(server->requests(), before + 1);  // the feed only, no download
        EXPECT_TRUE(dialogs->offers.isEmpty());
        EXPECT_EQ(dialogs->failures, c.refusal.isEmpty() ? QStringList{} : QStringList{c.refusal});
        EXPECT_EQ(dialogs->informed,
                  c.information.isEmpty() ? QStringList{} : QStringList{c.information});
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        expectUntouched(*updates);
    }

    const QString huge = QStringLiteral("99999999999999999999999.0");
    server->serve(QStringLiteral("/feed.json"),
                  feedJson(huge, server->url(QStringLiteral("/old.AppImage")), newProgram,
                           keys.signRelease(huge, newProgram)));
    // Declining keeps the test to the offer; the download would add nothing here.
    dialogs->accept = false;
    auto updates = controller(server->url(QStringLiteral("/feed.json")));
    check(*updates);
    EXPECT_EQ(dialogs->offers, QStringList{QStringLiteral("Plumo ") + huge +
                                           QStringLiteral(" est disponible (tu as la version "
                                                          "2.3). Le télécharger maintenant ?")});
}

TEST_F(UpdatePath, AnOldSignedReleaseCannotBeAnnouncedAsANewVersion) {
    // The maker really signed 2.2 of this file; the feed says 2.4.
    serveRelease(newProgram, newProgram, keys.signRelease(QStringLiteral("2.2"), newProgram));
    // The controller checks the signature against the version the feed states. A manifest for 2.4
    // differs from the signed one for 2.2, though file, size and hash are the same.
    auto updates = controller(server->url(QStringLiteral("/feed.json")));
    check(*updates);
    EXPECT_EQ(dialogs->failures,
              QStringList{QStringLiteral(
                  "La signature de la mise à jour n’est pas valable : elle a été refusée.")});
    EXPECT_TRUE(dialogs->offers.isEmpty());
    // Only the feed was fetched: the signature is judged before the user is asked and before any
    // download.
    EXPECT_EQ(server->requests(), 1);
    expectUntouched(*updates);
}

TEST_F(UpdatePath, ADownloadChangedWhileItWaitsIsRefusedAtTheQuit) {
    serveRelease(newProgram, newProgram, keys.signRelease(QStringLiteral("2.4"), newProgram));
    auto updates = controller(server->url(QStringLiteral("/feed.json")));
    check(*updates);
    ASSERT_EQ(updates->pendingVersion(), QStringLiteral("2.4"));
    // The waiting file sits in the program's own folder, under its name with a dot in front and
    // ".update" behind.
    const QString waiting = box.path(QStringLiteral("Applications/.Plumo-x86_64.AppImage.update"));
    QByteArray changed = newProgram;
    changed[50] = 'z';
    {
        // The inner block closes the file, so the changed bytes are on disk before the quit reads
        // them.
        QFile file(waiting);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(changed);
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    // The hash is checked again at the quit, since the file may have lain there for a long time.
    // The length is unchanged, so the size can't give it away.
    EXPECT_EQ(dialogs->failures,
              QStringList{QStringLiteral("La mise à jour téléchargée ne correspond pas à son "
                                         "empreinte SHA-256 : elle a été refusée.")});
    EXPECT_EQ(plumo::test::contents(appImage), oldProgram);
    EXPECT_TRUE(launched.isEmpty());
    // The refused file is deleted and the pending version cleared, so a later quit has nothing to
    // try again.
    EXPECT_FALSE(QFileInfo::exists(waiting));
    EXPECT_EQ(updates->pendingVersion(), std::nullopt);
}

TEST_F(UpdatePath, PlainHttpIsRefusedBeforeAnythingIsAsked) {
    QUrl plain = server->url(QStringLiteral("/feed.json"));
    plain.setScheme(QStringLiteral("http"));
    auto updates = controller(plain);
    check(*updates);
    EXPECT_EQ(dialogs->failures, QStringList{QStringLiteral(
                                     "L’adresse des mises à jour doit commencer par https:// : la "
                                     "vérification a été refusée.")});
    // The scheme is judged before any connection is opened, so the server sees nothing.
    EXPECT_EQ(server->requests(), 0);
    expectUntouched(*updates);

    // An https feed pointing at a plain-http download is refused as well.
    dialogs->failures.clear();
    // The feed is genuine and its signature matches; only the scheme of the download address is
    // wrong.
    QUrl download = server->url(QStringLiteral("/Plumo-2.4-x86_64.AppImage"));
    download.setScheme(QStringLiteral("http"));
    server->serve(QStringLiteral("/feed.json"),
                  feedJson(QStringLiteral("2.4"), download, newProgram,
                           keys.signRelease(QStringLiteral("2.4"), newProgram)));
    auto second = controller(server->url(QStringLiteral("/feed.json")));
    check(*second);
    EXPECT_EQ(dialogs->failures, QStringList{QStringLiteral(
                                     "La mise à jour n’est pas proposée par une adresse https : "
                                     "elle a été refusée.")});
    // This one request is the feed of the second check: the first check made none and no download
    // followed.
    EXPECT_EQ(server->requests(), 1);
    expectUntouched(*second);
}

TEST_F(UpdatePath, AServerWeDoNotTrustIsRefused) {
    serveRelease(newProgram, newProgram, keys.signRelease(QStringLiteral("2.4"), newProgram));
    // Built by hand because the fixture's helper would add the test certificate to the accepted
    // ones. The feed and its signature are in order, so the refusal comes from the TLS connection
    // alone.
    vey::UpdateConfig config;
    config.appName = QStringLiteral("Plumo");
    config.appImage = appImage;
    config.currentVersion = QStringLiteral("2.3");
    config.feed = server->url(QStringLiteral("/feed.json"));
    config.publicKey = keys.publicKey;  // but the test's certificate is not trusted
    vey::UpdateController updates(config, dialogs, {});
    check(updates);
    EXPECT_EQ(dialogs->failures, QStringList{QStringLiteral(
                                     "Impossible de vérifier les mises à jour : le certificat du "
                                     "serveur n’est pas valable.")});
    expectUntouched(updates);
}

TEST_F(UpdatePath, SaysWhenThereIsNothingNewerOrNoFeed) {
    // The download address leads nowhere on this server, which does no harm: an equal version ends
    // the check before any download.
    server->serve(QStringLiteral("/feed.json"),
                  feedJson(QStringLiteral("2.3.0"), server->url(QStringLiteral("/x.AppImage")),
                           newProgram, keys.signRelease(QStringLiteral("2.3.0"), newProgram)));
    auto current = controller(server->url(QStringLiteral("/feed.json")));
    check(*current);
    EXPECT_EQ(dialogs->informed,
              QStringList{QStringLiteral("Tu as la dernière version de Plumo (2.3).")});
    EXPECT_TRUE(dialogs->offers.isEmpty());

    dialogs->informed.clear();
    // Without a feed the check ends with information rather than a failure, since updates then
    // come from the system's package manager.
    auto packaged = controller(std::nullopt);
    check(*packaged);
    EXPECT_EQ(dialogs->informed,
              QStringList{QStringLiteral("Les mises à jour de Plumo passent par le gestionnaire de "
                                         "paquets de ton système.")});
    expectUntouched(*packaged);
}

TEST_F(UpdatePath, AFolderThatCannotTakeTheDownloadIsSaidSoAndKeepsItsProgram) {
    // Served once for both cases; the routes stay in place while the program's folder changes.
    serveRelease(newProgram, newProgram, keys.signRelease(QStringLiteral("2.4"), newProgram));
    struct Case {
        const char* name;
        bool readOnly;
        QString reason;
    };
    const Case cases[] = {
        {"full disk", false, QStringLiteral("le disque est plein")},
        {"read-only", true, QStringLiteral("ce dossier n’accepte pas d’écriture")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Room for the old program, not for the new one.
        const QString folder = plumo::test::makeTinyDisk(box, QString::fromLatin1(c.name), 100);
        if (folder.isEmpty()) GTEST_SKIP() << "mounting a small disk needs root";
        // Must be set before the controller is built, because the path is copied into its
        // configuration then.
        appImage = folder + QStringLiteral("/Plumo-x86_64.AppImage");
        QFile program(appImage);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write(oldProgram);
        // Closing writes the old program out, which has to happen before the folder is made
        // read-only.
        program.close();
        if (c.readOnly) {
            // The program can only be put in place while the disk is writable, so the read-only
            // state comes as a second step.
            ASSERT_EQ(
                plumo::test::run(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,ro"), folder}),
                0);
        }
        dialogs->failures.clear();
        auto updates = controller(server->url(QStringLiteral("/feed.json")));
        check(*updates);
        // The message names the folder and the particular reason, so the two cases differ in their
        // last words only.
        EXPECT_EQ(dialogs->failures,
                  QStringList{QStringLiteral("Impossible d’enregistrer la mise à jour dans « ") +
                              folder + QStringLiteral(" » : ") + c.reason + QLatin1Char('.')});
        EXPECT_EQ(plumo::test::contents(appImage), oldProgram);
        // A download that ran out of room must not leave its partial file behind, where it would
        // go on filling the disk.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Plumo-x86_64.AppImage")});
        EXPECT_TRUE(held.isEmpty());
    }
}

TEST_F(UpdatePath, ADownloadLeftByAnEarlierRunIsRemovedNotInstalled) {
    // Has exactly the name a waiting download would have, and good content, yet nothing in this
    // run has checked it.
    const QString left =
        box.write(QStringLiteral("Applications/.Plumo-x86_64.AppImage.update"), newProgram);
    auto updates = controller(server->url(QStringLiteral("/feed.json")));
    // Looked at before any check is started: building the controller is enough to remove the
    // leftover.
    EXPECT_FALSE(QFileInfo::exists(left));
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    expectUntouched(*updates);
}

TEST_F(UpdatePath, AFeedThatIsNotOneIsUnreadable) {
    // One body is a web page, as a server might send during maintenance; the other is large and
    // made only of opening braces. Neither is valid JSON, and both must end in the same message.
    for (const QByteArray& body :
         {QByteArray("<html>maintenance</html>"), QByteArray(200'000, '{')}) {
        dialogs->failures.clear();
        server->serve(QStringLiteral("/feed.json"), body);
        auto updates = controller(server->url(QStringLiteral("/feed.json")));
        check(*updates);
        EXPECT_EQ(dialogs->failures,
                  QStringList{QStringLiteral("La liste des mises à jour est illisible.")});
        expectUntouched(*updates);
    }
}

TEST_F(UpdatePath, DecliningTheOfferDownloadsNothing) {
    serveRelease(newProgram, newProgram, keys.signRelease(QStringLiteral("2.4"), newProgram));
    dialogs->accept = false;
    auto updates = controller(server->url(QStringLiteral("/feed.json")));
    check(*updates);
    // The one request is the feed, which holds all the offer needs; the download starts only after
    // the user agrees.
    EXPECT_EQ(server->requests(), 1);
    expectUntouched(*updates);
}

}  // namespace
