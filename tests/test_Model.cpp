#include "Model.h"

#include "support/ScriptedPanels.h"
#include "support/TestSupport.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

TEST(ModelStartUp, FreshSupportFolderGivesTheStartValues) {
    test::Sandbox box;
    QSettings defaults(box.path(u"defaults.ini"_s), QSettings::IniFormat);
    Model::Environment environment;
    environment.findTools = [] { return Tools::Paths{std::nullopt, std::nullopt}; };
    Model model(box.path(u"support"_s), &defaults, environment);
    EXPECT_EQ(model.screen(), Screen::convertir);
    EXPECT_EQ(model.settings().image.outputFormat, OutputFormat::jpeg);
    EXPECT_TRUE(model.queue().empty());
}
