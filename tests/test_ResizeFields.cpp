/*
 * Drives a row of one mode picker and two size fields, and checks both the options it holds and
 * the edits it reports. Options enter through setResize as the program's own change, or through
 * typing and the picker as the user's; a QSignalSpy on `edited` tells the two apart. An empty
 * field stands for nullopt. The expected texts are French and no test sets a locale, so the
 * default one must be French before they run.
 */
#include "NumberField.h"
#include "PopupPicker.h"
#include "ResizeFields.h"

#include "support/WidgetTesting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

// The last options the row reported.
ResizeOptions lastEdit(const QSignalSpy& spy) { return spy.last().first().value<ResizeOptions>(); }

}  // namespace

TEST(ResizeFields, ShowsTheOptionsInTheUsersLocale) {
    ResizeFields row;
    row.setResize(ResizeOptions(ResizeMode::cover, 1920, std::nullopt));
    EXPECT_EQ(row.modePicker()->currentText(), QStringLiteral("Couvrir (recadré)"));
    EXPECT_EQ(row.modePicker()->labels(),
              (QStringList{QStringLiteral("Tenir dedans"), QStringLiteral("Couvrir (recadré)"),
                           QStringLiteral("Taille exacte")}));
    // French groups thousands with a narrow no-break space.
    EXPECT_EQ(row.widthField()->text(), QLocale().toString(qint64(1920)));
    // Under the C locale, which doesn't group digits, the comparison above would pass with a plain
    // 1920. This one proves that grouping took place.
    EXPECT_NE(row.widthField()->text(), QStringLiteral("1920"));
    EXPECT_TRUE(row.heightField()->text().isEmpty());
    EXPECT_EQ(row.widthField()->placeholderText(), QStringLiteral("Largeur"));
    EXPECT_EQ(row.heightField()->placeholderText(), QStringLiteral("Hauteur"));
    EXPECT_EQ(row.modePicker()->width(), 170);
    EXPECT_EQ(row.widthField()->width(), 80);
    EXPECT_TRUE(row.toolTip().startsWith(QStringLiteral("Tenir dedans : jamais agrandie.")));
}

TEST(ResizeFields, FillFromAPresetStaysThoughTheMenuDoesNotOfferIt) {
    ResizeFields row;
    QSignalSpy edits(&row, &ResizeFields::edited);
    row.setResize(ResizeOptions(ResizeMode::fill, 800, 600));
    // Fill has no entry among the three labels, so the picker can't carry it: the mode has to live
    // in the row's stored options.
    EXPECT_EQ(row.modePicker()->currentIndex(), -1);
    EXPECT_EQ(row.resize().mode, ResizeMode::fill);
    EXPECT_EQ(edits.count(), 0);
    // Typing a size keeps the mode.
    test::replaceText(row.widthField(), QStringLiteral("1000"));
    // Keys arrive one at a time, so several edits may come before 1000 is complete; only the last
    // counts. The assertion also keeps lastEdit from calling last() on an empty spy.
    ASSERT_GE(edits.count(), 1);
    EXPECT_EQ(lastEdit(edits).mode, ResizeMode::fill);
    EXPECT_EQ(lastEdit(edits).width, 1000);
}

TEST(ResizeFields, ClearingTheWidthLeavesTheHeight) {
    ResizeFields row;
    row.show();
    QSignalSpy edits(&row, &ResizeFields::edited);
    row.setResize(ResizeOptions(ResizeMode::fit, 1920, 1080));
    test::replaceText(row.widthField(), QString());
    // The spy was listening before setResize, so a count of one also shows that setResize reported
    // nothing.
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(lastEdit(edits).width, std::nullopt);
    EXPECT_EQ(lastEdit(edits).height, 1080);
}

TEST(ResizeFields, TypedNumbersFollowTheLocaleAndNonsenseChangesNothing) {
    struct Case {
        QString typed;
        std::optional<qint64> width;  // what is stored after typing
        // Compared only as none or some, because a number of several digits may report an edit per
        // key.
        int edits;
    };
    const std::vector<Case> cases{
        {QStringLiteral("2 500"), 2500, 1},
        {QString(QChar(0x202F)).prepend(QStringLiteral("3")).append(QStringLiteral("000")), 3000,
         1},
        {QStringLiteral("64"), 64, 1},
        {QStringLiteral("é"), 1920, 0},
        {QStringLiteral("-5"), 1920, 0},
        {QStringLiteral("0"), 1920, 0},
        // Typed one key at a time, "1" is a width already; the rest is not.
        {QStringLiteral("1,5"), 1, 1},
    };
    for (const Case& c : cases) {
        // A fresh row for each case puts the width back to 1920, the value that refused text must
        // leave in place.
        ResizeFields row;
        row.show();
        row.setResize(ResizeOptions(ResizeMode::fit, 1920, 1920));
        QSignalSpy edits(&row, &ResizeFields::edited);
        test::replaceText(row.widthField(), c.typed);
        EXPECT_EQ(row.resize().width, c.width) << c.typed.toStdString();
        EXPECT_EQ(edits.count() > 0, c.edits > 0) << c.typed.toStdString();
        EXPECT_EQ(row.resize().height, 1920);
        // Leaving the field writes the stored value back in the locale's form.
        Q_EMIT row.widthField()->editingFinished();
        // Every case holds a width, so the dereference is valid. After "1,5" the field must read
        // 1; after "é" it must read the grouped 1920 again.
        EXPECT_EQ(row.widthField()->text(), QLocale().toString(*c.width)) << c.typed.toStdString();
    }
}

TEST(ResizeFields, ChoosingAModeWritesIt) {
    ResizeFields row;
    row.setResize(ResizeOptions(ResizeMode::fit, 100, 100));
    QSignalSpy edits(&row, &ResizeFields::edited);
    // Index 2 is the third label, "Taille exacte", hence ResizeMode::exact below. The signal is
    // emitted by hand to stand for the user's choice, and both steps together must report a single
    // edit.
    row.modePicker()->setCurrentIndex(2);
    Q_EMIT row.modePicker()->activated(2);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(lastEdit(edits), ResizeOptions(ResizeMode::exact, 100, 100));
}
