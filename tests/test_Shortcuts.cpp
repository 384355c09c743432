/*
 * Pins down the list of keyboard shortcuts, their labels, their equality and hash, and the exact
 * JSON made from them. The same expected bytes serve twice: against Shortcuts::json() in this
 * process, and against what the program prints when it is started with --shortcuts-json. A change
 * to the list therefore has to be made in the expected JSON and in the ordered checks together.
 */
#include "Shortcuts.h"

#include "support/PlumoProcess.h"
#include "support/TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {
const QByteArray kCatalogue =
    "{\n"
    "    \"app\": \"plumo\",\n"
    "    \"shortcuts\": [\n"
    "        {\n"
    "            \"keys\": \"Ctrl+O\",\n"
    "            \"title\": \"Ajouter des fichiers\xe2\x80\xa6\"\n"
    "        },\n"
    "        {\n"
    "            \"group\": \"Convertir\",\n"
    "            \"keys\": \"Ctrl+\xe2\x86\xa9\",\n"
    "            \"title\": \"Convertir\"\n"
    "        },\n"
    "        {\n"
    "            \"keys\": \"Ctrl+/\",\n"
    "            \"title\": \"Raccourcis\"\n"
    "        }\n"
    "    ]\n"
    "}\n";
}  // namespace

TEST(Shortcuts, TheCatalogueInItsOrder) {
    const std::vector<Shortcut>& all = Shortcuts::all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (Shortcut{u"Ajouter des fichiers…"_s, u'o', std::nullopt}));
    // The key is stored as the carriage return character, 13, and only the label turns it into an
    // arrow.
    EXPECT_EQ(all[1], (Shortcut{u"Convertir"_s, QChar(13), u"Convertir"_s}));
    EXPECT_EQ(all[2], (Shortcut{u"Raccourcis"_s, u'/', std::nullopt}));
    EXPECT_EQ(all[0].label(), u"Ctrl+O"_s);
    EXPECT_EQ(all[1].label(), u"Ctrl+↩"_s);
    EXPECT_EQ(all[2].label(), u"Ctrl+/"_s);
}

TEST(Shortcuts, EqualAndHashedOverEveryField) {
    // The two iterators come from separate calls, so all() has to return the same vector both
    // times.
    const QSet<Shortcut> set(Shortcuts::all().begin(), Shortcuts::all().end());
    EXPECT_EQ(set.size(), 3);
    EXPECT_TRUE(set.contains(Shortcut{u"Convertir"_s, QChar(13), u"Convertir"_s}));
    EXPECT_FALSE(set.contains(Shortcut{u"Convertir"_s, QChar(13), std::nullopt}));
    // An empty group is not the same as no group: both lookups with another group must miss.
    EXPECT_FALSE(set.contains(Shortcut{u"Convertir"_s, QChar(13), QString()}));
}

TEST(Shortcuts, JsonByteForByte) {
    EXPECT_EQ(Shortcuts::json(Shortcuts::all()), kCatalogue);
    // An empty list still puts its closing bracket on a line of its own.
    EXPECT_EQ(Shortcuts::json({}),
              QByteArray("{\n    \"app\": \"plumo\",\n    \"shortcuts\": [\n    ]\n}\n"));
    // Slashes and quotes in a title: "/" stays, '"' is escaped.
    EXPECT_EQ(Shortcuts::json({Shortcut{u"a/b \"c\""_s, u'k', u"x/y"_s}}),
              QByteArray("{\n    \"app\": \"plumo\",\n    \"shortcuts\": [\n        {\n"
                         "            \"group\": \"x/y\",\n            \"keys\": \"Ctrl+K\",\n"
                         "            \"title\": \"a/b \\\"c\\\"\"\n        }\n    ]\n}\n"));
}

TEST(Shortcuts, TheProgramPrintsThemWithNoDisplayAndNoWindow) {
    // Stops here with a clear failure when the variable naming the program is not set, instead of
    // failing later on an empty output.
    ASSERT_FALSE(qEnvironmentVariable("PLUMO_APP").isEmpty());
    QByteArray out;
    QByteArray err;
    EXPECT_EQ(test::runPlumo({u"--shortcuts-json"_s}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out, kCatalogue);
}
