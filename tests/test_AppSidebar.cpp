/*
 * Checks the sidebar's header, rows and footer, and the version and icon lookups beside them. The
 * widgets are built from the same AppIdentity and inspected through their object names, so
 * renaming a child breaks these tests. The row colours are read from a rendered image, and the
 * footer's wrapping from real geometry after events have run. The version and icon tests work on
 * files written to a sandbox.
 */
#include "AppIdentity.h"
#include "AppMark.h"
#include "AppSidebar.h"
#include "AppVersion.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vey;

TEST(AppSidebarFooter, NameAndVersionOrTheNameAlone) {
    const AppIdentity plumo = AppIdentity::plumo();
    EXPECT_EQ(AppSidebarFooter::caption(plumo, u"1.2"_s), u"Plumo, version 1.2"_s);
    EXPECT_EQ(AppSidebarFooter::caption(plumo, std::nullopt), u"Plumo"_s);

    AppSidebarFooter footer(plumo, std::nullopt);
    EXPECT_EQ(footer.findChild<QLabel*>(u"footerVersion"_s)->text(), u"Plumo"_s);
    const auto* link = footer.findChild<DottedLink*>(u"footerLink"_s);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->url(), AppSidebarFooter::siteURL());
    EXPECT_FALSE(link->toolTip().isEmpty());
}

TEST(AppVersion, TheBuildsVersionElseTheBundleScriptsElseNone) {
    plumo::test::Sandbox box;
    // The first line that begins with VERSION= counts: the commented 0.0 and the later 9 are
    // passed over, and stray spaces and unmatched quotes are stripped, which leaves 1.4.2.
    const QString script = box.write(
        u"bundle.sh"_s,
        "#!/bin/sh\n# VERSION=0.0 in a comment\nAPP=Plumo\nVERSION= \"1.4.2' \nVERSION=9\n");
    const QString none = box.write(u"none.sh"_s, "APP=Plumo\n");
    struct Case {
        QString build, script;
        std::optional<QString> expected;
    };
    // A version from the build wins over the script. A script without the line, an absent script
    // and an empty quoted value all give no version rather than an empty text.
    for (const Case& c :
         {Case{u"2.0"_s, script, u"2.0"_s}, Case{QString(), script, u"1.4.2"_s},
          Case{QString(), none, std::nullopt},
          Case{QString(), box.path(u"absent.sh"_s), std::nullopt},
          Case{QString(), box.write(u"empty.sh"_s, "VERSION=\"\"\n"), std::nullopt}}) {
        EXPECT_EQ(AppVersion::text(c.build, c.script), c.expected) << c.script.toStdString();
    }
}

TEST(AppSidebarHeader, TheIconAndTheNameInABoldTitle) {
    AppSidebarHeader header(AppIdentity::plumo());
    const auto* name = header.findChild<QLabel*>(u"appName"_s);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), u"Plumo"_s);
    EXPECT_TRUE(name->font().bold());
    EXPECT_GT(name->font().pointSizeF(), header.font().pointSizeF());
    const auto* mark = header.findChild<QLabel*>(u"appMark"_s);
    EXPECT_EQ(mark->size(), QSize(30, 30));
}

TEST(AppMark, ADevelopmentRunReadsTheIconOfAssets) {
    plumo::test::Sandbox box;
    const QString previous = QDir::currentPath();
    QDir().mkpath(box.path(u"assets"_s));
    box.write(
        u"assets/AppIcon.svg"_s,
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><rect width=\"16\" "
        "height=\"16\" fill=\"#c2103f\"/></svg>");
    QDir::setCurrent(box.path(QString()));
    // Drawn to an image while the sandbox is still the current folder, because the lookup depends
    // on that folder.
    const QImage icon = AppMark::icon(u"Plumo"_s).pixmap(16, 16).toImage();
    // The current folder belongs to the whole process. It is put back before the assertion, which
    // would leave the test early on failure.
    QDir::setCurrent(previous);
    ASSERT_FALSE(icon.isNull());
    // The fill #c2103f is 194, 16, 63 in decimal.
    EXPECT_EQ(QColor(icon.pixel(8, 8)), QColor::fromRgb(194, 16, 63));
    // Only accents are removed; the ligature œ and the curly apostrophe stay.
    EXPECT_EQ(AppMark::withoutDiacritics(u"Théâtre à l’œil"_s), u"Theatre a l’œil"_s);
}

TEST(AppSidebarRows, TheSelectedRowWearsTheAccent) {
    QStandardItemModel rows;
    rows.appendRow(new QStandardItem(u"Convertir"_s));
    rows.appendRow(new QStandardItem(u"Historique"_s));
    QListView list;
    list.setModel(&rows);
    appSidebar(list, AppIdentity::plumo());
    // A known white ground, set after the styling, makes the blended colour below computable.
    QPalette palette = list.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    list.setPalette(palette);
    list.resize(180, 100);
    list.setCurrentIndex(rows.index(0, 0));
    QImage image(list.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    list.render(&image);
    const QRect first = list.visualRect(rows.index(0, 0));
    const QRect second = list.visualRect(rows.index(1, 0));
    // The plate: the accent at 22 % over white, inset by 10 points; the second row bare.
    const QColor plate(image.pixel(first.right() - 14, first.center().y()));
    // With the accent 194, 16, 63 the plate should be near 241.6 red and 202.4 green; the margin
    // of 3 allows for rounding.
    EXPECT_NEAR(plate.red(), 255 - 0.22 * (255 - 194), 3);
    EXPECT_NEAR(plate.green(), 255 - 0.22 * (255 - 16), 3);
    // Five points from the left edge is still within the inset, so the plate must not reach it.
    EXPECT_EQ(QColor(image.pixel(first.left() + 5, first.center().y())), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(second.right() - 14, second.center().y())), QColor(Qt::white));
}

TEST(AppSidebarFooter, TooNarrowForOneLineTheLinkGoesUnderTheVersion) {
    // Inside a sidebar whose width is set from outside, as a splitter does.
    QWidget sidebar;
    // The sidebar is the parent and deletes the footer, hence the plain reference to a heap
    // object.
    auto& footer = *new AppSidebarFooter(AppIdentity::plumo(), u"0.1.0"_s, &sidebar);
    const auto* version = footer.findChild<QLabel*>(u"footerVersion"_s);
    const auto* link = footer.findChild<DottedLink*>(u"footerLink"_s);
    sidebar.resize(600, 100);
    footer.setGeometry(0, 0, 600, 40);
    sidebar.show();
    // Lets pending layout work finish before positions are compared.
    QApplication::processEvents();
    EXPECT_EQ(link->y(), version->y());
    footer.setGeometry(0, 0, 160, 80);  // the narrowest sidebar
    QApplication::processEvents();
    EXPECT_GT(link->y(), version->y());
    EXPECT_GE(version->width(), version->sizeHint().width());  // never cut
}
