/*
 * Checks how vey::SessionIdleTime works out the user's idle time from each of its sources. The
 * SessionBus fixture starts a private dbus-daemon, exports fake services on one connection from a
 * separate thread, and hands a second connection to the code under test. The tests set a fake's
 * value, offer it on the bus and compare the result in seconds. The last test starts an Xvfb
 * server and asks it through environment variables, which it puts back before judging the answer.
 */
#include "update/IdleTime.h"

#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Stand-ins for the desktop's idle services, answering on a private session bus.
class ScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    uint seconds = 0;
public Q_SLOTS:
    uint GetSessionIdleTime() { return seconds; }
};

class Mutter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    qulonglong milliseconds = 0;
public Q_SLOTS:
    qulonglong GetIdletime() { return milliseconds; }
};

class SessionBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (plumo::test::which(QStringLiteral("dbus-daemon")).isEmpty())
            PLUMO_SKIP_MISSING("dbus-daemon absent");
        // The daemon prints its address on standard output as one line, so that line is both the
        // address and the sign that it is listening.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForStarted());
        while (!daemon.canReadLine()) ASSERT_TRUE(daemon.waitForReadyRead(10'000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Two named connections to one bus: objects are exported on the first and queried from the
        // second, so the calls go through the daemon.
        service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("idle-service")));
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("idle-client")));
        ASSERT_TRUE(service->isConnected());
        ASSERT_TRUE(client->isConnected());
    }
    // This also runs when SetUp() stops early, so it has to cope with a daemon, thread or
    // connection that never started. The thread ends first because the exported objects live in
    // it.
    void TearDown() override {
        answering.quit();
        answering.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("idle-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("idle-client"));
        daemon.kill();
        daemon.waitForFinished();
    }
    // The service answers from its own thread, as another process would.
    void offer(const QString& name, const QString& path, QObject* object) {
        if (!answering.isRunning()) answering.start();
        // Calls are then handled in the other thread's event loop, so the test thread may block on
        // an answer. Set the fake's value before this: the other thread reads it without a lock.
        object->moveToThread(&answering);
        ASSERT_TRUE(service->registerObject(path, object, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service->registerService(name));
    }

    // Members are destroyed in reverse order: the connections go first, the exported objects last.
    ScreenSaver saver;
    Mutter mutter;
    QProcess daemon;
    QThread answering;
    QString address;
    std::unique_ptr<QDBusConnection> service, client;
};

TEST_F(SessionBus, ScreenSaverAnswersInSecondsFirst) {
    saver.seconds = 131;
    mutter.milliseconds = 5'000;
    offer(QStringLiteral("org.freedesktop.ScreenSaver"),
          QStringLiteral("/org/freedesktop/ScreenSaver"), &saver);
    offer(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
          QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &mutter);
    vey::SessionIdleTime idle(*client, false);
    // Mutter's 5'000 ms would have given 5.0, so 131.0 shows which service was used.
    EXPECT_EQ(idle.idleSeconds(), 131.0);
}

TEST_F(SessionBus, MutterAnswersInMillisecondsWhenThereIsNoScreenSaver) {
    mutter.milliseconds = 125'500;
    offer(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
          QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &mutter);
    vey::SessionIdleTime idle(*client, false);
    EXPECT_EQ(idle.idleSeconds(), 125.5);
}

TEST_F(SessionBus, NoServiceAndNoDisplayMeansNeverIdle) {
    vey::SessionIdleTime idle(*client, false);
    EXPECT_EQ(idle.idleSeconds(), std::nullopt);
    qunsetenv("DISPLAY");
    EXPECT_EQ(vey::SessionIdleTime::fromX11(), std::nullopt);
    // A connection name that was never opened gives a disconnected connection, and DISPLAY is
    // still unset here.
    vey::SessionIdleTime disconnected(QDBusConnection(QStringLiteral("none")), true);
    EXPECT_EQ(disconnected.idleSeconds(), std::nullopt);
}

TEST(X11IdleTime, TheXServerTellsWhenNoSessionServiceDoes) {
    if (plumo::test::which(QStringLiteral("Xvfb")).isEmpty()) PLUMO_SKIP_MISSING("Xvfb absent");
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted());
    while (!server.canReadLine()) ASSERT_TRUE(server.waitForReadyRead(10'000));
    // Xvfb picks a free display and writes its number, so "99\n" becomes ":99".
    const QByteArray display = ":" + server.readLine().trimmed();
    const QByteArray before = qgetenv("DISPLAY");
    qputenv("DISPLAY", display);
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    const std::optional<double> seconds = vey::SessionIdleTime::fromX11();
    // In a Wayland session the X server's count leaves out most input.
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_EQ(vey::SessionIdleTime::fromX11(), std::nullopt);
    qputenv("WAYLAND_DISPLAY", wayland);
    // qgetenv gives an empty array for an unset variable too, so an empty value is turned back
    // into an unset one.
    if (wayland.isEmpty()) qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", before);
    server.kill();
    server.waitForFinished();
    // A failed ASSERT leaves the test at once, so it waits until the environment is restored and
    // the server has ended.
    ASSERT_TRUE(seconds.has_value());
    EXPECT_GE(*seconds, 0.0);
}

}  // namespace

#include "test_IdleTime.moc"
