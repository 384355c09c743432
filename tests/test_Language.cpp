// The language Plumo speaks, chosen from the environment, and the English translation kept whole.
#include "base/Language.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace plumo;
using namespace Qt::StringLiterals;

namespace {

// One row of the table: the variables that are set, and the locale expected from them.
struct Case {
    QHash<QString, QString> environment;
    const char* locale;  // the locale chosen, by name
};

// The lookup is passed in as a function, so the table never touches the real environment of the
// test process. A variable missing from the hash reads as an empty string.
QLocale chosen(const QHash<QString, QString>& environment) {
    return Language::choose(
        [&](const char* name) { return environment.value(QString::fromLatin1(name)); });
}

const QString LANG = QStringLiteral("LANG");
const QString LANGUAGE = QStringLiteral("LANGUAGE");
// LC_ALL and LC_MESSAGES are macros of the C locale header, so these two constants need the
// trailing underscore.
const QString LC_ALL_ = QStringLiteral("LC_ALL");
const QString LC_MESSAGES_ = QStringLiteral("LC_MESSAGES");

}  // namespace

TEST(Language, FollowsTheUsualOrderFrenchForFrenchLocalesEnglishOtherwise) {
    // LANGUAGE is consulted first, then LC_ALL, LC_MESSAGES and LANG. With LANGUAGE "de:fr_CA",
    // German is passed over and fr_CA wins; with "de" alone the choice falls through to LANG.
    // Plain "C" turns LANGUAGE off, while "C.UTF-8" does not.
    const std::vector<Case> cases = {
        {{}, "en_US"},
        {{{LANG, u"fr_FR.UTF-8"_s}}, "fr_FR"},
        {{{LANG, u"fr_CA.UTF-8"_s}}, "fr_CA"},
        {{{LANG, u"fr_FR@euro"_s}}, "fr_FR"},
        {{{LANG, u"fr"_s}}, "fr_FR"},
        {{{LANG, u"en_US.UTF-8"_s}}, "en_US"},
        {{{LANG, u"en_GB.UTF-8"_s}}, "en_GB"},
        {{{LANG, u"C.UTF-8"_s}}, "en_US"},
        {{{LANG, u"C"_s}}, "en_US"},
        {{{LANG, u"POSIX"_s}}, "en_US"},
        // A language Plumo does not speak: English, with English dates and numbers.
        {{{LANG, u"de_DE.UTF-8"_s}}, "en_US"},
        {{{LC_ALL_, u"fr_FR.UTF-8"_s}, {LANG, u"en_US.UTF-8"_s}}, "fr_FR"},
        {{{LC_ALL_, u"C"_s}, {LANG, u"fr_FR.UTF-8"_s}}, "en_US"},
        {{{LC_MESSAGES_, u"fr_BE.UTF-8"_s}, {LANG, u"en_US.UTF-8"_s}}, "fr_BE"},
        {{{LC_ALL_, u"en_US.UTF-8"_s}, {LC_MESSAGES_, u"fr_FR.UTF-8"_s}}, "en_US"},
        // LANGUAGE first: the first language of its list that Plumo speaks.
        {{{LANGUAGE, u"fr:en"_s}, {LANG, u"en_US.UTF-8"_s}}, "fr_FR"},
        {{{LANGUAGE, u"en:fr"_s}, {LANG, u"fr_FR.UTF-8"_s}}, "en_US"},
        {{{LANGUAGE, u"de:fr_CA"_s}, {LANG, u"en_US.UTF-8"_s}}, "fr_CA"},
        {{{LANGUAGE, u"de"_s}, {LANG, u"fr_FR.UTF-8"_s}}, "fr_FR"},
        {{{LANGUAGE, u"fr"_s}, {LANG, u"C.UTF-8"_s}}, "fr_FR"},
        // …but not under the C locale, as gettext: `LANG=C program` is English.
        {{{LANGUAGE, u"fr"_s}, {LANG, u"C"_s}}, "en_US"},
        {{{LANGUAGE, u"fr"_s}}, "en_US"},
        {{{LANGUAGE, u""_s}, {LANG, u"fr_FR.UTF-8"_s}}, "fr_FR"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chosen(c.environment).name(), QString::fromLatin1(c.locale))
            << "LANGUAGE=" << qPrintable(c.environment.value(LANGUAGE))
            << " LC_ALL=" << qPrintable(c.environment.value(LC_ALL_))
            << " LC_MESSAGES=" << qPrintable(c.environment.value(LC_MESSAGES_))
            << " LANG=" << qPrintable(c.environment.value(LANG));
    }
}

TEST(Language, InstallSetsTheLocaleOfDatesAndNumbersAndTheTranslation) {
    ASSERT_TRUE(QFile::exists(u":/i18n/plumo_en.qm"_s)) << "the English translation is embedded";
    // The default locale belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QLocale before;
    Language::install(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_FALSE(Language::french());
    EXPECT_EQ(QLocale().name(), u"en_GB"_s);
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), u"1,234.5"_s);
    Language::install(QLocale(QLocale::French, QLocale::France));
    EXPECT_TRUE(Language::french());
    // French groups thousands with U+202F, a narrow no-break space, and uses a decimal comma.
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), u"1\u202f234,5"_s);
    Language::install(before);
}

// Every French text of the code has its finished English translation, and the translation file
// keeps no text the code no longer has: a new text without English fails here.
TEST(Language, EveryTextHasItsEnglishTranslation) {
    const test::Sandbox box;
    // The script is told to write its refreshed file here, in the sandbox.
    const QString updated = box.path(u"plumo_en.ts"_s);
    QByteArray out, err;
    // PLUMO_SOURCE_DIR must point at the source tree, otherwise the script is not found and the
    // test ends here.
    ASSERT_EQ(test::run(qEnvironmentVariable("PLUMO_SOURCE_DIR") + u"/scripts/update-translations"_s,
                        {u"--into"_s, updated}, &out, &err),
              0)
        << err.constData();
    QFile file(updated);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // These hold the last values read. In a .ts file the context name comes before its messages
    // and each source before its translation, so they identify the translation being examined.
    QString context, source;
    QStringList missing;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const QString type = xml.attributes().value(u"type"_s).toString();
            // Plural translations hold child elements; without this option the reader would raise
            // an error on them and stop.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // A finished translation carries no type attribute. Any type, such as "unfinished" or
            // "vanished", is reported, and so is blank text.
            if (!type.isEmpty() || text.trimmed().isEmpty())
                missing << (context + u" ["_s + (type.isEmpty() ? u"empty"_s : type) + u"] "_s + source);
        }
    }
    // atEnd() is also true after a parse error, so a file cut short would otherwise pass as fully
    // translated.
    ASSERT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_TRUE(missing.isEmpty())
        << "run `cmake --build build --target update-translations` and translate:\n"
        << qPrintable(missing.join(u'\n'));
}
