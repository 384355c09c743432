/*
 * Checks how openURL sorts the links and files handed to the program: an update link, a convert
 * link, a local file or folder, or something to refuse. The fixture gives it a model with its own
 * settings file and folder, a temporary home and hooks that write their names into a list. Tests
 * then compare the returned value, the order of the hooks called and the state of the model's
 * queue and screen.
 */
#include "OpenURL.h"

#include "Model.h"

#include "support/TempHome.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// The order of the members matters: defaults takes its path from box, and model takes box and a
// pointer to defaults, so both must be built before it and destroyed after it.
class Open : public ::testing::Test {
protected:
    test::TempHome home;
    test::Sandbox box;
    QSettings defaults{box.path(u"defaults.ini"_s), QSettings::IniFormat};
    Model model{box.path(u"support"_s), &defaults, [] {
                    Model::Environment environment;
                    // Answers with neither tool found, so the result doesn't depend on what the
                    // machine has installed.
                    environment.findTools = [] { return Tools::Paths{std::nullopt, std::nullopt}; };
                    return environment;
                }()};
    QStringList calls;
    OpenHooks hooks{[this] { calls << u"updates"_s; }, [this] { calls << u"front"_s; },
                    [this] { calls << u"beep"_s; }};

    Opened open(const QString& url) {
        return openURL(model, QUrl(url, QUrl::StrictMode), home.path(), hooks);
    }
};

}  // namespace

TEST_F(Open, TheUpdateLinkChecksForUpdatesAndNothingElse) {
    model.setScreen(Screen::historique);
    EXPECT_EQ(open(u"plumo://update"_s), Opened::updateCheck);
    // The window is brought to the front before the check starts, and the screen in view stays as
    // it was.
    EXPECT_EQ(calls, (QStringList{u"front"_s, u"updates"_s}));
    EXPECT_EQ(model.screen(), Screen::historique);
    EXPECT_TRUE(model.queue().empty());
}

TEST_F(Open, AConvertLinkHandsOverOnlyTheFilesOfTheFolders) {
    const QString photo = home.file(u"Downloads/a.jpg"_s);
    const QString hidden = home.file(u"Library/b.jpg"_s);
    const QString link =
        u"plumo://convert?file="_s +
        QString::fromUtf8(QUrl::toPercentEncoding(QUrl::fromLocalFile(photo).toString())) +
        u"&file="_s +
        QString::fromUtf8(QUrl::toPercentEncoding(QUrl::fromLocalFile(hidden).toString()));
    EXPECT_EQ(open(link), Opened::handOver);
    ASSERT_EQ(model.queue().size(), 1u);
    EXPECT_EQ(model.queue()[0].url, photo);
    // One refused file doesn't stop the others: the photo in Downloads is queued, and the one in
    // Library only leaves this message.
    EXPECT_EQ(model.message(), Model::handOverRefusedMessage());
    EXPECT_EQ(calls, QStringList{u"front"_s});
}

// Library is refused to a convert link but accepted here, because a plain file URL stands for the
// user's own choice. The queue's screen comes up and no hook is called.
TEST_F(Open, AFileChosenByTheUserIsTakenFromAnywhere) {
    const QString photo = home.file(u"Library/c.png"_s);
    model.setScreen(Screen::prereglages);
    EXPECT_EQ(open(QUrl::fromLocalFile(photo).toString()), Opened::file);
    ASSERT_EQ(model.queue().size(), 1u);
    EXPECT_EQ(model.queue()[0].url, photo);
    EXPECT_EQ(model.screen(), Screen::convertir);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Open, AFolderGivenByTheUserBringsTheMediaInside) {
    home.file(u"Library/shoot/b.jpg"_s);
    home.file(u"Library/shoot/a.png"_s);
    home.file(u"Library/shoot/notes.txt"_s);
    home.file(u"Library/shoot/.hidden.jpg"_s);
    // home.file returns the path of the sound, so this is shoot/deep; absolutePath in the call
    // below goes up once more, to shoot.
    const QString folder = QFileInfo(home.file(u"Library/shoot/deep/c.wav"_s)).absolutePath();
    EXPECT_EQ(open(QUrl::fromLocalFile(QFileInfo(folder).absolutePath()).toString()),
              Opened::file);
    // The folder is walked off the main thread; its media arrive through the event loop.
    for (int i = 0; i < 3000 && model.queue().size() < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    QStringList names;
    for (const QueueItem& item : model.queue()) names << QFileInfo(item.url).fileName();
    // The text file and the dot file are left out, the subfolder is walked too, and the order
    // isn't that of creation, in which b.jpg came first.
    EXPECT_EQ(names, (QStringList{u"a.png"_s, u"b.jpg"_s, u"c.wav"_s}));
}

TEST_F(Open, AnythingElseBeeps) {
    // The last URL has the file scheme but names a host, so it isn't a local file and is refused
    // like the rest.
    for (const QString& url : {u"https://example.com/a.jpg"_s, u"plumo://autre"_s,
                               u"morrin://request"_s, u"file://ailleurs.example/etc/passwd"_s}) {
        // The fixture lives through the whole loop, so beeps of earlier URLs would add up.
        calls.clear();
        EXPECT_EQ(open(url), Opened::refused) << url.toStdString();
        EXPECT_EQ(calls, QStringList{u"beep"_s});
    }
    EXPECT_TRUE(model.queue().empty());
}
