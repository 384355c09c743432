#include "AppHooks.h"
#include "Model.h"

#include "update/AutoInstall.h"
#include "update/AutoInstaller.h"
#include "whatsnew/WhatsNew.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QSettings>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

// The program's start-up step for updates, on a model of the test's own.
class UpdateHooks : public ::testing::Test {
protected:
    UpdateHooks() {
        qputenv("XDG_CONFIG_HOME", box.path(QStringLiteral("config")).toUtf8());
        // QSettings reads XDG_CONFIG_HOME once per process: without this, the second test's
        // settings would go to the first test's sandbox, gone by then, and make it again.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           box.path(QStringLiteral("config")));
        qunsetenv("APPIMAGE");
        QCoreApplication::setOrganizationName(QStringLiteral("Plumo"));
        QCoreApplication::setApplicationName(QStringLiteral("Plumo"));
        QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    }
    test::Sandbox box;
    QSettings defaults{box.path(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    Model model{box.path(QStringLiteral("support")), &defaults, [] {
                    Model::Environment environment;
                    environment.findTools = [] { return Tools::Paths{std::nullopt, std::nullopt}; };
                    return environment;
                }()};
};

TEST_F(UpdateHooks, FillsTheMenuHooksAndRecordsTheVersionSeen) {
    AppHooks hooks;
    prepareUpdates(hooks, model);
    // No AppImage: the window says updates come from the package manager.
    EXPECT_FALSE(hooks.checkForUpdates);
    EXPECT_TRUE(hooks.showWhatsNew);
    ASSERT_TRUE(hooks.updateNote);
    EXPECT_EQ(hooks.updateNote(), std::nullopt);
    EXPECT_EQ(QSettings().value(vey::WhatsNew::lastSeenKey()).toString(), QStringLiteral("0.1.0"));

    QSettings().setValue(vey::AutoInstall::installedVersionKey(), QStringLiteral("0.1.0"));
    QSettings().setValue(vey::AutoInstall::installedDateKey(), QDateTime::currentDateTime());
    ASSERT_TRUE(hooks.updateNote().has_value());
    EXPECT_TRUE(hooks.updateNote()->startsWith(
        QStringLiteral("Mise à jour installée automatiquement (0.1.0, ")));
}

TEST_F(UpdateHooks, TheAutoInstallerWaitsForTheQueueAndTheDialogs) {
    AppHooks hooks;
    prepareUpdates(hooks, model);
    const auto canRestart = vey::AutoInstaller::shared().canRestartNow;
    EXPECT_TRUE(canRestart());
    EXPECT_TRUE(hooks.mayRestartNow());

    model.add({QUrl::fromLocalFile(box.write(QStringLiteral("a.jpg"), "x"))});
    ASSERT_FALSE(model.pending().isEmpty());
    EXPECT_FALSE(canRestart());
    model.clearQueue();

    QDialog sheet;
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    EXPECT_FALSE(canRestart());
    sheet.hide();
    EXPECT_TRUE(canRestart());
}

}  // namespace
