/*
 * Checks how a file is shown to the user: first by a D-Bus call to the file manager, and through
 * the caller's fallback when nobody answers. Both tests share one private bus, started before them
 * and killed after them, and are skipped if it did not come up. The first test plays the file
 * manager itself and gives the name up at its end, so that the second finds it free.
 */
#include "FileManager.h"

#include "support/Missing.h"
#include "support/ModelFixture.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

// A file manager on the bus that only notes what it was asked to show.
class FileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public Q_SLOTS:
    // Exported as a D-Bus method by its slot name and argument types, so changing either would
    // keep the call from arriving.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// A session bus of the test's own, so that no real file manager answers and none is disturbed.
class PrivateBus : public ::testing::Environment {
public:
    // Each early return leaves `ready` false, which makes the tests skip instead of fail.
    void SetUp() override {
        if (test::which(QStringLiteral("dbus-daemon")).isEmpty()) return;
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
        if (!daemon_.waitForReadyRead(10000)) return;
        const QByteArray address = daemon_.readLine().trimmed();
        // Set before any test connects, since the session bus is found through this variable.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        ready = !address.isEmpty();
    }
    void TearDown() override {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    static inline bool ready = false;

private:
    QProcess daemon_;
};

// GoogleTest takes ownership of the environment and deletes it. Registering it from a static
// initializer puts it in place before the tests are run.
const auto* const bus = ::testing::AddGlobalTestEnvironment(new PrivateBus);

}  // namespace

TEST(FileManagerShowItem, AsksTheFileManagerOnTheBusWithTheFileSelected) {
    if (!PrivateBus::ready) PLUMO_SKIP_MISSING("no dbus-daemon here");
    // The stand-in has a connection of its own, as a real file manager would.
    QDBusConnection standInBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in"));
    FileManagerStandIn standIn;
    // The object comes before the service name, so that whoever sees the name can already call it.
    ASSERT_TRUE(standInBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &standIn,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(standInBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    bool fellBack = false;
    // The space and the accents test the encoding: in the URI they must appear as %20 and %C3%A9.
    const QString path = QStringLiteral("/tmp/un dossier/photo été.webp");
    FileManager::showItem(path, [&](const QString&) { return fellBack = true; });
    ASSERT_TRUE(test::waitUntil([&] { return !standIn.shown.isEmpty(); }));
    EXPECT_EQ(standIn.shown, QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
    EXPECT_FALSE(fellBack);

    standInBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
}

TEST(FileManagerShowItem, OpensTheFolderWhenNoFileManagerAnswers) {
    if (!PrivateBus::ready) PLUMO_SKIP_MISSING("no dbus-daemon here");
    QString opened;
    // The fallback is given the folder that holds the file, not the file itself.
    FileManager::showItem(QStringLiteral("/tmp/sorties/photo.webp"), [&](const QString& folder) {
        opened = folder;
        return true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringLiteral("/tmp/sorties"));
}

#include "test_FileManager.moc"
