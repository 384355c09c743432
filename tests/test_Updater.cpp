/*
 * Checks when an update controller is created and what a check for updates does with and without
 * one. makeController receives its environment, settings and dialogs as arguments, so the fixture
 * can pass a made-up APPIMAGE value, a settings file in the sandbox and dialogs that record their
 * messages in lists. The last test works on the AutoInstaller shared by the whole process, so its
 * state outlives a single test.
 */
#include "update/AutoInstaller.h"
#include "update/Updater.h"

#include "support/ScriptedUpdateDialogs.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

class UpdaterSetUp : public ::testing::Test {
protected:
    UpdaterSetUp() : defaults(box.path(QStringLiteral("Plumo.conf")), QSettings::IniFormat) {
        QCoreApplication::setApplicationName(QStringLiteral("Plumo"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.3"));
    }
    std::unique_ptr<vey::UpdateController> make(const QString& appImage) {
        QProcessEnvironment environment;
        // A null string leaves APPIMAGE unset, while an empty one sets it to nothing; the table of
        // cases below relies on the difference.
        if (!appImage.isNull()) environment.insert(QStringLiteral("APPIMAGE"), appImage);
        return vey::Updater::makeController(environment, defaults, dialogs);
    }
    // Must stay above defaults, whose path comes from it: members are built in this order and
    // destroyed in reverse.
    plumo::test::Sandbox box;
    QSettings defaults;
    std::shared_ptr<plumo::test::ScriptedUpdateDialogs> dialogs =
        std::make_shared<plumo::test::ScriptedUpdateDialogs>();
};

TEST_F(UpdaterSetUp, AControllerOnlyWhenRunningFromAnAppImage) {
    const QString appImage = box.write(QStringLiteral("Plumo-x86_64.AppImage"), "#!/bin/sh\n");
    const QString other = box.write(QStringLiteral("plumo"), "#!/bin/sh\n");
    struct Case {
        const char* name;
        QString variable;
        bool controller;
    };
    // Each refused value misses one condition: gone.AppImage has the right extension but is never
    // written, and p.appimage exists but its extension differs in case.
    const Case cases[] = {
        {"no APPIMAGE (.deb, development build)", QString(), false},
        {"empty", QStringLiteral(""), false},
        {"not an AppImage", other, false},
        {"an AppImage that is not there", box.path(QStringLiteral("gone.AppImage")), false},
        {"lower-case extension", box.write(QStringLiteral("p.appimage"), "x"), false},
        {"the AppImage", appImage, true},
    };
    for (const Case& c : cases) EXPECT_EQ(make(c.variable) != nullptr, c.controller) << c.name;
}

TEST_F(UpdaterSetUp, WithoutAFeedSettingTheCheckPointsAtThePackageManager) {
    const QString appImage = box.write(QStringLiteral("Plumo-x86_64.AppImage"), "#!/bin/sh\n");
    auto controller = make(appImage);
    ASSERT_NE(controller, nullptr);
    controller->checkForUpdates();
    // Read straight after the call with no event loop run, so the answer has to come
    // synchronously.
    EXPECT_EQ(dialogs->informed,
              QStringList{QStringLiteral("Les mises à jour de Plumo passent par le gestionnaire de "
                                         "paquets de ton système.")});

    // A feed set to plain http is refused, not fetched.
    dialogs->informed.clear();
    // Set before the second controller is made, so the test holds whether the address is read at
    // creation or at the check.
    defaults.setValue(vey::Updater::feedKey(), QStringLiteral("http://plumo.example/feed.json"));
    auto insecure = make(appImage);
    insecure->checkForUpdates();
    EXPECT_EQ(dialogs->failures, QStringList{QStringLiteral(
                                     "L’adresse des mises à jour doit commencer par https:// : la "
                                     "vérification a été refusée.")});
}

TEST(Updater, WithoutAControllerTheCheckOnlyBringsTheApplicationForward) {
    // A null controller is a normal state: it is what makeController returns outside an AppImage.
    vey::Updater updater(nullptr);
    int activated = 0;
    updater.setActivate([&activated] { ++activated; });
    updater.checkForUpdates();
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(updater.controller(), nullptr);
}

TEST(Updater, AnUpdateWaitingForTheQuitIsHeldByTheAutoInstaller) {
    // Holds only if nothing earlier in the same process has made the shared installer start its
    // timer.
    EXPECT_EQ(vey::AutoInstaller::shared().timer(), nullptr);
    EXPECT_TRUE(vey::Updater::updateWillInstallOnQuit(QStringLiteral("2.4"), [] {}));
    ASSERT_NE(vey::AutoInstaller::shared().timer(), nullptr);
    EXPECT_TRUE(vey::AutoInstaller::shared().timer()->isActive());
}

}  // namespace
