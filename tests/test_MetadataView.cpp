/*
 * Builds a MetadataView on sandbox files and inspects it through its child labels, with
 * MetadataSection::read on the same path as the reference. The last test checks clampLines on its
 * own, with the default font and a fixed width.
 */
#include "MetadataView.h"

#include "image/MetadataSection.h"
#include "support/ImageFixtures.h"
#include "support/WidgetTesting.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

// Flattens all labels under the widget, at whatever depth, into their texts; the tests expect the
// file name to come first.
QStringList texts(const MetadataView& view) {
    QStringList out;
    for (const QLabel* label : view.widget()->findChildren<QLabel*>()) out << label->text();
    return out;
}

}  // namespace

TEST(MetadataView, ShowsTheNameThenEverySectionOfAPhoto) {
    test::Sandbox box;
    const QString photo = test::cameraPhoto(box.path(QStringLiteral("appareil.jpg")));
    const QList<MetadataSection> sections = MetadataSection::read(photo);
    // The loops below would pass on an empty list; this makes them cover at least two sections.
    ASSERT_GE(sections.size(), 2);
    MetadataView view(photo, QColor(194, 16, 63));
    EXPECT_EQ(view.size(), QSize(420, 420));
    QStringList names;
    for (const MetadataSection& s : sections) names << s.name;
    EXPECT_EQ(view.sectionNames(), names);
    const QStringList shown = texts(view);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("appareil.jpg"));
    for (const MetadataSection& s : sections) {
        EXPECT_TRUE(shown.contains(s.name));
        for (const MetadataSection::Row& row : s.rows)
            EXPECT_TRUE(shown.contains(row.key)) << row.key.toStdString();
    }
    // Values can be selected and copied.
    bool selectable = false;
    for (const QLabel* label : view.widget()->findChildren<QLabel*>())
        selectable = selectable || (label->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(selectable);
}

TEST(MetadataView, AFileWithoutSectionsShowsItsNameOnly) {
    test::Sandbox box;
    const QString notAPhoto = box.write(QStringLiteral("faux.jpg"), QByteArray("pas une image"));
    MetadataView view(notAPhoto, Qt::red);
    EXPECT_TRUE(view.sectionNames().isEmpty());
    // Equality with a one-item list means no empty heading or placeholder label is created either.
    EXPECT_EQ(texts(view), QStringList{QStringLiteral("faux.jpg")});
}

TEST(MetadataView, LongValuesAreCutAfterThreeLines) {
    const QFont font;
    const QString long_ = QString(QStringLiteral("mot ")).repeated(200);
    const QString cut = clampLines(long_, font, 200, 3);
    EXPECT_LT(cut.size(), long_.size());
    EXPECT_TRUE(cut.endsWith(QStringLiteral("…")));
    const QFontMetrics m(font);
    // The rectangle is 10000 high so that only the wrapped text sets the measured height; 2 pixels
    // of slack are allowed over three line spacings.
    EXPECT_LE(m.boundingRect(QRect(0, 0, 200, 10000), Qt::TextWordWrap, cut).height(),
              3 * m.lineSpacing() + 2);
    EXPECT_EQ(clampLines(QStringLiteral("court"), font, 200, 3), QStringLiteral("court"));
}
