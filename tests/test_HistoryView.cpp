/*
 * Checks how history entries reach the screen, from the text of one row to the whole view.
 * HistoryRow turns an entry into strings, the list model serves them through roles, and the
 * delegate works out where the button and the link lie within a row. The view is built on the
 * application's model, so the tests change the history there and read the result from the widgets.
 * Rows are not widgets, so clicks go to the list's viewport at positions asked from the list and
 * the delegate.
 */
#include "HistoryListModel.h"
#include "HistoryRow.h"
#include "HistoryRowDelegate.h"
#include "HistoryView.h"
#include "Panel.h"

#include "base/Utc.h"
#include "support/ModelFixture.h"
#include "support/WidgetTesting.h"

#include "base/Tools.h"
#include "batch/HistoryStore.h"

#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

// The date is fixed in UTC so that the expected row text can be worked out from it. Passing
// nullopt as the last argument gives a conversion whose output size is unknown.
HistoryEntry converted(const QString& source, const QString& output, qint64 in,
                       std::optional<qint64> out) {
    HistoryEntry entry(source, output, QStringLiteral("WebP"), in);
    entry.bytesOut = out;
    entry.date = QDateTime(QDate(2026, 3, 14), QTime(9, 26), plumo::utc());
    return entry;
}

// An error and no output is the shape of a failure and of a skip alike; only the text tells them
// apart. The date is left to the constructor, since such a row shows its error instead.
HistoryEntry failedWith(const QString& source, const QString& error) {
    HistoryEntry entry(source, std::nullopt, QStringLiteral("WebP"), 1000);
    entry.error = error;
    return entry;
}

// Gives these tests a suite name of their own; make(), box and support come from the base fixture.
class HistoryViewTest : public test::ModelFixture {};

}  // namespace

TEST(HistoryRowText, EachKindOfEntryShowsWhatAPersonNeeds) {
    const QLocale french(QLocale::French, QLocale::France);
    const HistoryEntry withSaving =
        converted(QStringLiteral("/p/IMG_1.jpg"), QStringLiteral("/p/IMG_1.webp"), 1000, 250);
    const HistoryEntry unknownSize = converted(QStringLiteral("/p/IMG_2.jpg"),
                                               QStringLiteral("/p/IMG_2.webp"), 1000, std::nullopt);
    const HistoryEntry noWebP = failedWith(QStringLiteral("/p/IMG_3.jpg"), Tools::noWebP());
    const HistoryEntry skipped = failedWith(QStringLiteral("/p/IMG_4.jpg"), skipText());

    EXPECT_EQ(HistoryRow::title(withSaving), QStringLiteral("IMG_1.jpg → IMG_1.webp"));
    EXPECT_EQ(HistoryRow::title(noWebP), QStringLiteral("IMG_3.jpg"));

    // Rows show local time, so the expected text goes through the same conversion. A text written
    // out here would fail in another time zone.
    const QDateTime local = withSaving.date.toLocalTime();
    const QString when = french.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         french.toString(local.time(), QLocale::ShortFormat);
    // 250 bytes from 1000 is a change of -75 %, which follows the date after a middle dot.
    EXPECT_EQ(HistoryRow::detail(withSaving, french), when + QStringLiteral(" · −75 %"));
    // No output size: the date alone.
    EXPECT_EQ(HistoryRow::detail(unknownSize, french), when);
    EXPECT_EQ(HistoryRow::detail(noWebP, french), Tools::noWebP());

    EXPECT_FALSE(HistoryRow::failed(withSaving));
    EXPECT_TRUE(HistoryRow::failed(noWebP));
    // A skip reads as a failure: red, with its own text.
    EXPECT_TRUE(HistoryRow::failed(skipped));
    EXPECT_EQ(HistoryRow::detail(skipped, french), skipText());

    // The page is looked up from the error text itself, so the link depends on the entry keeping
    // that exact wording. A skip has an error text too, but no page belongs to it.
    EXPECT_EQ(HistoryRow::helpPage(noWebP), Tools::help(Tools::noWebP()));
    EXPECT_TRUE(HistoryRow::helpPage(noWebP).has_value());
    EXPECT_FALSE(HistoryRow::helpPage(skipped).has_value());
    EXPECT_FALSE(HistoryRow::helpPage(withSaving).has_value());
}

TEST_F(HistoryViewTest, AnEmptyHistoryShowsItsTextAndNoClearButton) {
    auto model = make();
    HistoryView view(*model);
    view.resize(900, 700);
    // isVisible() also depends on the parent widgets, so the view has to be shown before its parts
    // can count as visible.
    view.show();
    EXPECT_TRUE(view.emptyText()->isVisible());
    EXPECT_EQ(view.emptyText()->text(),
              QStringLiteral("Rien pour l’instant : chaque conversion arrive ici."));
    EXPECT_FALSE(view.clearButton()->isVisible());
    EXPECT_FALSE(view.panel()->isVisible());
}

TEST_F(HistoryViewTest, OneEntryIsStillCountedInThePlural) {
    auto model = make();
    model->setHistory({converted(QStringLiteral("/p/a.jpg"), QStringLiteral("/p/a.webp"), 10, 5)});
    // The history is set before the view exists, so the view has to read it while it is being
    // built and cannot rely on a change signal.
    HistoryView view(*model);
    view.show();
    EXPECT_EQ(view.panel()->title(), QStringLiteral("1 conversions"));
    EXPECT_TRUE(view.clearButton()->isVisible());
    EXPECT_FALSE(view.emptyText()->isVisible());
}

TEST_F(HistoryViewTest, AFailedWebPRowHasItsLinkAndNoRevealButton) {
    auto model = make();
    model->setHistory({failedWith(QStringLiteral("/p/a.png"), Tools::noWebP()),
                       converted(QStringLiteral("/p/b.jpg"), QStringLiteral("/p/b.webp"), 10, 5)});
    HistoryView view(*model);
    view.resize(900, 700);
    view.show();
    // Rows follow the order of the history: 0 is the failure, 1 the conversion.
    const QModelIndex failed = view.rows()->index(0);
    const QModelIndex done = view.rows()->index(1);
    // The delegate answers from the rectangle it is given, so a made-up row 600 wide and 60 high
    // will do.
    const QRect row(0, 0, 600, 60);
    // A null rectangle means that the row has no such element.
    EXPECT_TRUE(view.delegate()->revealRect(row, failed).isNull());
    EXPECT_FALSE(view.delegate()->revealRect(row, done).isNull());
    // The link needs a full style option. The view's font is set in it because a new option starts
    // with the application's default font.
    QStyleOptionViewItem option;
    option.rect = row;
    option.font = view.font();
    EXPECT_FALSE(view.delegate()->linkRect(option, failed).isNull());
    EXPECT_TRUE(view.delegate()->linkRect(option, done).isNull());
    EXPECT_EQ(failed.data(HistoryListModel::HelpPageRole).toString(),
              *Tools::help(Tools::noWebP()));
}

TEST_F(HistoryViewTest, DraggingAFailedEntryCarriesItsSourceAndASuccessItsOutput) {
    // Both files are really written, since a row whose file is gone carries no URL.
    const QString source = box.write(QStringLiteral("a.png"), QByteArray("png"));
    const QString output = box.write(QStringLiteral("b.webp"), QByteArray("webp"));
    auto model = make();
    // The source /p/b.jpg does not exist, which must not matter: a successful row drags its
    // output.
    model->setHistory({failedWith(source, Tools::noWebP()),
                       converted(QStringLiteral("/p/b.jpg"), output, 10, 5),
                       failedWith(box.path(QStringLiteral("gone.jpg")), QStringLiteral("Échec"))});
    HistoryView view(*model);
    // mimeData() returns a new object that the caller owns; the unique_ptr deletes it once the
    // URLs have been copied out.
    const auto dragged = [&](int row) {
        std::unique_ptr<QMimeData> data(view.rows()->mimeData({view.rows()->index(row)}));
        return data->urls();
    };
    EXPECT_EQ(dragged(0), QList<QUrl>{QUrl::fromLocalFile(source)});
    EXPECT_EQ(dragged(1), QList<QUrl>{QUrl::fromLocalFile(output)});
    // A file that is no longer there drags as an empty item.
    EXPECT_TRUE(dragged(2).isEmpty());
    EXPECT_TRUE(view.rows()->flags(view.rows()->index(0)) & Qt::ItemIsDragEnabled);
}

TEST_F(HistoryViewTest, ClearingRemovesTheEndOfBatchMessageAndWritesAnEmptyStore) {
    auto model = make();
    const HistoryEntry failure = failedWith(QStringLiteral("/p/a.png"), QStringLiteral("Échec"));
    model->setHistory({failure});
    // The history feeds the rows and the last batch feeds the closing message. Clearing has to
    // empty both, or the message would send the reader to a history that is gone.
    model->setLastBatch({failure});
    // Makes sure that there is a message to remove, so that its absence after the click means
    // something.
    ASSERT_TRUE(attention(model->lastBatch()).has_value());
    HistoryView view(*model);
    view.show();
    view.clearButton()->click();
    EXPECT_TRUE(model->history().empty());
    EXPECT_FALSE(attention(model->lastBatch()).has_value());
    // A new store reads the file in the support folder, so this looks at the disk and not at the
    // model's own list.
    EXPECT_TRUE(HistoryStore(support + QStringLiteral("/history.json")).load().empty());
    EXPECT_TRUE(view.emptyText()->isVisible());
    EXPECT_FALSE(view.clearButton()->isVisible());
}

TEST_F(HistoryViewTest, ResultsOfARunningBatchArriveAtTheTop) {
    auto model = make();
    model->setHistory(
        {converted(QStringLiteral("/p/old.jpg"), QStringLiteral("/p/old.webp"), 10, 5)});
    HistoryView view(*model);
    // The spies are attached after the view is built, so that the rows already there are not
    // counted.
    QSignalSpy inserted(view.rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(view.rows(), &QAbstractItemModel::modelReset);
    // The id is a fresh one that belongs to no queued file; the result goes into the history all
    // the same.
    model->finished(QUuid::createUuid(),
                    failedWith(QStringLiteral("/p/new.jpg"), QStringLiteral("Échec")));
    ASSERT_EQ(view.rows()->rowCount(), 2);
    // One row put in at the top, the others kept: a long history is not laid out again.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(view.rows()->index(0).data(HistoryListModel::TitleRole).toString(),
              QStringLiteral("new.jpg"));
    EXPECT_EQ(view.panel()->title(), QStringLiteral("2 conversions"));
}

TEST_F(HistoryViewTest, TenThousandEntriesAreOneListNotTenThousandWidgets) {
    auto model = make();
    std::vector<HistoryEntry> many;
    many.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        many.push_back(converted(QStringLiteral("/p/%1.jpg").arg(i),
                                 QStringLiteral("/p/%1.webp").arg(i), 100, 50));
    }
    model->setHistory(many);
    HistoryView view(*model);
    view.resize(900, 700);
    view.show();
    EXPECT_EQ(view.rows()->rowCount(), 10000);
    EXPECT_EQ(view.panel()->title(), QStringLiteral("10000 conversions"));
    // The delegate paints the rows, so the widgets are only the fixed parts of the view. The bound
    // of 200 leaves room for those, while one widget per row would go far beyond it.
    EXPECT_LT(view.findChildren<QWidget*>().size(), 200);
}

// Renders the screen in the window, light and dark, where a person can look at it
// (PLUMO_SNAPSHOT_DIR); the run checks only that something of the right size was drawn.
TEST_F(HistoryViewTest, RendersInTheWindowLightAndDark) {
    auto model = make();
    const QString photo = box.write(QStringLiteral("IMG_0042.jpg"), QByteArray(4000, 'x'));
    // One row of each kind: a failure with a help link, a conversion from 4000 to 1000 bytes,
    // which shows -75 %, and a skip.
    model->setHistory({failedWith(QStringLiteral("/p/IMG_0043.png"), Tools::noWebP()),
                       converted(photo, QStringLiteral("/p/IMG_0042.webp"), 4000, 1000),
                       failedWith(QStringLiteral("/p/IMG_0044.jpg"), skipText())});
    test::snapshotScreen(*model, Screen::historique, QStringLiteral("history"));
}

TEST_F(HistoryViewTest, TheRevealButtonShowsTheOutputAndReturnDoesTheSame) {
    auto model = make();
    model->setHistory({converted(QStringLiteral("/p/b.jpg"), QStringLiteral("/p/b.webp"), 10, 5),
                       failedWith(QStringLiteral("/p/a.png"), QStringLiteral("Échec"))});
    HistoryView view(*model);
    QStringList revealed;
    // Takes the place of the action that shows a file, so the test records each path instead.
    view.setRevealer([&](const QString& output) { revealed << output; });
    view.resize(900, 700);
    view.show();
    // Lets the pending layout run first, so that visualRect() answers with the final positions.
    QCoreApplication::processEvents();
    const QModelIndex done = view.rows()->index(0);
    // revealRect() is given the item less 8 pixels at the top and at the bottom: an item 76 high
    // that starts at y 0 gives a row 60 high that starts at y 8.
    const QRect row = view.list()->visualRect(done).adjusted(0, 8, 0, -8);
    const QRect button = view.delegate()->revealRect(row, done);
    // The click goes to the viewport and not to the list itself, because visualRect() answers in
    // viewport coordinates.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(revealed, QStringList{QStringLiteral("/p/b.webp")});
    // A click on the failed row's text reveals nothing.
    const QRect failedRow = view.list()->visualRect(view.rows()->index(1));
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, failedRow.center());
    EXPECT_EQ(revealed.size(), 1);
    // The Return key acts on the current row, so that has to be set first; the second path
    // recorded then comes from the key.
    view.list()->setCurrentIndex(done);
    QTest::keyClick(view.list(), Qt::Key_Return);
    EXPECT_EQ(revealed.size(), 2);
}
