/*
 * Puts files in a queue model, acts on the panel or the model, and checks what the panel then
 * shows: title, buttons, count, bar, info popover and row pictures. Batches that must be caught
 * midway run against a gate whose numbers the test raises step by step, so that a conversion stays
 * held while the panel is looked at. Conversions and pictures are made on other threads, so their
 * results are awaited with a polling wait, while effects of a direct call are checked on the next
 * line. The thumbnail tests wait for the maker to stop being busy before they read a picture
 * through the list model. Where a panel exists, its model was built before it and outlives it.
 */
#include "QueueListModel.h"
#include "QueuePanel.h"
#include "Thumbnails.h"

#include "support/ImageFixtures.h"
#include "support/MediaClips.h"

#include "support/WidgetTesting.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

using Case = QueueItem::State::Case;

// Walks the whole queue and counts the items whose state is the given case. The tests compare
// these totals because the number of files that end up done or waiting after a stop depends on
// timing.
int countIn(const Model& model, Case c) {
    int n = 0;
    for (const QueueItem& item : model.queue()) n += item.state.is(c) ? 1 : 0;
    return n;
}

}  // namespace

// Nothing waits between a change to the queue and its checks, so the panel has to update its title
// and buttons within the call to add or within the click. The convert button follows the presence
// of a waiting file: disabled at 0 files, enabled at 2, disabled again once the list is cleared.
TEST(QueuePanel, TheTitleCountsTheFilesAndConvertirWantsAWaitingOne) {
    test::ModelBox m;
    QueuePanel panel(*m.model, Qt::red);
    // A child widget reports itself visible only when its window is shown, so without this call
    // the visibility check on the clear button would fail and the checks for hidden widgets would
    // prove nothing.
    panel.show();
    EXPECT_EQ(panel.title(), QStringLiteral("Fichiers (0)"));
    EXPECT_FALSE(panel.convertButton()->isEnabled());
    m.model->add(QStringList{m.file(QStringLiteral("a.jpg")), m.file(QStringLiteral("b.mov"))});
    EXPECT_EQ(panel.title(), QStringLiteral("Fichiers (2)"));
    EXPECT_EQ(panel.rows()->rowCount(), 2);
    EXPECT_TRUE(panel.convertButton()->isEnabled());
    EXPECT_TRUE(panel.clearButton()->isVisible());
    EXPECT_FALSE(panel.progress()->isVisible());
    EXPECT_FALSE(panel.stopButton()->isVisible());
    // The list is as tall as its rows: the screen scrolls, not the list.
    EXPECT_GE(panel.list()->sizeHint().height(), 2 * 18);
    panel.clearButton()->click();
    EXPECT_EQ(panel.title(), QStringLiteral("Fichiers (0)"));
    EXPECT_FALSE(panel.convertButton()->isEnabled());
}

TEST(QueuePanel, WhileABatchRunsItShowsProgressAndArreterStopsIt) {
    // The model is handed the gate's address, so the gate is declared first: locals are destroyed
    // in reverse order, and the gate is then still there while the panel and the model go.
    test::GatedConverter gate;
    test::ModelBox m(true, true, &gate);
    QueuePanel panel(*m.model, Qt::red);
    panel.show();
    QStringList clips;
    for (int i = 0; i < 5; ++i) clips << m.file(QStringLiteral("clip%1.mov").arg(i));
    m.model->add(clips);
    panel.convertButton()->click();
    ASSERT_TRUE(m.model->running());
    // Starting a batch marks all five files as working at once, even those no thread has begun.
    // The working state therefore means part of the batch, not being converted right now.
    EXPECT_EQ(countIn(*m.model, Case::working), 5);
    EXPECT_TRUE(panel.progress()->isVisible());
    EXPECT_TRUE(panel.stopButton()->isVisible());
    EXPECT_FALSE(panel.clearButton()->isVisible());
    EXPECT_FALSE(panel.convertButton()->isEnabled());
    EXPECT_TRUE(test::waitFor([&] { return panel.count()->text() == QStringLiteral("0 / 5"); }));
    // Lets exactly one conversion finish while the others stay held, so the count can rest at 1 of
    // 5 and be read without a race.
    gate.released = 1;
    // The count catches up within a tenth of a second.
    ASSERT_TRUE(test::waitFor([&] { return panel.count()->text() == QStringLiteral("1 / 5"); }));
    // The bar is scaled in steps per file rather than in files, so that it can also show part of a
    // file. With one file of five done and no fraction reported, it stands at one file's worth of
    // steps out of five.
    EXPECT_EQ(panel.progress()->value(), 1 * QueuePanel::progressSteps);
    EXPECT_EQ(panel.progress()->maximum(), 5 * QueuePanel::progressSteps);
    // "Vider la liste" is gone while the batch runs.
    panel.stopButton()->click();
    // After the click the stop button stays in place but is disabled, so a second stop cannot be
    // asked for. It is hidden only once the batch has really ended, which is checked below.
    EXPECT_FALSE(panel.stopButton()->isEnabled());
    // Raises the limit well above the five clips, so that conversions already under way are not
    // left held at the gate while the test waits for the batch to end.
    gate.released = 100;
    ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
    EXPECT_FALSE(panel.stopButton()->isVisible());
    EXPECT_TRUE(panel.clearButton()->isVisible());
    // What was not converted waits for the next batch, and the banner says how many.
    EXPECT_GE(countIn(*m.model, Case::done), 1);
    // Only lower bounds are possible here: one file finished before the stop, but how many more
    // were under way at that moment can vary. The message is therefore compared with one built
    // from the number of files actually waiting.
    EXPECT_GE(countIn(*m.model, Case::waiting), 1);
    EXPECT_EQ(m.model->message(), Model::stoppedMessage(countIn(*m.model, Case::waiting)));
    EXPECT_EQ(countIn(*m.model, Case::working), 0);
    EXPECT_TRUE(panel.convertButton()->isEnabled());
}

TEST(QueuePanel, TheBarMeasuresThisBatchNotFilesConvertedBefore) {
    test::GatedConverter gate;
    // Opened before the model starts anything, so the first batch runs through without being held
    // and leaves two finished files in the queue.
    gate.released = 100;
    test::ModelBox m(true, true, &gate);
    QueuePanel panel(*m.model, Qt::red);
    m.model->add(QStringList{m.file(QStringLiteral("a.jpg")), m.file(QStringLiteral("b.jpg"))});
    m.model->start();
    ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
    // Closes the gate again so that c.jpg is held and the count can be read at zero. If the two
    // files converted earlier were counted too, the label would read 2 / 3 instead of 0 / 1.
    gate.released = 0;
    gate.started = 0;
    m.model->add(QStringList{m.file(QStringLiteral("c.jpg"))});
    m.model->start();
    ASSERT_TRUE(m.model->running());
    EXPECT_TRUE(test::waitFor([&] { return panel.count()->text() == QStringLiteral("0 / 1"); }));
    gate.released = 100;
    ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
}

TEST(QueuePanel, CtrlReturnConverts) {
    test::GatedConverter gate;
    gate.released = 100;
    test::ModelBox m(true, true, &gate);
    QWidget window;
    // The window is the panel's parent and deletes it, so the test never does. The window is
    // declared after the model box and so goes first, taking the panel with it while the model it
    // refers to is still alive.
    auto* panel = new QueuePanel(*m.model, Qt::red, &window);
    window.show();
    window.activateWindow();
    // Qt delivers a window's shortcuts only while that window is active, and activation is up to
    // the window system. Without this wait the key press could arrive too early and start nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    m.model->add(QStringList{m.file(QStringLiteral("a.jpg"))});
    QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
    // The gate is open, so the single conversion may already be over when this line runs. Either a
    // running batch or one finished file proves that the shortcut worked.
    EXPECT_TRUE(m.model->running() || m.model->done() == 1);
    ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
    EXPECT_EQ(m.model->done(), 1);
    // The only file is done, so none is waiting and there is nothing left to convert.
    EXPECT_FALSE(panel->convertButton()->isEnabled());
}

TEST(QueuePanel, ReturnOnAPhotoOpensItsInfoAndEscapeClosesIt) {
    test::ModelBox m;
    QWidget window;
    auto* panel = new QueuePanel(*m.model, Qt::red, &window);
    window.show();
    m.model->add(
        QStringList{m.file(QStringLiteral("son.flac")), m.file(QStringLiteral("photo.jpg"))});
    QListView* list = panel->list();
    list->setFocus();
    list->setCurrentIndex(panel->rows()->index(0));
    // Emits the view's signal directly instead of sending a key, so the test covers what the panel
    // does on activation and not how the platform maps keys to it. Row 0 is a sound, which has no
    // photo info, so no popover may appear.
    Q_EMIT list->activated(panel->rows()->index(0));
    EXPECT_EQ(panel->infoPopover(), nullptr);
    list->setCurrentIndex(panel->rows()->index(1));
    Q_EMIT list->activated(panel->rows()->index(1));
    QWidget* popover = panel->infoPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    QTest::keyClick(popover, Qt::Key_Escape);
    // The popover may go away only after control returns to the event loop, so its absence is
    // awaited, with a limit of 2000, rather than checked right after the key.
    EXPECT_TRUE(test::waitFor([&] { return panel->infoPopover() == nullptr; }, 2000));
}

// Two videos at a time: the one a worker took shows its progress, the others a still waiting
// mark; the batch's bar counts each file's share done.
TEST(QueuePanel, WaitingMarkUntilTakenAndABarOfFractions) {
    test::GatedConverter gate;
    // One conversion may count as taken by a worker, and a taken one reports half of its work
    // done. The bar's expected values below all follow from these two numbers and from how many
    // files have been released.
    gate.taken = 1;
    gate.reported = 0.5;
    test::ModelBox m(true, true, &gate);
    // A failed check must not leave the batch held while the model waits for it.
    const auto release = qScopeGuard([&gate] {
        gate.taken = 100;
        gate.released = 100;
    });
    QueuePanel panel(*m.model, Qt::red);
    panel.show();
    QStringList clips;
    for (int i = 0; i < 4; ++i) clips << m.file(QStringLiteral("clip%1.mov").arg(i));
    m.model->add(clips);
    m.model->start();
    ASSERT_TRUE(m.model->running());
    QueueListModel& rows = *panel.rows();
    const auto taken = [&](int row) { return rows.data(rows.index(row), QueueListModel::TakenRole).toBool(); };
    // Collects the taken rows in ascending order, so the result can be compared with a fixed list
    // such as 0, 1 without sorting it, whichever clip was taken first.
    const auto takenRows = [&] {
        QList<int> list;
        for (int r = 0; r < rows.rowCount(); ++r)
            if (taken(r)) list << r;
        return list;
    };
    // The two threads start their items in either order: one of the first two is taken.
    ASSERT_TRUE(test::waitFor([&] { return takenRows().size() == 1; }));
    const int first = takenRows().front();
    // Two conversions run at a time and the queue is served from the top, so the taken row is 0 or
    // 1. The checks below use whichever it was.
    ASSERT_LT(first, 2);
    // The other one's converter runs but no worker took it; the last two never started.
    ASSERT_TRUE(test::waitFor([&] { return gate.started.load() == 2; }));
    // All four rows are in the working state, yet the three that were not taken must read as
    // waiting for a place. This holds both for the one whose converter has started and for the two
    // that have not.
    for (int r = 0; r < 4; ++r) {
        if (r == first) continue;
        EXPECT_FALSE(taken(r)) << r;
        EXPECT_TRUE(rows.spoken(r).endsWith(QStringLiteral(", en attente d’une place"))) << r;
    }
    EXPECT_TRUE(rows.spoken(first).endsWith(QStringLiteral(", en cours")));
    // Half of one file of four.
    ASSERT_TRUE(test::waitFor([&] { return panel.progress()->value() == QueuePanel::progressSteps / 2; }));
    EXPECT_EQ(panel.progress()->maximum(), 4 * QueuePanel::progressSteps);
    // The label counts finished files only, so it stays at 0 while the bar has already moved by
    // half a file.
    EXPECT_EQ(panel.count()->text(), QStringLiteral("0 / 4"));

    // Lets the second running clip be taken as well. Two clips at one half each add up to one
    // whole file: 0.5 + 0.5 = 1 times the steps per file.
    gate.taken = 2;
    ASSERT_TRUE(test::waitFor([&] { return takenRows() == QList<int>{0, 1}; }));
    ASSERT_TRUE(test::waitFor([&] { return panel.progress()->value() == QueuePanel::progressSteps; }));
    // One clip finishes and counts 1, the other still counts 0.5, which gives three halves. The
    // taken limit stays at 2, so a clip that starts in the freed place is not taken yet and adds
    // nothing.
    gate.released = 1;
    // One done and one half done: one and a half.
    ASSERT_TRUE(test::waitFor(
        [&] { return panel.progress()->value() == 3 * QueuePanel::progressSteps / 2; }));
    EXPECT_EQ(panel.count()->text(), QStringLiteral("1 / 4"));
    EXPECT_EQ(takenRows().size(), 1);  // the done one is no longer a working row
    gate.taken = 100;
    gate.released = 100;
    ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
    EXPECT_EQ(countIn(*m.model, Case::done), 4);
    EXPECT_EQ(m.model->message(), std::nullopt);  // nothing was stopped
}

namespace {

// Reads the picture through the list model, by the same role a delegate would use. A row without a
// picture yields a null image, which the tests use to tell that the kind icon is still in place.
QImage thumbnailOf(const QueuePanel& panel, int row) {
    return panel.rows()->index(row).data(QueueListModel::ThumbnailRole).value<QImage>();
}

}  // namespace

TEST(QueuePanelThumbnails, PhotosAndVideosGetASmallPictureMadeByAWorkerSoundsNone) {
    test::ModelBox m;
    QueuePanel panel(*m.model, Qt::red);
    // Set before any file is added, because adding is what asks for the pictures. Done later, the
    // first ones could land in the default cache, and the count of files in this folder would be
    // wrong.
    panel.thumbnails()->setFolder(m.box.path(QStringLiteral("cache")));
    panel.show();
    const QString photo =
        test::save(test::gradient(640, 480), m.box.path(QStringLiteral("wide.jpg")));
    const QString clip = test::makeClip(m.box, QStringLiteral("clip.mp4"));
    const QString sound = test::makeSound(m.box, QStringLiteral("sound.wav"));
    ASSERT_FALSE(clip.isEmpty());
    m.model->add(QStringList{photo, clip, sound});
    ASSERT_EQ(panel.rows()->rowCount(), 3);
    ASSERT_TRUE(test::waitFor([&] { return !panel.thumbnails()->busy(); }));
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        const QImage picture = thumbnailOf(panel, row);
        ASSERT_FALSE(picture.isNull());
        // Small, and the picture's shape kept.
        EXPECT_LE(picture.height(), Thumbnails::side);
        // Only the photo is held to the limit in both directions. For the clip just the height is
        // bounded, since its picture may be wider.
        if (row == 0) {
            EXPECT_LE(picture.width(), Thumbnails::side);
        }
        EXPECT_GT(picture.width(), picture.height());
    }
    EXPECT_TRUE(thumbnailOf(panel, 2).isNull());
    // Made in the cache folder, never beside the sources, and not a result of the queue.
    EXPECT_EQ(QDir(m.box.path(QStringLiteral("cache"))).entryList(QDir::Files).size(), 2);
    // Making pictures must leave the conversion queue alone: the three files still wait and
    // nothing was added to the history.
    EXPECT_EQ(countIn(*m.model, Case::waiting), 3);
    EXPECT_TRUE(m.model->history().empty());
}

TEST(QueuePanelThumbnails, ADamagedFileKeepsItsKindIcon) {
    test::ModelBox m;
    QueuePanel panel(*m.model, Qt::red);
    panel.thumbnails()->setFolder(m.box.path(QStringLiteral("cache")));
    const QString damaged = m.box.write(QStringLiteral("broken.jpg"),
                                        QByteArray("\xff\xd8\xff\xe0 not a photo at all", 24));
    m.model->add(QStringList{damaged});
    // A picture that cannot be made also has to end the busy state; otherwise this wait would run
    // out.
    ASSERT_TRUE(test::waitFor([&] { return !panel.thumbnails()->busy(); }));
    EXPECT_TRUE(thumbnailOf(panel, 0).isNull());
    // The failed attempt leaves no file in the cache, so nothing broken can be picked up from
    // there later. The item itself is not marked as failed and can still be converted.
    EXPECT_TRUE(QDir(m.box.path(QStringLiteral("cache"))).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(countIn(*m.model, Case::waiting), 1);
}

TEST(QueuePanelThumbnails, ARequestReturnsAtOnceAndTheRowGetsItsPictureLater) {
    test::ModelBox m;
    const QString cache = m.box.path(QStringLiteral("cache"));
    const QString photo =
        test::save(test::gradient(300, 200), m.box.path(QStringLiteral("photo.png")));
    {
        QueuePanel panel(*m.model, Qt::red);
        panel.thumbnails()->setFolder(cache);
        m.model->add(QStringList{photo});
        ASSERT_TRUE(test::waitFor([&] { return !panel.thumbnails()->busy(); }));
        // Empties the queue so that the same photo becomes row 0 again for the second panel. The
        // picture file stays in the cache folder, and the first panel with whatever it held in
        // memory is gone at the end of this block.
        m.model->clearQueue();
    }
    // On disk now. Another window asks again: the file is looked at and its picture read on
    // another thread, so nothing is there when the request returns, and the row is told later.
    QueuePanel panel(*m.model, Qt::red);
    panel.thumbnails()->setFolder(cache);
    QStringList told;
    QObject::connect(panel.rows(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& first, const QModelIndex&, const QList<int>& roles) {
                         if (roles.contains(QueueListModel::ThumbnailRole))
                             told << first.data(QueueListModel::PathRole).toString();
                     });
    m.model->add(QStringList{photo});
    // No events are processed between the add and these three checks, so they see the state in
    // which the request returned: no picture, work pending, and no row told.
    EXPECT_TRUE(thumbnailOf(panel, 0).isNull());
    EXPECT_TRUE(panel.thumbnails()->busy());
    EXPECT_TRUE(told.isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return !panel.thumbnails()->busy(); }));
    EXPECT_EQ(told, QStringList{photo});
    EXPECT_FALSE(thumbnailOf(panel, 0).isNull());
}

TEST(QueuePanelThumbnails, AFileDroppedTwiceAtOnceShowsItsPictureOnBothRows) {
    test::ModelBox m;
    QueuePanel panel(*m.model, Qt::red);
    panel.thumbnails()->setFolder(m.box.path(QStringLiteral("cache")));
    // Replaces the maker with one that writes a fixed 20 × 10 picture, so the outcome depends only
    // on how two requests for one path are handled. It returns whether the file was saved.
    panel.thumbnails()->setMaker([](const QString&, const QString& target) {
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        return picture.save(target, "PNG");
    });
    const QString photo =
        test::save(test::gradient(300, 200), m.box.path(QStringLiteral("photo.png")));
    QList<int> told;
    QObject::connect(panel.rows(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& first, const QModelIndex&, const QList<int>& roles) {
                         if (roles.contains(QueueListModel::ThumbnailRole)) told << first.row();
                     });
    m.model->add(QStringList{photo, photo});
    ASSERT_EQ(panel.rows()->rowCount(), 2);
    ASSERT_TRUE(test::waitFor([&] { return !panel.thumbnails()->busy(); }));
    // The two rows may be told in either order. After sorting, equality with 0, 1 also rules out a
    // row that was told twice or not at all.
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (QList<int>{0, 1}));
    EXPECT_FALSE(thumbnailOf(panel, 0).isNull());
    EXPECT_FALSE(thumbnailOf(panel, 1).isNull());
}

TEST(QueuePanelThumbnails, ThePictureIsKeptByPathSizeAndDateAChangedFileGetsANewOne) {
    test::ModelBox m;
    const QString cache = m.box.path(QStringLiteral("cache"));
    const QString photo =
        test::save(test::gradient(300, 200), m.box.path(QStringLiteral("photo.png")));
    // Atomic because the maker runs on a worker thread while the test reads the number on its own.
    std::atomic<int> made{0};
    auto counting = [&made](const QString& source, const QString& target) {
        ++made;
        return Thumbnails::make(source, target);
    };
    // Builds a new panel for each request, so a picture can come only from the cache folder or
    // from the maker, never from the memory of an earlier panel. The wait uses EXPECT because
    // gtest's ASSERT returns without a value and cannot be used in a lambda that returns an image.
    const auto pictureOf = [&](const QString& path) {
        QueuePanel panel(*m.model, Qt::red);
        panel.thumbnails()->setFolder(cache);
        panel.thumbnails()->setMaker(counting);
        panel.thumbnails()->request(path);
        EXPECT_TRUE(test::waitFor([&] { return !panel.thumbnails()->busy(); }));
        return panel.thumbnails()->image(path);
    };
    ASSERT_FALSE(pictureOf(photo).isNull());
    ASSERT_EQ(made, 1);
    const QDateTime date = QFileInfo(photo).lastModified();
    const QString copy = m.box.path(QStringLiteral("copy.png"));
    ASSERT_TRUE(QFile::copy(photo, copy));
    struct Case {
        const char* what;
        std::function<QString()> change;  // the file to ask for, changed or not
        bool madeAgain;
    };
    // The order matters, because the later entries alter the photo on disk. The unchanged file has
    // to be asked for first, while its cached picture still matches its size and date.
    const Case cases[] = {
        {"the same file", [&] { return photo; }, false},
        {"another path, same bytes", [&] { return copy; }, true},
        {"the same size, another date",
         [&] {
             QFile f(photo);
             f.open(QIODevice::ReadWrite);
             // Moves the date one hour back from the one read before the loop and leaves the
             // content as it was, so the date is the only thing that differs.
             f.setFileTime(date.addSecs(-3600), QFileDevice::FileModificationTime);
             return photo;
         },
         true},
        {"another size",
         [&] {
             test::save(test::gradient(100, 300), photo);
             return photo;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = made;
        const QString path = c.change();
        EXPECT_FALSE(pictureOf(path).isNull());
        // Compares the growth of the counter rather than its total, so an entry does not depend on
        // how many pictures were made before it. For the copy, for example, it goes from 1 to 2, a
        // difference of 1.
        EXPECT_EQ(made - before, c.madeAgain ? 1 : 0);
    }
    // The last one is the tall photo's picture, not the wide one's.
    const QImage tall = pictureOf(photo);
    ASSERT_FALSE(tall.isNull());
    EXPECT_LT(tall.width(), tall.height());
}

TEST(QueuePanelThumbnails, TheQueueWithPicturesLightAndDark) {
    test::ModelBox m;
    QStringList files;
    files << test::cameraPhoto(m.box.path(QStringLiteral("IMG_2041.jpg")), 400, 300)
          << test::save(test::gradient(300, 400), m.box.path(QStringLiteral("portrait.png")))
          << test::makeClip(m.box, QStringLiteral("vacances.mp4"))
          << test::makeSound(m.box, QStringLiteral("note.wav"))
          << m.box.write(QStringLiteral("abîmée.jpg"), QByteArray("nope"));
    // The files are queued before a panel exists, so the panel below has to ask for the pictures
    // of rows it finds already there, not only of those added later.
    m.model->add(files);
    {
        // Made once into the default cache; the window below finds them there.
        QueuePanel panel(*m.model, Qt::red);
        ASSERT_TRUE(test::waitFor([&] { return !panel.thumbnails()->busy(); }));
        ASSERT_FALSE(thumbnailOf(panel, 0).isNull());
    }
    test::snapshotScreen(*m.model, Screen::convertir, QStringLiteral("queue-thumbnails"));
}
