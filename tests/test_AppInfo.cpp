/*
 * Pins the application's name, URL scheme, bundle id form and update link, and shows that asking
 * for the support folder also creates it.
 */
#include "AppInfo.h"

#include "support/TempHome.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

TEST(AppInfo, NamesAndTheUpdateLink) {
    EXPECT_EQ(AppInfo::name(), u"Plumo"_s);
    EXPECT_EQ(AppInfo::scheme(), u"plumo"_s);
    // A valid D-Bus name and desktop-file id: reverse DNS, no leading digit in an element.
    EXPECT_TRUE(QRegularExpression(u"^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$"_s)
                    .match(AppInfo::bundleID())
                    .hasMatch());
    for (const auto& [link, update] : std::vector<std::pair<QString, bool>>{
             {u"plumo://update"_s, true},
             {u"plumo://update?from=site"_s, true},
             {u"plumo://convert"_s, false},
             {u"https://update"_s, false},
             {u"plumo:update"_s, false},
         }) {
        EXPECT_EQ(AppInfo::isUpdateLink(QUrl(link)), update) << link.toStdString();
    }
}

TEST(AppInfo, TheSupportFolderIsMadeWhenRead) {
    // Must exist before the call, since the expected folder lies under this home.
    test::TempHome home;
    const QString folder = AppInfo::supportFolder();
    EXPECT_EQ(folder, home.path() + u"/.local/share/Plumo"_s);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}
