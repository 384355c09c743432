/*
 * Checks the home screen through its widgets, from files dropped or picked to the queue panel and
 * the header. Files come in by synthetic drag events or by answers lined up in advance for the
 * file panels, and the tests then compare the model with what the widgets show. Folder walks and
 * conversions finish through the event loop, so those tests wait for a condition. The expected
 * texts are French, save in one test that switches the language and restores it.
 */
#include "DropZone.h"
#include "Greeting.h"
#include "HomeView.h"
#include "QueuePanel.h"

#include "support/WidgetTesting.h"

#include "base/Language.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

// Drags the files over the zone and drops them, as a file manager does.
void dropOn(DropZone* zone, const QStringList& paths) {
    // The drag events keep only a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    const QPoint at = zone->rect().center();
    // The enter event comes first, as in a real drag: Qt offers the drop only to a widget that
    // accepted the drag, and the zone becomes targeted here.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(zone->targeted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // No leave event follows a drop, so the drop itself has to end the targeted state.
    EXPECT_FALSE(zone->targeted());
}

}  // namespace

TEST(HomeView, TheQueuePanelAppearsWithTheFirstDrop) {
    test::ModelBox m;
    HomeView home(*m.model);
    home.resize(900, 800);
    home.show();
    EXPECT_FALSE(home.queuePanel()->isVisible());
    // Only the photo enters the queue, hence the count of 1 in the title; the text file leads to
    // the message instead.
    dropOn(home.dropZone(),
           {m.file(QStringLiteral("photo.jpg")), m.file(QStringLiteral("lettre.txt"))});
    EXPECT_TRUE(home.queuePanel()->isVisible());
    EXPECT_EQ(home.queuePanel()->title(), QStringLiteral("Fichiers (1)"));
    EXPECT_EQ(m.model->message(),
              QStringLiteral("Seuls les images, les vidéos et les sons sont pris."));
    // The panel follows the queue both ways, so emptying the queue hides it again.
    m.model->clearQueue();
    EXPECT_FALSE(home.queuePanel()->isVisible());
}

TEST(HomeView, DroppedFoldersAddTheirMedia) {
    test::ModelBox m;
    HomeView home(*m.model);
    QDir().mkpath(m.box.path(QStringLiteral("Album")));
    m.box.write(QStringLiteral("Album/1.jpg"), "x");
    m.box.write(QStringLiteral("Album/2.jpg"), "x");
    dropOn(home.dropZone(), {m.box.path(QStringLiteral("Album"))});
    // Walked off the main thread: the photos arrive through the event loop.
    EXPECT_TRUE(test::waitFor([&] { return m.model->queue().size() == 2u; }));
}

TEST(HomeView, TheFormatsLineFollowsFFmpeg) {
    EXPECT_EQ(formatsLine(false),
              QStringLiteral("Images : JPEG, PNG, TIFF, GIF, WebP, HEIC, AVIF · Vidéos : MP4, "
                             "MOV, M4V · Sons : M4A, WAV, AIFF, FLAC, MP3"));
    EXPECT_EQ(formatsLine(true),
              QStringLiteral("Images : JPEG, PNG, TIFF, GIF, WebP, HEIC, AVIF · Vidéos : MP4, "
                             "MOV, M4V, MKV, WebM, AVI · Sons : M4A, WAV, AIFF, FLAC, MP3"));
    // This box starts without FFmpeg, as the first check of the label shows, so that setFfmpeg()
    // has a change to pass on to the view.
    test::ModelBox m(true, false);
    HomeView home(*m.model);
    home.resize(1200, 800);
    home.show();
    EXPECT_EQ(home.dropZone()->formatsLabel()->text(), formatsLine(false));
    m.model->setFfmpeg(QStringLiteral("/usr/bin/ffmpeg"));
    // The accessible name holds the line unbroken, whereas the label's text may contain line
    // breaks that depend on the width.
    EXPECT_EQ(home.dropZone()->formatsLabel()->accessibleName(), formatsLine(true));
    // Narrow, the line breaks between its groups only.
    home.resize(500, 800);
    // Lets the layout settle after the resize, before the text is read.
    QApplication::processEvents();
    // Three groups give three lines, and the breaks replace the middle dots between them.
    EXPECT_EQ(home.dropZone()->formatsLabel()->text().split(QChar(u'\n')),
              (QStringList{QStringLiteral("Images : JPEG, PNG, TIFF, GIF, WebP, HEIC, AVIF"),
                           QStringLiteral("Vidéos : MP4, MOV, M4V, MKV, WebM, AVI"),
                           QStringLiteral("Sons : M4A, WAV, AIFF, FLAC, MP3")}));
    EXPECT_EQ(home.dropZone()->accessibleName(), QStringLiteral("Zone de dépôt des fichiers"));
    EXPECT_GE(home.dropZone()->minimumHeight(), 170);
}

// Broken into lines, the groups stay in the window's language.
TEST(HomeView, TheFormatsLinesSpeakEnglishToo) {
    const QLocale before;
    Language::install(QLocale(QLocale::English, QLocale::UnitedStates));
    // The guard restores the language however the test ends, so later tests do not meet English
    // texts. As it is made before the model and the view, it runs after both are destroyed.
    const auto restore = qScopeGuard([&before] { Language::install(before); });
    test::ModelBox m(true, false);
    m.model->setFfmpeg(QStringLiteral("/usr/bin/ffmpeg"));
    // The view is built after the switch, so its texts are in English from the start.
    HomeView home(*m.model);
    home.resize(500, 800);
    home.show();
    QApplication::processEvents();
    EXPECT_EQ(home.dropZone()->formatsLabel()->text().split(QChar(u'\n')),
              (QStringList{QStringLiteral("Images: JPEG, PNG, TIFF, GIF, WebP, HEIC, AVIF"),
                           QStringLiteral("Videos: MP4, MOV, M4V, MKV, WebM, AVI"),
                           QStringLiteral("Sounds: M4A, WAV, AIFF, FLAC, MP3")}));
}

TEST(HomeView, AddFilesAsksTheModelsPanel) {
    test::ModelBox m;
    HomeView home(*m.model);
    // The answer has to be lined up before the click, because the panel takes it during the click.
    m.panels.openAnswers.push_back(QStringList{m.file(QStringLiteral("a.png"))});
    home.dropZone()->addButton()->click();
    EXPECT_EQ(home.dropZone()->addButton()->text(), QStringLiteral("Ajouter des fichiers…"));
    ASSERT_EQ(m.panels.opened.size(), 1u);
    EXPECT_EQ(m.panels.opened.front().prompt, QStringLiteral("Ajouter"));
    // Checked without a wait: picked files are queued directly, whereas a folder is walked first.
    EXPECT_EQ(m.model->queue().size(), 1u);
}

TEST(HomeView, AddAFolderAsksForOneAndAddsItsMedia) {
    test::ModelBox m;
    HomeView home(*m.model);
    // One photo lies a folder deeper than the sound, so reaching a count of 2 shows that the walk
    // goes into subfolders.
    QDir().mkpath(m.box.path(QStringLiteral("Album/Hiver")));
    m.box.write(QStringLiteral("Album/Hiver/neige.jpg"), "x");
    m.box.write(QStringLiteral("Album/son.m4a"), "x");
    m.panels.openAnswers.push_back(QStringList{m.box.path(QStringLiteral("Album"))});
    home.dropZone()->addFolderButton()->click();
    ASSERT_EQ(m.panels.opened.size(), 1u);
    EXPECT_TRUE(m.panels.opened.front().directories);
    EXPECT_FALSE(m.panels.opened.front().files);
    // An assertion that stops the test, because the next lines index the queue and would read past
    // its end if a file were missing.
    ASSERT_TRUE(test::waitFor([&] { return m.model->queue().size() == 2u; }));
    EXPECT_TRUE(m.model->queue()[0].url.endsWith(QStringLiteral("/Album/Hiver/neige.jpg")));
    EXPECT_TRUE(m.model->queue()[1].url.endsWith(QStringLiteral("/Album/son.m4a")));
    // Cancelled, nothing happens.
    home.dropZone()->addFolderButton()->click();
    // The one answer was used by the first click, so the second panel returns nothing and the
    // queue keeps its two files.
    EXPECT_EQ(m.model->queue().size(), 2u);
}

TEST(HomeView, AFailedBatchTurnsTheHeaderToItsSummary) {
    // Declared before the box that receives its address, so that it is destroyed after it.
    test::GatedConverter gate;
    // Far more than the two files need, so the batch runs to its end without being held at the
    // gate.
    gate.released = 100;
    test::ModelBox m(true, true, &gate);
    HomeView home(*m.model);
    home.show();
    // With reduced motion the overlay goes straight to its final opacity; a fade could still be
    // halfway when it is read below.
    home.greeting()->setReduceMotion(true);
    EXPECT_FALSE(home.summary()->isVisible());
    // The first file is made to fail by its name and the other converts, so the summary speaks of
    // one file.
    m.model->add(
        QStringList{m.file(QStringLiteral("fail-1.jpg")), m.file(QStringLiteral("bon.jpg"))});
    m.model->start();
    // start() returns while the batch is still running, so the header can be judged only after
    // this wait.
    ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
    EXPECT_TRUE(home.summary()->isVisible());
    EXPECT_EQ(home.summary()->text(),
              QStringLiteral("1 fichier n’a pas pu être converti : regarde l’historique."));
    EXPECT_TRUE(home.greeting()->attention());
    EXPECT_EQ(home.greeting()->overlayOpacity(), 1.0);
}
