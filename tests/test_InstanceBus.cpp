#include "InstanceBus.h"
#include "InstanceService.h"

#include "AppInfo.h"

#include "support/Missing.h"
#include "support/PlumoProcess.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

QString program() { return qEnvironmentVariable("PLUMO_APP"); }

// Runs events until `done` holds or a long safety limit passes (a hang, not a speed check).
template <class F>
bool waitFor(F done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return done();
}

class InstanceBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::which(u"dbus-daemon"_s).isEmpty()) PLUMO_SKIP_MISSING("dbus-daemon is not installed");
        ASSERT_FALSE(bus.address().isEmpty());
        ASSERT_FALSE(program().isEmpty());
    }

    QProcessEnvironment childEnvironment() const {
        QProcessEnvironment environment = test::withoutDisplay();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        return environment;
    }

    bool nameOwned() {
        QDBusConnection connection =
            QDBusConnection::connectToBus(bus.address(), u"watcher "_s + bus.address());
        return connection.interface()->isServiceRegistered(AppInfo::bundleID()).value();
    }

    // Qt's session bus is made once per process, on the first test's bus: later tests that
    // own the name use a connection of their own to theirs.
    QDBusConnection privateConnection() const {
        return QDBusConnection::connectToBus(bus.address(), u"instance "_s + bus.address());
    }

    test::TempHome home;
    test::PrivateBus bus;
    test::ScopedEnv address{"DBUS_SESSION_BUS_ADDRESS", bus.address()};
};

}  // namespace

TEST(InstanceBusArguments, FilesBecomeAbsoluteFileUrisAndLinksStay) {
    const QStringList uris = InstanceBus::urisFromArguments(
        {u"photo.jpg"_s, u"../b c.png"_s, u"/x/y.mov"_s,
         u"plumo://convert?file=file%3A%2F%2F%2Fa"_s, u"file:///z/%C3%A9.jpg"_s,
         u"plumo://convert?file=file:///home/u/Images/a b.jpg"_s, u"C:photo.jpg"_s},
        u"/home/u/Images"_s);
    EXPECT_EQ(uris,
              (QStringList{u"file:///home/u/Images/photo.jpg"_s, u"file:///home/u/b%20c.png"_s,
                           u"file:///x/y.mov"_s, u"plumo://convert?file=file%3A%2F%2F%2Fa"_s,
                           u"file:///z/%C3%A9.jpg"_s,
                           u"plumo://convert?file=file:///home/u/Images/a%20b.jpg"_s,
                           u"file:///home/u/Images/C:photo.jpg"_s}));
    EXPECT_EQ(InstanceBus::objectPath(), u"/app/plumo/Plumo"_s);
}

TEST_F(InstanceBusTest, APlumoProcessHandsItsFilesToTheInstanceAndEnds) {
    QStringList opened;
    QStringList actions;
    int activated = 0;
    InstanceService service({[&] { ++activated; }, [&](const QStringList& uris) { opened += uris; },
                             [&](const QString& action) { actions << action; }});
    ASSERT_EQ(service.claim(AppInfo::bundleID()), InstanceService::Claim::owned);

    const QString folder = home.folder(u"Images"_s);
    QProcess plumo;
    plumo.setProcessEnvironment(childEnvironment());
    plumo.setWorkingDirectory(folder);
    plumo.start(program(), {u"photo 1.jpg"_s, u"plumo://convert?preset=gif"_s});
    // The answer is sent from this thread's event loop: run it while the client waits.
    ASSERT_TRUE(waitFor([&] { return plumo.state() == QProcess::NotRunning; }));
    EXPECT_EQ(plumo.exitCode(), 0) << plumo.readAllStandardError().toStdString();
    EXPECT_EQ(
        opened,
        (QStringList{QUrl::fromLocalFile(folder + u"/photo 1.jpg"_s).toString(QUrl::FullyEncoded),
                     u"plumo://convert?preset=gif"_s}));

    plumo.start(program(), {});
    ASSERT_TRUE(waitFor([&] { return plumo.state() == QProcess::NotRunning; }));
    EXPECT_EQ(plumo.exitCode(), 0);
    EXPECT_EQ(activated, 1);

    // The desktop entry's actions: a menu command of the running window.
    plumo.start(program(), {u"--action"_s, u"add-files"_s});
    ASSERT_TRUE(waitFor([&] { return plumo.state() == QProcess::NotRunning; }));
    EXPECT_EQ(plumo.exitCode(), 0);
    EXPECT_EQ(actions, QStringList{u"add-files"_s});
}

TEST_F(InstanceBusTest, TwoPlumoProcessesMakeOneInstance) {
    QProcess first;
    first.setProcessEnvironment(childEnvironment());
    first.start(program(), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return nameOwned() || first.state() == QProcess::NotRunning; }));
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

    const QString photo = home.file(u"Library/a.jpg"_s);
    QProcess second;
    second.setProcessEnvironment(childEnvironment());
    second.start(program(), {photo});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // The first one took the request and is still the one instance.
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(nameOwned());
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30000));
}

TEST_F(InstanceBusTest, WithNoBusPlumoRunsAlone) {
    QProcessEnvironment environment = childEnvironment();
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, home.folder(u"run"_s));
    QProcess alone;
    alone.setProcessEnvironment(environment);
    alone.start(program(), {home.file(u"Documents/a.jpg"_s)});
    // With the hand-over refused it goes on to start: its model makes the support folder.
    const QString support = home.path() + u"/.local/share/Plumo"_s;
    ASSERT_TRUE(waitFor(
        [&] { return QFileInfo(support).isDir() || alone.state() == QProcess::NotRunning; }));
    EXPECT_EQ(alone.state(), QProcess::Running) << alone.readAllStandardError().toStdString();
    alone.terminate();
    ASSERT_TRUE(alone.waitForFinished(30000));
}

// An instance busy with a modal dialog from the request itself still answers at once: the
// request runs after the reply, so the caller ends and no second Plumo starts.
TEST_F(InstanceBusTest, TheInstanceAnswersBeforeItActs) {
    QStringList opened;
    bool replyFirst = false;
    QProcess plumo;
    InstanceService service({{},
                             [&](const QStringList& uris) {
                                 opened += uris;
                                 // As a modal dialog would: a loop of its own until the caller
                                 // has had its answer and ended.
                                 replyFirst = waitFor(
                                     [&] { return plumo.state() == QProcess::NotRunning; });
                             },
                             {}});
    ASSERT_EQ(service.claim(AppInfo::bundleID(), privateConnection()),
              InstanceService::Claim::owned);
    plumo.setProcessEnvironment(childEnvironment());
    plumo.start(program(), {u"plumo://update"_s});
    ASSERT_TRUE(waitFor([&] { return plumo.state() == QProcess::NotRunning && !opened.isEmpty(); }));
    EXPECT_EQ(plumo.exitCode(), 0) << plumo.readAllStandardError().toStdString();
    EXPECT_TRUE(replyFirst);
    EXPECT_EQ(opened, QStringList{u"plumo://update"_s});
}

// An owner of the name that never answers: the second process says so and ends with 1, rather
// than opening a window of its own beside it.
TEST_F(InstanceBusTest, AnInstanceThatDoesNotAnswerKeepsTheSecondFromStarting) {
    int requests = 0;
    InstanceService service({[&] { ++requests; }, [&](const QStringList&) { ++requests; }, {}});
    ASSERT_EQ(service.claim(AppInfo::bundleID(), privateConnection()),
              InstanceService::Claim::owned);
    QProcess plumo;
    plumo.setProcessEnvironment(childEnvironment());
    plumo.start(program(), {home.file(u"Images/a.jpg"_s)});
    // This thread runs no events meanwhile: the instance is deaf until the caller gave up.
    ASSERT_TRUE(plumo.waitForFinished(60000));
    EXPECT_EQ(plumo.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(plumo.readAllStandardError()),
              InstanceBus::noAnswerMessage() + u"\n"_s);
    // It made no support folder: it never got as far as a model.
    EXPECT_FALSE(QFileInfo::exists(home.path() + u"/.local/share/Plumo"_s));
    EXPECT_TRUE(nameOwned());
}
