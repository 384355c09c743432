/*
 * Checks the rows of the queue at three levels: the delegate's static functions for text, height
 * and layout, the list model that feeds it, and the pixels it paints. Items built by hand are
 * enough for the text and layout tests, while the others put files in a model and set states or
 * run a gated batch. Painted rows are compared with each other and not with stored pictures, so a
 * test says only that two rows must look the same or must differ. The list model follows the queue
 * through signals, which the tests record with spies created before the change.
 */
#include "Fonts.h"
#include "QueueListModel.h"
#include "QueuePanel.h"
#include "QueueRow.h"

#include "base/Tools.h"
#include "support/WidgetTesting.h"

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

// Makes a fresh id on each call, so two items with the same path and state are still different
// items to code that tells them apart by id.
QueueItem itemWith(const QString& path, QueueItem::State state) {
    return QueueItem{QUuid::createUuid(), path, std::move(state)};
}

// A row 500 × 30 in the application's font and palette.
QStyleOptionViewItem rowOption() {
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 500, 30);
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.palette = QApplication::palette();
    return option;
}

// The row as the delegate draws it on white.
QImage drawn(const QueueRow& delegate, const QStyleOptionViewItem& option,
             const QModelIndex& index) {
    // The image has the size of the option's rectangle, which starts at 0, 0, so the delegate's
    // coordinates are also the image's. The opaque white fill gives all drawings the same ground,
    // so two images differ only by what was painted.
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

}  // namespace

// A waiting row has no status text. A finished one names the output file without its folder,
// followed by the gain if there is one, and a failed one shows its message unchanged.
TEST(QueueRow, StatusTexts) {
    EXPECT_EQ(
        QueueRow::statusText(itemWith(QStringLiteral("/a/p.jpg"), QueueItem::State::waiting())),
        QString());
    EXPECT_EQ(QueueRow::statusText(itemWith(
                  QStringLiteral("/a/p.jpg"),
                  QueueItem::State::done(QStringLiteral("/b/p.webp"), QStringLiteral("−75 %")))),
              QStringLiteral("→ p.webp · −75 %"));
    // Without a gain the separator has to go as well, so the text ends with the file name.
    EXPECT_EQ(QueueRow::statusText(
                  itemWith(QStringLiteral("/a/p.jpg"),
                           QueueItem::State::done(QStringLiteral("/b/p.webp"), std::nullopt))),
              QStringLiteral("→ p.webp"));
    EXPECT_EQ(QueueRow::statusText(itemWith(QStringLiteral("/a/p.jpg"),
                                            QueueItem::State::failed(QStringLiteral("Échec")))),
              QStringLiteral("Échec"));
    // Only images have the photo info.
    EXPECT_TRUE(
        QueueRow::hasInfo(itemWith(QStringLiteral("/a/p.heic"), QueueItem::State::waiting())));
    EXPECT_FALSE(
        QueueRow::hasInfo(itemWith(QStringLiteral("/a/p.mov"), QueueItem::State::waiting())));
    EXPECT_FALSE(
        QueueRow::hasInfo(itemWith(QStringLiteral("/a/p.flac"), QueueItem::State::waiting())));
}

TEST(QueueRow, AFailedWebPShowsItsHelpAndTheLinkOpensIt) {
    test::ModelBox m(false, true);
    QueuePanel panel(*m.model, Qt::red);
    panel.resize(700, 300);
    panel.show();
    m.model->add(QStringList{m.file(QStringLiteral("photo.png")), m.file(QStringLiteral("next.png"))});
    // The id is kept because the same item is put into a failed state twice below, first with a
    // message that has a help page and then with one that has none.
    const QUuid id = m.model->queue().front().id;
    m.model->setState(id, QueueItem::State::failed(Tools::noWebP()));
    const QueueItem& item = panel.rows()->item(0);
    EXPECT_EQ(QueueRow::helpPage(item), Tools::webpHelp());
    EXPECT_TRUE(panel.rows()->spoken(0).contains(Tools::noWebP()));
    // The row grows to hold the message and its link.
    const QRect row = panel.list()->visualRect(panel.rows()->index(0));
    EXPECT_GT(row.height(), 40);
    auto* delegate = qobject_cast<QueueRow*>(panel.list()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Computed from the same rectangle, font and item as the row in the list, so the link's
    // rectangle is where the view shows it. A click at its centre then reaches the link.
    const QueueRow::Parts parts = QueueRow::parts(row, panel.list()->font(), item);
    ASSERT_FALSE(parts.help.isNull());
    EXPECT_TRUE(row.contains(parts.help));
    EXPECT_FALSE(parts.help.intersects(parts.name));
    QSignalSpy help(delegate, &QueueRow::helpRequested);
    // The click goes to the viewport and not to the list, because visualRect gives its rectangles
    // in the viewport's coordinates.
    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, parts.help.center());
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help.first().first().toString(), Tools::webpHelp());
    // A message without an install page has no link.
    m.model->setState(id, QueueItem::State::failed(QStringLiteral("Le fichier est illisible.")));
    // The item is fetched again because its state has just changed. The help rectangle is null
    // when the message has no page, which is how a caller learns that there is no link to draw or
    // click.
    EXPECT_TRUE(QueueRow::parts(row, panel.list()->font(), panel.rows()->item(0)).help.isNull());
    // Still failed, with one line: the row shrinks back to it, and the next one follows it.
    const QRect shorter = panel.list()->visualRect(panel.rows()->index(0));
    EXPECT_LT(shorter.height(), row.height());
    // QRect's bottom is the last line inside it, hence the added 1: a row with top 0 and height 30
    // has its bottom at 29, and the next one starts at 30. A stale height would leave a gap or an
    // overlap here.
    EXPECT_EQ(panel.list()->visualRect(panel.rows()->index(1)).top(), shorter.bottom() + 1);
}

// A failed row's height is kept once measured: it must still follow its text, the list's
// width and the font, whatever was measured before.
TEST(QueueRow, AFailedRowsHeightFollowsItsTextWidthAndFont) {
    // Long enough to wrap at both widths used below, so its row must be taller than a one-line
    // row, and taller still when the list is narrower.
    const QString longError = QStringLiteral(
        "Ce fichier ne s’ouvre pas comme une image : les données s’arrêtent avant la fin et le "
        "décodeur n’a rien pu en tirer, même en ignorant les parties abîmées.");
    const auto failed = [](const QString& text) {
        return itemWith(QStringLiteral("/a/p.jpg"), QueueItem::State::failed(text));
    };
    const QFont font = QApplication::font();
    QFont large = font;
    large.setPointSizeF(font.pointSizeF() * 2);
    // The height of a row without a message, used as the base: a failure that fits on one line
    // must not make the row any taller.
    const int waiting =
        QueueRow::height(font, itemWith(QStringLiteral("/a/p.jpg"), QueueItem::State::waiting()), 600);
    // The second round asks for the same heights again when all of them have been measured once,
    // so an answer kept under too few of its inputs would show up as a wrong height.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(QueueRow::height(font, failed(QStringLiteral("Échec")), 600), waiting);
        const int wide = QueueRow::height(font, failed(longError), 600);
        EXPECT_GT(wide, waiting);
        EXPECT_GT(QueueRow::height(font, failed(longError), 300), wide);
        EXPECT_GT(QueueRow::height(large, failed(longError), 600), wide);
        // Repeats the first long measurement after another width and another font were asked for.
        // Had either of them replaced the kept height, this would no longer equal the first
        // answer.
        EXPECT_EQ(QueueRow::height(font, failed(longError), 600), wide);
    }
}

// A failure's message starts on the name's line, where a finished file's arrow is, and its
// row is tall enough for all of its lines below that.
TEST(QueueRow, AFailedRowsMessageStartsOnTheNamesLineAndFitsItsRow) {
    const QFont font = QApplication::font();
    // The message is set in the caption font, not in the row's own, so the space it needs has to
    // be measured with that one.
    const QFontMetrics caption(Fonts::caption(font));
    const QueueItem done = itemWith(QStringLiteral("/a/p.jpg"),
                                    QueueItem::State::done(QStringLiteral("/a/p.webp"), std::nullopt));
    const QString longError = QStringLiteral(
        "Ce fichier ne s’ouvre pas comme une image : les données s’arrêtent avant la fin et le "
        "décodeur n’a rien pu en tirer, même en ignorant les parties abîmées.");
    // Combines a short and a long message with a wide and a narrow row. The start line must be the
    // same in all four, whatever the height of the row.
    for (const QString& text : {QStringLiteral("Échec"), longError}) {
        for (int width : {600, 300}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(text.left(10)).arg(width).toStdString());
            const QueueItem item =
                itemWith(QStringLiteral("/a/p.jpg"), QueueItem::State::failed(text));
            // The row starts at 40 instead of 0, so a layout that forgot to add the row's own top
            // would place the message outside it and fail the last check.
            const QRect row(0, 40, width, QueueRow::height(font, item, width));
            const QueueRow::Parts parts = QueueRow::parts(row, font, item);
            const QRect doneRow(0, 40, width, QueueRow::height(font, done, width));
            EXPECT_EQ(parts.status.top(), QueueRow::parts(doneRow, font, done).status.top());
            // Measures the wrapped text at the width the layout gave it. The height of 100000 is
            // just a bound far beyond what the text can need, so the result is its full height.
            const QRect needed = caption.boundingRect(QRect(0, 0, parts.status.width(), 100000),
                                                      Qt::TextWordWrap, text);
            EXPECT_GE(parts.status.height(), needed.height());
            EXPECT_LE(parts.status.bottom(), row.bottom());
        }
    }
}

TEST(QueueRow, ADraggedRowCarriesItsOutputWhenDoneElseItsSource) {
    test::ModelBox m;
    QueueListModel rows(*m.model);
    const QString source = m.file(QStringLiteral("photo.jpg"));
    m.model->add(QStringList{source});
    // The caller owns the object that mimeData returns, so it is held in a unique_ptr here and
    // again after the state change.
    std::unique_ptr<QMimeData> before(rows.mimeData({rows.index(0)}));
    ASSERT_EQ(before->urls().size(), 1);
    EXPECT_EQ(before->urls().first(), QUrl::fromLocalFile(source));
    const QString output = m.box.path(QStringLiteral("photo.webp"));
    // Sets the finished state by hand, with no conversion run. The drag data has to be built from
    // the item's state at the time of the call, so the same row now carries the output in place of
    // the source.
    m.model->setState(m.model->queue().front().id,
                      QueueItem::State::done(output, QStringLiteral("−40 %")));
    std::unique_ptr<QMimeData> after(rows.mimeData({rows.index(0)}));
    EXPECT_EQ(after->urls().first(), QUrl::fromLocalFile(output));
    EXPECT_TRUE(rows.flags(rows.index(0)) & Qt::ItemIsDragEnabled);
}

TEST(QueueRow, RowsFollowTheModelOneByOne) {
    test::ModelBox m;
    QueueListModel rows(*m.model);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    m.model->add(QStringList{m.file(QStringLiteral("a.jpg")), m.file(QStringLiteral("b.jpg"))});
    m.model->add(QStringList{m.file(QStringLiteral("c.jpg"))});
    // Two calls to add give two signals although three files came in: the files of one call are
    // inserted as one range.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(rows.rowCount(), 3);
    m.model->setState(m.model->queue()[1].id, QueueItem::State::failed(QStringLiteral("Échec")));
    ASSERT_EQ(changed.count(), 1);
    // The first and last index of the signal are both row 1, so a change of one item makes the
    // view refresh that row alone and not the whole list.
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.first().at(1).toModelIndex().row(), 1);
    EXPECT_EQ(rows.data(rows.index(1), Qt::AccessibleTextRole).toString(),
              QStringLiteral("b.jpg, échec : Échec"));
    EXPECT_EQ(rows.data(rows.index(0), Qt::DisplayRole).toString(), QStringLiteral("a.jpg"));
    // Checked before the queue is cleared, because only adding and changing must do without a
    // reset. A reset would make an attached view drop its selection and current row.
    EXPECT_EQ(reset.count(), 0);
    m.model->clearQueue();
    EXPECT_EQ(rows.rowCount(), 0);
}

TEST(QueueRow, AWorkingRowShowsItsOwnProgressWhenTheModelHasOne) {
    test::GatedConverter gate;
    test::ModelBox m(true, true, &gate);
    QueueListModel rows(*m.model);
    m.model->add(QStringList{m.file(QStringLiteral("clip.mov"))});
    m.model->start();
    ASSERT_TRUE(m.model->running());
    // A fraction of 0 draws the spinner; the model's reports then draw a bar.
    EXPECT_EQ(rows.data(rows.index(0), QueueListModel::ProgressRole).toDouble(), 0.0);
    gate.released = 100;
    ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
    // Once the file is no longer working the role gives an invalid value, not 0, since 0 stands
    // for a working row whose progress is not known yet.
    EXPECT_FALSE(rows.data(rows.index(0), QueueListModel::ProgressRole).isValid());
}

// Files of the same name from different folders: each row says its folder after the name (and
// in what it reads as); a file of its own name does not. Every row's tooltip is its path.
TEST(QueueRow, RowsOfTheSameNameShowTheirFolders) {
    test::ModelBox m;
    QueueListModel rows(*m.model);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    const QString a = m.file(QStringLiteral("vacances/photo.jpg"));
    const QString alone = m.file(QStringLiteral("vacances/mer.jpg"));
    m.model->add(QStringList{a, alone});
    EXPECT_TRUE(rows.data(rows.index(0), QueueListModel::FolderRole).toString().isEmpty());
    EXPECT_EQ(rows.data(rows.index(0), Qt::ToolTipRole).toString(), a);
    // Same file name in another folder, so the row added now and the one already there both have
    // to show where they come from.
    const QString b = m.file(QStringLiteral("travail/photo.jpg"));
    m.model->add(QStringList{b});
    // The first row learns it now shares its name.
    bool firstTold = false;
    // Adding one file may send more than one change signal, so the loop looks for one that starts
    // at row 0 instead of expecting a certain number. Without such a signal the first row would
    // keep its old look until something else repainted it.
    for (const QList<QVariant>& signal : changed)
        firstTold = firstTold || signal.at(0).toModelIndex().row() == 0;
    EXPECT_TRUE(firstTold);
    // Only the end of the folder is compared, because what comes before it depends on where the
    // test's own folder lies.
    EXPECT_TRUE(rows.data(rows.index(0), QueueListModel::FolderRole).toString().endsWith(QStringLiteral("/vacances")));
    EXPECT_TRUE(rows.data(rows.index(2), QueueListModel::FolderRole).toString().endsWith(QStringLiteral("/travail")));
    EXPECT_TRUE(rows.data(rows.index(1), QueueListModel::FolderRole).toString().isEmpty());
    EXPECT_TRUE(rows.spoken(2).startsWith(QStringLiteral("photo.jpg (")));
    EXPECT_TRUE(rows.spoken(2).contains(QStringLiteral("/travail), en attente")));
    EXPECT_EQ(rows.data(rows.index(2), Qt::ToolTipRole).toString(), b);

    // Drawn: the folder after the name, so the two rows differ where the name is.
    const QStyleOptionViewItem option = rowOption();
    QueueRow delegate;
    const auto draw = [&](int row) { return drawn(delegate, option, rows.index(row)); };
    // Rows 0 and 2 have the same name, the same waiting state and the same drawing options, so
    // only the folder can make the two images differ.
    EXPECT_NE(draw(0), draw(2));

    // A queue cleared counts afresh: the name is no longer shared, nor once two more come in.
    m.model->clearQueue();
    m.model->add(QStringList{b});
    EXPECT_TRUE(rows.data(rows.index(0), QueueListModel::FolderRole).toString().isEmpty());
    m.model->add(QStringList{alone});
    m.model->add(QStringList{m.file(QStringLiteral("autre/mer.jpg"))});
    // The queue now holds photo.jpg once and mer.jpg twice, so row 0 needs no folder and row 1
    // does. If names from before the clearing were still counted, row 0 would show one too.
    EXPECT_TRUE(rows.data(rows.index(0), QueueListModel::FolderRole).toString().isEmpty());
    EXPECT_TRUE(rows.data(rows.index(1), QueueListModel::FolderRole).toString().endsWith(QStringLiteral("/vacances")));
}

// A row waiting for a place shows a mark that stays still; a row under way turns its spinner.
TEST(QueueRow, TheWaitingMarkDoesNotSpin) {
    test::GatedConverter gate;
    // Only one conversion may count as taken, so one row stays under way and row 2 stays waiting
    // for as long as the drawings are compared.
    gate.taken = 1;
    test::ModelBox m(true, true, &gate);
    // Opens the gate on any way out of the test, including a failed ASSERT. It is declared after
    // the model box and so runs before that is destroyed, which keeps held conversions from
    // blocking its end.
    const auto release = qScopeGuard([&gate] {
        gate.taken = 100;
        gate.released = 100;
    });
    QueueListModel rows(*m.model);
    m.model->add(QStringList{m.file(QStringLiteral("a.mov")), m.file(QStringLiteral("b.mov")),
                             m.file(QStringLiteral("c.mov"))});
    m.model->start();
    // The first two start in either order; the third waits for a place in any case.
    const auto taken = [&](int row) {
        return rows.data(rows.index(row), QueueListModel::TakenRole).toBool();
    };
    ASSERT_TRUE(test::waitFor([&] { return taken(0) || taken(1); }));
    // Uses whichever of the first two rows was taken, as the two threads start in no fixed order.
    const int under = taken(0) ? 0 : 1;
    const QStyleOptionViewItem option = rowOption();
    QueueRow delegate;
    // The phase is kept in the delegate between paints, so it is set before each drawing. Two
    // images of one row then differ only if that row's mark depends on it.
    const auto draw = [&](int row, int phase) {
        delegate.setSpinnerPhase(phase);
        return drawn(delegate, option, rows.index(row));
    };
    EXPECT_NE(draw(under, 0), draw(under, 3));  // under way: it turns
    EXPECT_EQ(draw(2, 0), draw(2, 3));          // waiting: still
    // Compares just the status area, at the same phase, because the file names differ and would
    // make the full rows unequal anyway. What is left must differ by the mark alone.
    EXPECT_NE(draw(2, 0).copy(QueueRow::parts(option.rect, option.font, rows.item(2)).status),
              draw(under, 0).copy(QueueRow::parts(option.rect, option.font, rows.item(under)).status));
    gate.taken = 100;
    gate.released = 100;
    ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
}
