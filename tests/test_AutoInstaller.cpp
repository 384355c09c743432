/*
 * Tests the poll that waits for a quiet moment and then installs a held update. hold stores a
 * version with its install action and starts a timer; a poll compares the idle time and
 * canRestartNow with the rule, and on success records version and date, runs the action and drops
 * the timer. Idle time, work state and clock are scripted, so the tests call poll directly instead
 * of waiting for minutes.
 */
#include "update/AutoInstall.h"
#include "update/AutoInstaller.h"

#include "support/TestSupport.h"

#include <QApplication>

#include <QDialog>
#include <QMainWindow>
#include <QSettings>
#include <QTimeZone>

#include <gtest/gtest.h>

using vey::AutoInstaller;

namespace {

struct ScriptedIdle : vey::IdleTime {
    // Empty until a test sets it, which stands for a session that cannot report idle time.
    std::optional<double> seconds;
    std::optional<double> idleSeconds() override { return seconds; }
};

struct ScriptedWork : vey::WorkState {
    bool converting = false;
    bool waiting = false;
    bool running() const override { return converting; }
    bool filesWaiting() const override { return waiting; }
};

class AutoInstallerPoll : public ::testing::Test {
protected:
    AutoInstallerPoll() : defaults(box.path(QStringLiteral("Plumo.conf")), QSettings::IniFormat) {
        installer.setIdleTime(idle);
        installer.setDefaults(&defaults);
        // Reads the member at call time, so the recorded date can be compared exactly.
        installer.setClock([this] { return now; });
        // Replaces the default check. This one refuses while work runs or files wait, and also
        // while a modal dialog is open.
        installer.canRestartNow = AutoInstaller::nothingToInterrupt(work);
    }
    void hold(const QString& version = QStringLiteral("2.3")) {
        // The version is captured by value because the action runs long after this call has
        // returned.
        installer.hold(version, [this, version] { installed << version; });
    }

    plumo::test::Sandbox box;
    QSettings defaults;
    std::shared_ptr<ScriptedIdle> idle = std::make_shared<ScriptedIdle>();
    std::shared_ptr<ScriptedWork> work = std::make_shared<ScriptedWork>();
    QDateTime now{QDate(2026, 3, 2), QTime(23, 41), QTimeZone::systemTimeZone()};
    AutoInstaller installer;
    QStringList installed;
};

TEST_F(AutoInstallerPoll, HoldStartsAMinutePollThatInstallsAtTheFirstTickAfterTwoIdleMinutes) {
    EXPECT_EQ(installer.timer(), nullptr);
    hold();
    ASSERT_NE(installer.timer(), nullptr);
    EXPECT_TRUE(installer.timer()->isActive());
    EXPECT_EQ(installer.timer()->interval(), 60'000);

    for (double seconds : {0.0, 60.0, 119.0}) {
        idle->seconds = seconds;
        installer.poll();
    }
    EXPECT_TRUE(installed.isEmpty());
    // Refused polls must leave no trace, or a note would announce an install that never happened.
    EXPECT_FALSE(defaults.contains(vey::AutoInstall::installedVersionKey()));

    // The timer's own tick.
    idle->seconds = 120;
    // Emits the timer's signal at once, which proves that it is connected to the poll without
    // waiting 60 seconds.
    QMetaObject::invokeMethod(installer.timer(), "timeout");
    EXPECT_EQ(installed, QStringList{QStringLiteral("2.3")});
    EXPECT_EQ(installer.timer(), nullptr);
    EXPECT_EQ(defaults.value(vey::AutoInstall::installedVersionKey()).toString(),
              QStringLiteral("2.3"));
    EXPECT_EQ(defaults.value(vey::AutoInstall::installedDateKey()).toDateTime(), now);
    EXPECT_EQ(vey::AutoInstall::note(QStringLiteral("2.3"), defaults),
              QStringLiteral("Mise à jour installée automatiquement (2.3, 2 mars 23:41)"));

    // Installed once only.
    installer.poll();
    EXPECT_EQ(installed.size(), 1);
}

TEST_F(AutoInstallerPoll, NeverInstallsWhileABatchRunsOrFilesWaitHoweverLongTheUserIsAway) {
    hold();
    // A whole day idle, so only the work state can hold the install back.
    idle->seconds = 24 * 3600;
    work->converting = true;
    installer.poll();
    work->converting = false;
    work->waiting = true;
    installer.poll();
    EXPECT_TRUE(installed.isEmpty());
    // A refusal keeps the timer, so the update is tried again at the next tick.
    EXPECT_NE(installer.timer(), nullptr);
    work->waiting = false;
    installer.poll();
    EXPECT_EQ(installed.size(), 1);
}

TEST_F(AutoInstallerPoll, NeverInstallsWhileADialogIsOpen) {
    QMainWindow window;
    window.show();
    hold();
    idle->seconds = 3600;
    for (Qt::WindowModality modality : {Qt::WindowModal, Qt::ApplicationModal}) {
        // Scoped to the loop: each dialog is gone before the next modality is tried, and none is
        // left for the modeless case.
        QDialog dialog(&window);
        dialog.setWindowModality(modality);
        dialog.show();
        EXPECT_FALSE(AutoInstaller::noSheetOpen()) << modality;
        installer.poll();
        EXPECT_TRUE(installed.isEmpty()) << modality;
    }
    // A modeless dialog does not block the install, even while it is shown.
    QDialog modeless(&window);
    modeless.show();
    EXPECT_TRUE(AutoInstaller::noSheetOpen());
    installer.poll();
    EXPECT_EQ(installed.size(), 1);
}

TEST_F(AutoInstallerPoll, ASessionThatCannotTellTheIdleTimeIsNeverIdle) {
    hold();
    // An unknown idle time counts as not idle, so nothing installs.
    idle->seconds = std::nullopt;
    installer.poll();
    EXPECT_TRUE(installed.isEmpty());
}

TEST_F(AutoInstallerPoll, ALaterHoldReplacesTheEarlierOne) {
    hold(QStringLiteral("2.3"));
    // A QPointer turns null when its timer is deleted, so the check below accepts a first timer
    // that was either deleted or stopped.
    const QPointer<QTimer> first = installer.timer();
    hold(QStringLiteral("2.4"));
    EXPECT_NE(installer.timer(), nullptr);
    EXPECT_FALSE(first && first->isActive());
    idle->seconds = 500;
    installer.poll();
    EXPECT_EQ(installed, QStringList{QStringLiteral("2.4")});
    EXPECT_EQ(defaults.value(vey::AutoInstall::installedVersionKey()).toString(),
              QStringLiteral("2.4"));
}

TEST(AutoInstallerLife, ThePollDiesWithTheInstaller) {
    // Lives outside the block to observe the timer after the installer has gone.
    QPointer<QTimer> timer;
    {
        AutoInstaller installer;
        EXPECT_TRUE(installer.canRestartNow());  // starts as noSheetOpen, and none is open
        installer.hold(QStringLiteral("2.3"), [] { FAIL() << "installed after destruction"; });
        timer = installer.timer();
        ASSERT_TRUE(timer);
    }
    EXPECT_TRUE(timer.isNull());
}

}  // namespace
