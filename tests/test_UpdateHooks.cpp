#include "AppHooks.h"
#include "Model.h"

#include "update/AutoInstall.h"
#include "update/AutoInstaller.h"
#include "whatsnew/WhatsNew.h"

#include "support/ModelFixture.h"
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
    // Conversions wait at the gate, so that a batch can be seen running.
    std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
    Model model{box.path(QStringLiteral("support")), &defaults, [this] {
                    Model::Environment environment;
                    environment.findTools = [] { return Tools::Paths{std::nullopt, std::nullopt}; };
                    environment.batch.convert = [gate = gate](const PlannedItem&,
                                                              const ConversionSettings&,
                                                              const Tools::Paths&) -> Outcome {
                        gate->wait();
                        return ConvertError::encode();
                    };
                    return environment;
                }()};
    // Last: a failed test must not leave a conversion held while the model waits for it.
    struct Opener {
        std::shared_ptr<test::Gate> gate;
        ~Opener() { gate->open(); }
    } opener{gate};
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

TEST_F(UpdateHooks, TheAutoInstallerWaitsForTheQueueTheBatchAndTheDialogs) {
    AppHooks hooks;
    prepareUpdates(hooks, model);
    // The menus' hook and the auto-installer ask the same rule.
    const auto canRestart = vey::AutoInstaller::shared().canRestartNow;
    const auto both = [&] {
        EXPECT_EQ(canRestart(), hooks.mayRestartNow());
        return canRestart();
    };
    EXPECT_TRUE(both());

    model.add({QUrl::fromLocalFile(box.write(QStringLiteral("a.png"), "x"))});
    ASSERT_FALSE(model.pending().isEmpty());
    EXPECT_FALSE(both());

    // Running, with nothing left waiting: a restart would still cut the conversion short.
    model.start();
    ASSERT_TRUE(model.running());
    ASSERT_TRUE(model.pending().isEmpty());
    EXPECT_FALSE(both());
    gate->open();
    ASSERT_TRUE(test::waitUntil([&] { return !model.running(); }));
    model.clearQueue();
    EXPECT_TRUE(both());

    for (const Qt::WindowModality modality : {Qt::WindowModal, Qt::ApplicationModal}) {
        QDialog sheet;
        sheet.setWindowModality(modality);
        sheet.show();
        EXPECT_FALSE(both()) << int(modality);
        sheet.hide();
        EXPECT_TRUE(both());
    }
}

}  // namespace
