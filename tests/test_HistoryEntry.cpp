/*
 * Checks a history entry as a plain value: what its constructors fill in, how saving() words a
 * change of size, and which entries attention() counts as failures. Two builders make entries that
 * differ in the field under test, the output size or the error. The expected texts are French,
 * except in the last test, which installs English and then puts the former language back.
 */
#include "batch/HistoryEntry.h"

#include "base/Language.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// The output size is set afterwards because the constructor takes only the input size; nullopt
// leaves saving() with nothing to compare.
HistoryEntry sized(qint64 in, std::optional<qint64> out) {
    HistoryEntry e(u"/a/photo.jpg"_s, u"/a/photo.webp"_s, OutputFormat::webp, in);
    e.bytesOut = out;
    return e;
}

HistoryEntry failedWith(std::optional<QString> error) {
    HistoryEntry e(u"/a/x.png"_s, std::nullopt, u"WebP"_s, 10);
    e.error = std::move(error);
    return e;
}

}  // namespace

TEST(HistoryEntry, ConstructorsFillTheRestAndStoreTheLabel) {
    const HistoryEntry byLabel(u"/a/b.mov"_s, std::nullopt, u"MP4 · H.264"_s, 42);
    const HistoryEntry byFormat(u"/a/b.png"_s, u"/a/b.avif"_s, OutputFormat::avif, 7);
    EXPECT_EQ(byLabel.format, u"MP4 · H.264"_s);
    EXPECT_EQ(byFormat.format, u"AVIF"_s);
    EXPECT_FALSE(byLabel.id.isNull());
    EXPECT_NE(byLabel.id, byFormat.id);
    EXPECT_TRUE(byLabel.date.isValid());
    EXPECT_FALSE(byFormat.bytesOut);
    EXPECT_FALSE(byFormat.error);
    // failed() goes by the missing output: this entry has no error text either, yet it counts as
    // failed.
    EXPECT_TRUE(byLabel.failed());
    EXPECT_FALSE(byFormat.failed());

    HistoryEntry copy = byFormat;
    EXPECT_EQ(copy, byFormat);
    // Equality has to cover the optional fields too, so changing this one is enough to tell the
    // copies apart.
    copy.bytesOut = 3;
    EXPECT_NE(copy, byFormat);
}

TEST(HistoryEntry, SavingRoundsHalvesAwayFromZeroWithATrueMinusSign) {
    // The percentage is (out - in) / in: 250,000 from 1,000,000 gives -75, and 1125 from 1000
    // gives 12.5, which rounds to 13. A change that rounds to 0 takes the minus sign. An input of
    // zero or less has no usable ratio, so there is no text.
    const struct {
        qint64 in;
        std::optional<qint64> out;
        std::optional<QString> text;
    } cases[] = {
        {1'000'000, 250'000, u"\u221275 %"_s},
        {1000, 1000, u"\u22120 %"_s},
        {1000, 1005, u"+1 %"_s},       // +0.5 goes up
        {1000, 995, u"\u22121 %"_s},   // −0.5 goes down
        {1000, 1004, u"\u22120 %"_s},  // +0.4 rounds to 0, which is below 1
        {1000, 1124, u"+12 %"_s},
        {1000, 1125, u"+13 %"_s},
        {3, 2, u"\u221233 %"_s},
        {1, 0, u"\u2212100 %"_s},
        {100, 300, u"+200 %"_s},
        {0, 10, std::nullopt},
        {-5, 10, std::nullopt},
        {1000, std::nullopt, std::nullopt},
        // Sizes at the edge of 64 bits do not overflow.
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() / 2,
         u"\u221250 %"_s},
    };
    for (const auto& c : cases) {
        // The -1 appears only in the failure message, where it marks an absent output size.
        EXPECT_EQ(sized(c.in, c.out).saving(), c.text) << c.in << " -> " << c.out.value_or(-1);
    }
    EXPECT_FALSE(sized(1000, 1000).saving()->contains(u'-'));  // never a hyphen
}

TEST(HistoryEntry, AttentionCountsFailuresButNotSkips) {
    const HistoryEntry ok = sized(10, 5);
    const HistoryEntry skip = failedWith(skipText());
    const HistoryEntry broken = failedWith(u"Ce fichier ne s’ouvre pas comme une image."_s);
    const HistoryEntry silent = failedWith(std::nullopt);  // no message still counts

    EXPECT_EQ(attention({}), std::nullopt);
    EXPECT_EQ(attention({ok, skip, skip}), std::nullopt);
    // The count picks the sentence: one failure takes the singular, two or more the plural.
    EXPECT_EQ(attention({ok, silent}),
              u"1 fichier n’a pas pu être converti : regarde l’historique."_s);
    EXPECT_EQ(attention({broken, skip, silent}),
              u"2 fichiers n’ont pas pu être convertis : regarde l’historique."_s);
    EXPECT_EQ(attention({broken, broken, broken, ok}),
              u"3 fichiers n’ont pas pu être convertis : regarde l’historique."_s);
    EXPECT_TRUE(skipText().startsWith(u"Passé"_s));
    EXPECT_EQ(skipText(), u"Passé : le nom était déjà pris."_s);
}

// The history keeps each text in the language it was written in: a skip written in French is
// still a skip for an English Plumo, and the other way round.
TEST(HistoryEntry, SkipsWrittenInEitherLanguageAreNotFailures) {
    // Taken before the switch, so that the second install can go back to it.
    const QLocale before;
    Language::install(QLocale(QLocale::English, QLocale::UnitedStates));
    const HistoryEntry english = failedWith(skipText());
    const HistoryEntry french = failedWith(u"Passé : le nom était déjà pris."_s);
    EXPECT_EQ(skipText(), u"Skipped: the name was already taken."_s);
    EXPECT_FALSE(english.failedForReal());
    EXPECT_FALSE(french.failedForReal());
    // Both skips drop out whatever their language, which leaves the entry without a message: 1
    // file.
    EXPECT_EQ(attention({english, french, failedWith(std::nullopt)}),
              u"1 file could not be converted: see the history."_s);
    Language::install(before);
    EXPECT_FALSE(english.failedForReal());
    EXPECT_EQ(skipText(), u"Passé : le nom était déjà pris."_s);
}
