/*
 * Follows release notes from Markdown text to the window that shows them. parse() turns a change
 * log into entries, styled() and toHtml() turn a bullet into rich text, isNewer() ranks versions,
 * and pending() combines them with the stored settings to choose what the user has not seen yet.
 * Entries keep the order of the document and are not sorted by version. A further test holds the
 * bundled change log to the version in the build script, and the last two look at the real window.
 */
#include "whatsnew/WhatsNew.h"

#include "support/TestSupport.h"

#include <QApplication>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using vey::ChangelogEntry;
namespace WhatsNew = vey::WhatsNew;

namespace {

// A change log written the way ours is: a title, a note, entries newest first.
const QString changelog = QStringLiteral(
    "# Journal des changements\n"
    "\n"
    "Notes pour les lecteurs, ignorées.\n"
    "\n"
    "## 1.5 — La `file` d’attente\n"
    "- Reprise après un arrêt\n"
    "  sur deux lignes\n"
    "* Un [lien](https://exemple.org/a) **gras**\n"
    "\n"
    "## Notes\n"
    "- ignorée, sous un titre sans version\n"
    "\n"
    "## 1.4 — Nouveaux `formats`\n"
    "Une ligne avant tout point, ignorée.\n"
    "- AVIF\n"
    "### Détails\n"
    "- HEIC\n"
    "\n"
    "## Version 2.0.1 (2025)\n"
    "\n"
    "## 1.3 — \n"
    "- Première\n");

// Each oddity in the sample has a result to check. The indented line joins the bullet above with
// one space. "## Notes" has no version, so it closes 1.5 and its bullet is dropped, while "###
// Détails" opens nothing and HEIC stays under 1.4. "Version 2.0.1 (2025)" leaves the bare number
// without a title, and a dash followed by nothing also counts as no title.
TEST(WhatsNewParse, ReadsHeadingsTitlesAndBullets) {
    const QList<ChangelogEntry> entries = WhatsNew::parse(changelog);
    const QList<ChangelogEntry> expected = {
        {QStringLiteral("1.5"),
         QStringLiteral("La file d’attente"),
         {QStringLiteral("Reprise après un arrêt sur deux lignes"),
          QStringLiteral("Un lien **gras**")}},
        {QStringLiteral("1.4"),
         QStringLiteral("Nouveaux formats"),
         {QStringLiteral("AVIF"), QStringLiteral("HEIC")}},
        {QStringLiteral("2.0.1"), std::nullopt, {}},
        {QStringLiteral("1.3"), std::nullopt, {QStringLiteral("Première")}},
    };
    // Asserted because the loop uses the same index in both lists.
    ASSERT_EQ(entries.size(), expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].version, expected[i].version) << i;
        EXPECT_EQ(entries[i].title, expected[i].title) << i;
        EXPECT_EQ(entries[i].bullets, expected[i].bullets) << i;
    }
}

TEST(WhatsNewParse, CleansLinksAndBackQuotesAndKeepsBold) {
    const QList<ChangelogEntry> entries =
        WhatsNew::parse(QStringLiteral("## 3.0\n- voir [la page](https://x.org/p) **vite**\n"));
    ASSERT_EQ(entries.size(), 1);
    // Parsing removes the link target but leaves the asterisks in place, as styled() needs them
    // afterwards to find the bold parts.
    EXPECT_EQ(entries[0].bullets, QStringList{QStringLiteral("voir la page **vite**")});
    const vey::StyledText styled = WhatsNew::styled(entries[0].bullets[0]);
    // Each run is a text with its bold flag. The first keeps its trailing space, so runs can be
    // joined without adding any.
    const vey::StyledText expected = {{QStringLiteral("voir la page "), false},
                                      {QStringLiteral("vite"), true}};
    EXPECT_EQ(styled, expected);
    EXPECT_EQ(vey::toHtml(styled), QStringLiteral("voir la page <b>vite</b>"));
}

TEST(WhatsNewParse, HandlesCarriageReturnsTabsAndNoText) {
    EXPECT_TRUE(WhatsNew::parse(QString()).isEmpty());
    // Tabs stand before the heading and the bullet, and lines end in \r\n. A carriage return left
    // on would show up in the title or in the middle of the joined bullet.
    const QList<ChangelogEntry> entries =
        WhatsNew::parse(QStringLiteral("\t## 1.2 — Titre\r\n\t- un\r\n  deux\r\n"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].title, QStringLiteral("Titre"));
    EXPECT_EQ(entries[0].bullets, QStringList{QStringLiteral("un deux")});
}

TEST(WhatsNewStyled, BoldOnlyBetweenPairs) {
    struct Case {
        QString text;
        QString html;
    };
    // A lone pair of asterisks stays as text. Markup in the source is escaped, inside bold as
    // well, so "<i>" is shown to the reader and does not act as a tag.
    const Case cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("**a** et **b**"), QStringLiteral("<b>a</b> et <b>b</b>")},
        {QStringLiteral("seul ** reste"), QStringLiteral("seul ** reste")},
        {QStringLiteral("<i>x</i> **&**"), QStringLiteral("&lt;i&gt;x&lt;/i&gt; <b>&amp;</b>")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vey::toHtml(WhatsNew::styled(c.text)), c.html) << c.text.toStdString();
}

TEST(WhatsNewVersions, ComparesPieceByPiece) {
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    // Pieces compare as numbers, so 1.10 beats 1.9. A missing piece counts as zero, which makes
    // 1.2 and 1.2.0 equal, and neither is newer than the other. The x in 1.x ranks no higher than
    // 0. In "1..3" the empty piece is skipped: it reads as 1.3 and beats 1.2, where counting the
    // gap as zero would give 1.0.3 and lose. Leading zeros do not count, so 1.007 equals 1.7.
    const Case cases[] = {
        {"1.10", "1.9", true},
        {"1.2", "1.2.0", false},
        {"1.2.0", "1.2", false},
        {"2", "1.9.9", true},
        {"1.9.9", "2", false},
        {"1.2.1", "1.2", true},
        {"1.x", "1.0", false},
        {"1..3", "1.2", true},
        {"", "0", false},
        // pieces longer than a machine word compare as the numbers they are
        {"99999999999999999999999.0", "2.3", true},
        {"2.3", "99999999999999999999999.0", false},
        {"18446744073709551617", "18446744073709551616", true},
        {"0018446744073709551616", "18446744073709551616", false},
        {"1.007", "1.7", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhatsNew::isNewer(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.newer)
            << c.a << " than " << c.b;
    }
}

TEST(WhatsNewVersions, EntriesNewerThanAVersionInDocumentOrder) {
    QStringList versions;
    // 1.3.9 appears nowhere in the log, it only has to rank between 1.3 and 1.4. 2.0.1 comes last
    // although it is the highest, because the order is that of the document.
    for (const ChangelogEntry& e : WhatsNew::entries(changelog, QStringLiteral("1.3.9")))
        versions << e.version;
    EXPECT_EQ(versions,
              (QStringList{QStringLiteral("1.5"), QStringLiteral("1.4"), QStringLiteral("2.0.1")}));
}

// Each test gets its own sandbox and so its own settings file, and starts with nothing recorded.
class WhatsNewPending : public ::testing::Test {
protected:
    // QSettings cannot be copied. Returning the temporary directly works because C++17 builds it
    // in the caller's variable. Each call opens another object on the same file, so a value can be
    // checked through a different object than the one that wrote it.
    QSettings defaults() const {
        return QSettings(box.path(QStringLiteral("Plumo.conf")), QSettings::IniFormat);
    }
    QStringList versions(const QList<ChangelogEntry>& entries) const {
        QStringList out;
        for (const ChangelogEntry& e : entries) out << e.version;
        return out;
    }
    plumo::test::Sandbox box;
};

TEST_F(WhatsNewPending, FreshInstallationRecordsTheVersionAndReportsNothing) {
    QSettings store = defaults();
    EXPECT_TRUE(
        WhatsNew::pending(QStringLiteral("1.5"), changelog, store, store.fileName()).isEmpty());
    // The version is recorded even though nothing is shown, which gives the next upgrade a point
    // to start from.
    EXPECT_EQ(defaults().value(WhatsNew::lastSeenKey()).toString(), QStringLiteral("1.5"));
}

TEST_F(WhatsNewPending, UpgradeReportsWhatCameSinceTheLastVersionSeen) {
    {
        QSettings store = defaults();
        // This object lives in its own scope because its destructor writes the settings to disk.
        // The value is then in the file before pending() is given that file's name.
        store.setValue(WhatsNew::lastSeenKey(), QStringLiteral("1.3"));
    }
    QSettings store = defaults();
    const QList<ChangelogEntry> entries = WhatsNew::pending(
        QStringLiteral("1.5"), QStringLiteral("## 1.5\n- a\n## 1.4\n- b\n## 1.3\n- c\n"), store,
        store.fileName());
    // The last version seen is left out: with 1.3 recorded, 1.5 and 1.4 are reported and 1.3 is
    // not.
    EXPECT_EQ(versions(entries), (QStringList{QStringLiteral("1.5"), QStringLiteral("1.4")}));
    EXPECT_EQ(defaults().value(WhatsNew::lastSeenKey()).toString(), QStringLiteral("1.5"));
    // The next launch of the same version has nothing new.
    QSettings again = defaults();
    // The sample log also holds 2.0.1, which ranks above 1.5. Still nothing is pending, because
    // the recorded version already equals the running one.
    EXPECT_TRUE(
        WhatsNew::pending(QStringLiteral("1.5"), changelog, again, again.fileName()).isEmpty());
}

TEST_F(WhatsNewPending, ExistingUserWithoutARecordGetsEveryEntry) {
    {
        QSettings store = defaults();
        // Any setting without a recorded version marks someone who used the program before
        // versions were recorded.
        store.setValue(QStringLiteral("outputFolder"), QStringLiteral("/tmp"));
    }
    QSettings store = defaults();
    // All four entries come, 2.0.1 included, so the running version does not cap the list.
    EXPECT_EQ(WhatsNew::pending(QStringLiteral("1.5"), changelog, store, store.fileName()).size(),
              4);
    // Without a domain to look at, the same user counts as new.
    QSettings other(box.path(QStringLiteral("other.conf")), QSettings::IniFormat);
    other.setValue(QStringLiteral("outputFolder"), QStringLiteral("/tmp"));
    EXPECT_TRUE(WhatsNew::pending(QStringLiteral("1.5"), changelog, other, std::nullopt).isEmpty());
}

TEST(WhatsNewBundled, OurChangeLogIsCarriedAndNamesTheDevelopmentVersion) {
    // The resource goes through the same parser as the sample, so a heading or bullet that the
    // parser cannot read shows up here.
    const QList<ChangelogEntry> entries = WhatsNew::parse(WhatsNew::bundledChangelog());
    ASSERT_FALSE(entries.isEmpty()) << "CHANGELOG.md missing from the resources";
    for (const ChangelogEntry& entry : entries) {
        EXPECT_TRUE(entry.title.has_value()) << entry.version.toStdString();
        EXPECT_FALSE(entry.bullets.isEmpty()) << entry.version.toStdString();
        for (const QString& bullet : entry.bullets) {
            EXPECT_FALSE(bullet.contains(QLatin1Char('`'))) << bullet.toStdString();
            EXPECT_FALSE(bullet.startsWith(QLatin1Char(' '))) << bullet.toStdString();
        }
    }
    // The newest entry is the version scripts/bundle.sh builds.
    const QByteArray script =
        plumo::test::contents(QStringLiteral(PLUMO_SOURCE_DIR "/scripts/bundle.sh"));
    // The line breaks on both sides demand a whole line. Without the last one, 1.5 would also
    // match a script that says 1.5.1. The check relies on the newest entry standing first in the
    // document.
    const QByteArray line = "\nVERSION=" + entries.first().version.toUtf8() + "\n";
    EXPECT_TRUE(script.contains(line)) << entries.first().version.toStdString();
}

// Visibility is tested as well as the name, because a window closed earlier may still exist among
// the top-level widgets. The result is null when none is shown.
QDialog* whatsNewWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("whatsNewWindow") && w->isVisible())
            return qobject_cast<QDialog*>(w);
    }
    return nullptr;
}

// findChildren searches the whole tree below the window, so labels nested in inner containers are
// found too.
QStringList labels(const QWidget* window) {
    QStringList out;
    for (const QLabel* label : window->findChildren<QLabel*>()) out << label->text();
    return out;
}

TEST(WhatsNewWindow, OneWindowListingTheEntriesThatFermerCloses) {
    // Shown twice on purpose: the second call must not leave two windows on screen, which the
    // count below checks.
    WhatsNew::show(QStringLiteral("Plumo"), WhatsNew::parse(changelog));
    WhatsNew::show(QStringLiteral("Plumo"), WhatsNew::parse(changelog));
    QCoreApplication::processEvents();
    QDialog* window = whatsNewWindow();
    ASSERT_NE(window, nullptr);
    int visible = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        visible += w->objectName() == QLatin1String("whatsNewWindow") && w->isVisible();
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quoi de neuf"));
    const QStringList texts = labels(window);
    EXPECT_TRUE(texts.contains(QStringLiteral("Quoi de neuf dans Plumo")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Version 1.5 — La file d’attente")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Version 2.0.1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Un lien <b>gras</b>")));
    EXPECT_EQ(window->size(), QSize(520, 460));

    QPushButton* fermer = nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Fermer")) fermer = b;
    ASSERT_NE(fermer, nullptr);
    // Return pressed in a dialog clicks its default button, so this property is what makes the key
    // press below close the window.
    EXPECT_TRUE(fermer->isDefault());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
}

TEST(WhatsNewWindow, EmptyListSaysSoAndNoEntriesMeansTheWholeChangeLog) {
    // An explicit empty list shows the "nothing new" message, whereas leaving the argument out, as
    // further down, shows the whole bundled log.
    WhatsNew::show(QStringLiteral("Plumo"), QList<ChangelogEntry>{});
    ASSERT_NE(whatsNewWindow(), nullptr);
    EXPECT_TRUE(labels(whatsNewWindow())
                    .contains(QStringLiteral("Rien de nouveau à te montrer pour l’instant.")));
    WhatsNew::show(QStringLiteral("Plumo"));
    ASSERT_NE(whatsNewWindow(), nullptr);
    // value(0) gives a default entry for an empty list, where operator[] would read out of range.
    const QString newest = WhatsNew::parse(WhatsNew::bundledChangelog()).value(0).version;
    bool found = false;
    for (const QString& text : labels(whatsNewWindow()))
        found |= text.startsWith(QStringLiteral("Version ") + newest);
    EXPECT_TRUE(found);
    // Closed so that a later search for a visible window does not find this one.
    whatsNewWindow()->close();
}

}  // namespace
