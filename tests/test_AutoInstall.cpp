/*
 * Tests the rule that decides when a held update may install, and the French note shown
 * afterwards. The rule takes an idle time and a permission to restart. The note is built from a
 * version and a date kept in QSettings, and appears only while that version is the running one.
 */
#include "update/AutoInstall.h"

#include "support/TestSupport.h"

#include <QSettings>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace AutoInstall = vey::AutoInstall;

namespace {

TEST(AutoInstallRule, InstallsOnlyWhenNothingWouldBeInterruptedAfterTwoMinutes) {
    struct Case {
        double idle;
        bool canRestart;
        bool install;
    };
    // The limit is inclusive and nothing is rounded up: 119.9 seconds is too short, 120 is enough.
    // Without permission to restart, even 600 seconds does not install.
    const Case cases[] = {{0, true, false},   {119, true, false}, {119.9, true, false},
                          {120, true, true},  {600, true, true},  {600, false, false},
                          {120, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(AutoInstall::shouldInstallNow(c.idle, c.canRestart), c.install)
            << c.idle << " s, canRestart " << c.canRestart;
    }
    EXPECT_EQ(AutoInstall::idleThreshold.count(), 120);
}

class AutoInstallNote : public ::testing::Test {
protected:
    AutoInstallNote() : defaults(box.path(QStringLiteral("Plumo.conf")), QSettings::IniFormat) {}
    // Declared before the settings because members are built in this order and the settings file
    // lies in the sandbox.
    plumo::test::Sandbox box;
    QSettings defaults;
};

TEST_F(AutoInstallNote, NamesTheVersionAndItsFrenchDateUntilTheNextUpdate) {
    // Built in the system time zone, so the note shows 14:05 on whatever machine runs the test.
    const QDateTime installed(QDate(2026, 1, 4), QTime(14, 5), QTimeZone::systemTimeZone());
    defaults.setValue(AutoInstall::installedVersionKey(), QStringLiteral("2.3"));
    defaults.setValue(AutoInstall::installedDateKey(), installed);
    defaults.sync();
    QSettings reread(defaults.fileName(), QSettings::IniFormat);
    EXPECT_EQ(AutoInstall::note(QStringLiteral("2.3"), reread),
              QStringLiteral("Mise à jour installée automatiquement (2.3, 4 janv. 14:05)"));
    // The user then installs 2.4 some other way: the note goes.
    EXPECT_EQ(AutoInstall::note(QStringLiteral("2.4"), reread), std::nullopt);
}

TEST_F(AutoInstallNote, NothingWithoutAVersionOrADate) {
    EXPECT_EQ(AutoInstall::note(std::nullopt, defaults), std::nullopt);
    EXPECT_EQ(AutoInstall::note(QStringLiteral("2.3"), defaults), std::nullopt);
    defaults.setValue(AutoInstall::installedVersionKey(), QStringLiteral("2.3"));
    // A version without its date is not enough for a note.
    EXPECT_EQ(AutoInstall::note(QStringLiteral("2.3"), defaults), std::nullopt);
    EXPECT_EQ(AutoInstall::note(std::nullopt, defaults), std::nullopt);
    const QDateTime august(QDate(2026, 8, 31), QTime(9, 0), QTimeZone::systemTimeZone());
    defaults.setValue(AutoInstall::installedDateKey(), august);
    // août is written in full and the hour keeps its leading zero.
    EXPECT_EQ(AutoInstall::note(QStringLiteral("2.3"), defaults),
              QStringLiteral("Mise à jour installée automatiquement (2.3, 31 août 09:00)"));
}

}  // namespace
