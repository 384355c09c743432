/*
 * Drops files into watched sandbox folders and checks what the model converts into their Convertis
 * subfolder. The fixture's watch() writes watched.json, start() builds a Model over it and quit()
 * destroys that model, so a second start knows just what was kept on disk and in defaults. Results
 * come back through the watchedResult signal while the event loop runs: waitUntil() waits for
 * something expected, and spin() leaves time for something unwanted to appear. Some tests replace
 * environment.batch.convert to decide when a conversion ends or to count how many run at once.
 */
#include "Model.h"

#include "support/Missing.h"
#include "watch/WatchStore.h"

#include "support/CaptureServer.h"
#include "support/ImageFixtures.h"
#include "support/ScriptedPanels.h"
#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace plumo;

namespace {

// A support folder, defaults and a model over them, which a test may end and start again as
// quitting and launching the application would.
class Watching : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp() fills the environment but starts no model, so a test can still change it, for
        // example its batch.convert, before start() passes it on.
        if (test::which(u"cwebp"_s).isEmpty()) PLUMO_SKIP_MISSING("cwebp is not installed");
        environment.panels = &panels;
        // The settle wait samples at once instead of every second.
        environment.watchSleep = [](std::chrono::milliseconds, std::function<void()> then) {
            // The zero timer runs the next step from the event loop and not inside this call, so
            // repeated samples do not pile up on the stack.
            QTimer::singleShot(0, std::move(then));
        };
        environment.noticeToken = [this](std::function<void(std::optional<QString>)> done) {
            // Reads the member at the moment of the request, so a test that resets token changes
            // the notices that follow.
            done(token);
        };
    }

    QString support() const { return box.path(u"support"_s); }

    // The folders of watched.json before the model starts.
    WatchedFolder watch(const QString& name, const QString& preset = u"web-webp"_s) {
        // Call this before start(), which is when the list is read. Every call saves the whole
        // list again in the order of the calls, and that order decides which folder wins when two
        // of them overlap.
        QDir().mkpath(box.path(name));
        WatchedFolder folder;
        folder.path = box.path(name);
        folder.presetID = preset;
        folders.push_back(folder);
        EXPECT_TRUE(WatchStore(support() + u"/watched.json"_s).save(folders));
        return folder;
    }

    Model& start() {
        // Call quit() first if a model is running. The new model is built before the assignment
        // destroys the old one, so both would want the same folders, and the second watcher is
        // refused.
        model = std::make_unique<Model>(support(), &defaults, environment);
        QObject::connect(model.get(), &Model::watchedResult,
                         [this](const HistoryEntry& entry) { results.push_back(entry); });
        return *model;
    }

    void quit() { model.reset(); }

    QString photo(const QString& name) {
        // "made" lies outside the watched folders, so preparing a picture sets nothing off.
        const QString path = box.path(u"made/"_s + name);
        QDir().mkpath(box.path(u"made"_s));
        return test::save(test::gradient(64, 48), path);
    }

    // Copies a JPEG made elsewhere into place, as a file manager would.
    QString copyIn(const QString& to) {
        const QString made = photo(u"source-%1.jpg"_s.arg(++made_));
        QDir().mkpath(FilePaths::folderOf(box.path(to)));
        // QFile::copy() does not overwrite, so a name that is already in place fails the test
        // here.
        EXPECT_TRUE(QFile::copy(made, box.path(to)));
        return box.path(to);
    }

    // A notice server on this machine, named in the settings, and a token in the "keyring".
    test::CaptureServer& serveNotices() {
        // Sets both things a notice needs, a server address in defaults and a token; a test can
        // take the token away later to check that sending stops.
        noticeServer_ = std::make_unique<test::CaptureServer>();
        defaults.setValue(u"noticeServer"_s, noticeServer_->url().toString());
        token = u"tk_abc"_s;
        return *noticeServer_;
    }

    bool waitResults(size_t count) {
        // At least count, because more than one result can arrive between two checks. Tests that
        // want an exact number compare the size afterwards.
        return test::waitUntil([&] { return results.size() >= count; });
    }

    test::Sandbox box;
    QSettings defaults{box.path(u"defaults.ini"_s), QSettings::IniFormat};
    test::ScriptedPanels panels;
    Model::Environment environment;
    std::optional<QString> token;
    std::vector<WatchedFolder> folders;
    std::unique_ptr<test::CaptureServer> noticeServer_;
    // Declared after defaults, panels, environment, token and the notice server, so the model is
    // destroyed before the things it uses.
    std::unique_ptr<Model> model;
    std::vector<HistoryEntry> results;
    int made_ = 0;
};

}  // namespace

TEST_F(Watching, APhotoCopiedInBecomesConvertisPhotoWebp) {
    watch(u"In"_s);
    Model& m = start();
    // A null watcher means that nothing is being watched, and waiting for a result would be
    // pointless.
    ASSERT_NE(m.watcher(), nullptr);
    const QString source = copyIn(u"In/photo.jpg"_s);
    ASSERT_TRUE(waitResults(1));
    const HistoryEntry& entry = results.front();
    EXPECT_EQ(entry.source, source);
    EXPECT_EQ(entry.output, box.path(u"In/Convertis/photo.webp"_s));
    EXPECT_TRUE(QFileInfo(box.path(u"In/Convertis/photo.webp"_s)).size() > 0);
    // Recorded first in the history, which is written, and nowhere in the queue.
    EXPECT_EQ(m.history().front(), entry);
    m.flushStores();
    EXPECT_EQ(HistoryStore(support() + u"/history.json"_s).load().front(), entry);
    EXPECT_TRUE(m.queue().empty());
    EXPECT_TRUE(m.lastBatch().empty());
    EXPECT_EQ(m.message(), std::nullopt);
    // The file is released once its task has ended.
    EXPECT_TRUE(test::waitUntil([&] { return m.ledger().busy.isEmpty(); }));
    EXPECT_TRUE(m.ledger().done.contains(source));
    // Its own output, written into Convertis, sets nothing else off.
    test::spin(1500ms);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(Watching, ANameTakenInConvertisGivesAFreeName) {
    watch(u"In"_s);
    // Already there when photo.jpg arrives, so the natural name photo.webp is taken. The result
    // must go elsewhere in Convertis and these bytes must stay as they are.
    const QString taken = box.write(u"In/Convertis/photo.webp"_s, "already here");
    start();
    copyIn(u"In/photo.jpg"_s);
    ASSERT_TRUE(waitResults(1));
    ASSERT_TRUE(results.front().output);
    EXPECT_NE(*results.front().output, taken);
    EXPECT_EQ(FilePaths::folderOf(*results.front().output), box.path(u"In/Convertis"_s));
    EXPECT_EQ(test::contents(taken), QByteArray("already here"));
}

TEST_F(Watching, ADownloadRenamedToItsFinalNameConvertsOnce) {
    watch(u"In"_s);
    start();
    const QString partial = copyIn(u"In/photo.jpg.crdownload"_s);
    // Leaves the watcher time to notice the partial name. Had it been taken up, the final name
    // would come as a second result.
    test::spin(700ms);
    ASSERT_TRUE(QFile::rename(partial, box.path(u"In/photo.jpg"_s)));
    ASSERT_TRUE(waitResults(1));
    test::spin(1500ms);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front().source, box.path(u"In/photo.jpg"_s));
}

TEST_F(Watching, SubFoldersGoToTheTopConvertisAndTheFirstFolderOfTheListWins) {
    watch(u"Outer"_s);
    // Inner lies inside Outer, so inner.jpg belongs to both entries. Outer comes first in the list
    // and takes it, and the output lands in Outer/Convertis.
    watch(u"Outer/Inner"_s);
    start();
    copyIn(u"Outer/sub/deep.jpg"_s);
    copyIn(u"Outer/Inner/inner.jpg"_s);
    ASSERT_TRUE(waitResults(2));
    QStringList outputs;
    for (const HistoryEntry& e : results) outputs << e.output.value_or(QString());
    // Two conversions may end in either order, so the paths are sorted before they are compared.
    outputs.sort();
    EXPECT_EQ(outputs, (QStringList{box.path(u"Outer/Convertis/deep.webp"_s),
                                    box.path(u"Outer/Convertis/inner.webp"_s)}));
    EXPECT_FALSE(QFileInfo::exists(box.path(u"Outer/sub/Convertis"_s)));
    EXPECT_FALSE(QFileInfo::exists(box.path(u"Outer/Inner/Convertis"_s)));
}

TEST_F(Watching, AFolderMovedInWholeConvertsItsFiles) {
    watch(u"In"_s);
    start();
    photo(u"a.jpg"_s);
    photo(u"b.png"_s);
    // The rename brings in the folder in one step and leaves its files untouched, so the watcher
    // has to look inside the new folder to find them. Their outputs go to In/Convertis, not to a
    // Convertis inside album.
    ASSERT_TRUE(QDir().rename(box.path(u"made"_s), box.path(u"In/album"_s)));
    ASSERT_TRUE(waitResults(2));
    EXPECT_TRUE(QFileInfo::exists(box.path(u"In/Convertis/a.webp"_s)));
    EXPECT_TRUE(QFileInfo::exists(box.path(u"In/Convertis/b.webp"_s)));
}

TEST_F(Watching, FilesDroppedWhileClosedConvertAtTheNextStart) {
    watch(u"In"_s);
    start();
    quit();
    // The position saved by the first run lets the next start find what was dropped in between;
    // without it this test would prove nothing.
    ASSERT_TRUE(defaults.contains(u"watchLastEventID"_s));
    copyIn(u"In/while-closed.jpg"_s);
    start();
    ASSERT_TRUE(waitResults(1));
    EXPECT_EQ(results.front().source, box.path(u"In/while-closed.jpg"_s));
    // Once handed over, the next start does not convert it again.
    quit();
    // The vector belongs to the fixture and outlives the model, so the earlier result must go
    // before the new start is judged.
    results.clear();
    start();
    test::spin(1500ms);
    EXPECT_TRUE(results.empty());
}

TEST_F(Watching, AFileWhoseConversionWasCutShortAtQuitIsConvertedAtTheNextStart) {
    watch(u"In"_s);
    // Atomic because the converter below blocks on another thread while the test's own thread goes
    // on waiting and quitting.
    std::atomic<bool> converting{false};
    std::atomic<bool> quitting{false};
    environment.batch.convert = [&](const PlannedItem&, const ConversionSettings&,
                                    const Tools::Paths&) -> Outcome {
        converting = true;
        while (!quitting) std::this_thread::sleep_for(5ms);
        return ConvertError::system(u"Interrompu."_s);
    };
    start();
    copyIn(u"In/photo.jpg"_s);
    ASSERT_TRUE(test::waitUntil([&] { return converting.load(); }));
    // Must come before quit(): the converter loops until it sees this flag, and a quit that waits
    // for the conversion would not return.
    quitting = true;
    quit();
    // Puts a converter that finishes into the environment before start() hands it to the new
    // model.
    environment.batch.convert = Batch::convertItem;
    start();
    ASSERT_TRUE(waitResults(1));
    EXPECT_EQ(results.front().output, box.path(u"In/Convertis/photo.webp"_s));
    test::spin(1500ms);
    // One result over both runs: the attempt cut short returned an error, yet it was not recorded
    // as a failed conversion.
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(Watching, AnOutputThatLandedBeforeTheEndIsRecognisedAndNotMadeTwice) {
    watch(u"In"_s);
    std::atomic<bool> landed{false};
    std::atomic<bool> quitting{false};
    // The output is in place, and the process ends before its result is recorded.
    environment.batch.convert = [&](const PlannedItem& item, const ConversionSettings& settings,
                                    const Tools::Paths& tools) -> Outcome {
        // Converts for real first, then holds the result back, so the file exists in Convertis
        // while the model has not yet heard of it.
        const Outcome outcome = Batch::convertHere(item, settings, tools);
        landed = true;
        while (!quitting) std::this_thread::sleep_for(5ms);
        return outcome;
    };
    start();
    copyIn(u"In/photo.jpg"_s);
    ASSERT_TRUE(test::waitUntil([&] { return landed.load(); }));
    quitting = true;
    quit();
    ASSERT_TRUE(results.empty());
    ASSERT_TRUE(QFileInfo::exists(box.path(u"In/Convertis/photo.webp"_s)));
    start();
    // Waits on the ledger because no result is expected: the file is marked done when its output
    // is recognised.
    ASSERT_TRUE(test::waitUntil(
        [&] { return model->ledger().done.contains(box.path(u"In/photo.jpg"_s)); }));
    test::spin(1500ms);
    EXPECT_TRUE(results.empty());
    // A second conversion would have found photo.webp taken and left another file under a free
    // name, so one entry means that nothing was made twice.
    EXPECT_EQ(QDir(box.path(u"In/Convertis"_s)).entryList(QDir::Files),
              QStringList{u"photo.webp"_s});
    // Seen through now: the start after does not look at it again.
    quit();
    start();
    test::spin(1500ms);
    EXPECT_TRUE(results.empty());
}

TEST_F(Watching, AddingOrRemovingAFolderReplaysNothing) {
    // A position far in the past would replay every file if a change of the list used it.
    defaults.setValue(u"watchLastEventID"_s, QVariant::fromValue<quint64>(1));
    photo(u"old.jpg"_s);
    QDir().mkpath(box.path(u"In"_s));
    ASSERT_TRUE(QFile::copy(box.path(u"made/old.jpg"_s), box.path(u"In/old.jpg"_s)));
    Model& m = start();
    // With an empty list no watcher runs, so the saved position is still 1 when the folder is
    // added.
    EXPECT_EQ(m.watcher(), nullptr);
    EXPECT_EQ(defaults.value(u"watchLastEventID"_s).toULongLong(), 1u);
    panels.openAnswers.push_back(QStringList{box.path(u"In"_s)});
    m.addWatchedFolder();
    ASSERT_EQ(panels.opened.size(), 1u);
    EXPECT_EQ(panels.opened[0].prompt, u"Surveiller"_s);
    EXPECT_TRUE(panels.opened[0].directories);
    EXPECT_FALSE(panels.opened[0].files);
    ASSERT_EQ(m.watched().size(), 1u);
    // A folder added through the panel starts with the web-webp preset.
    EXPECT_EQ(m.watched()[0].presetID, u"web-webp"_s);
    EXPECT_EQ(WatchStore(support() + u"/watched.json"_s).load(), m.watched());
    ASSERT_NE(m.watcher(), nullptr);
    // The same folder again is ignored without a word.
    panels.openAnswers.push_back(QStringList{box.path(u"In/"_s)});
    m.addWatchedFolder();
    // The second answer differs from the stored path only by its final slash, so this also checks
    // that both spellings count as one folder.
    EXPECT_EQ(m.watched().size(), 1u);
    EXPECT_EQ(m.message(), std::nullopt);
    test::spin(1500ms);
    EXPECT_TRUE(results.empty());
    // A new file is taken.
    copyIn(u"In/new.jpg"_s);
    ASSERT_TRUE(waitResults(1));
    m.removeWatched(m.watched()[0]);
    EXPECT_TRUE(m.watched().empty());
    // Removing the last folder ends the watcher, and after.jpg below leaves the count at the one
    // result of new.jpg.
    EXPECT_EQ(m.watcher(), nullptr);
    copyIn(u"In/after.jpg"_s);
    test::spin(1500ms);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(Watching, AFolderThatGoesAwayIsSaidAndWatchedAgainOnceItIsBack) {
    watch(u"Gone"_s);
    watch(u"Kept"_s);
    Model& m = start();
    ASSERT_TRUE(QDir(box.path(u"Gone"_s)).removeRecursively());
    const QString lost = FolderWatcher::lostText(box.path(u"Gone"_s));
    ASSERT_TRUE(test::waitUntil([&] { return m.message() == lost; }));
    // The message about Gone is still showing here: losing one folder must not stop the others.
    copyIn(u"Kept/photo.jpg"_s);
    ASSERT_TRUE(waitResults(1));
    // Made again, without a restart: the banner goes and the folder's files are converted.
    QDir().mkpath(box.path(u"Gone"_s));
    // Waiting for the message to clear before any file is copied shows that the folder's return is
    // noticed by itself.
    ASSERT_TRUE(test::waitUntil([&] { return m.message() == std::nullopt; }));
    copyIn(u"Gone/back.jpg"_s);
    ASSERT_TRUE(waitResults(2));
    EXPECT_EQ(results.back().output, box.path(u"Gone/Convertis/back.webp"_s));
}

TEST_F(Watching, AFolderAddedFromTheCommandLineWhileRunningIsWatchedAtOnce) {
    // The path of the command-line program, run below as a separate process.
    const QString cli = qEnvironmentVariable("PLUMO_CLI");
    if (cli.isEmpty()) PLUMO_SKIP_MISSING("PLUMO_CLI is not set");
    Model& m = start();
    ASSERT_EQ(m.watcher(), nullptr);
    // The command line's support folder is this model's.
    QDir().mkpath(box.path(u"In"_s));
    QDir().mkpath(box.path(u"xdg"_s));
    // The program is pointed at xdg as its data folder, and this link leads from Plumo there to
    // the model's support folder, so both use the same watched.json.
    ASSERT_TRUE(QFile::link(support(), box.path(u"xdg/Plumo"_s)));
    QProcessEnvironment cliEnvironment = QProcessEnvironment::systemEnvironment();
    cliEnvironment.insert(u"XDG_DATA_HOME"_s, box.path(u"xdg"_s));
    // Also inside the sandbox, so the program does not read or change the settings of whoever runs
    // the tests.
    cliEnvironment.insert(u"XDG_CONFIG_HOME"_s, box.path(u"config"_s));
    QProcess add;
    add.setProcessEnvironment(cliEnvironment);
    add.start(cli, {u"watch"_s, u"add"_s, box.path(u"In"_s), u"--preset"_s, u"web-webp"_s});
    ASSERT_TRUE(add.waitForFinished(60000));
    ASSERT_EQ(add.exitCode(), 0) << add.readAllStandardError().constData();

    // waitForFinished() blocks without running this thread's event loop, so the model gets to
    // react during this wait. No call tells it about the change; it has to notice the new list
    // itself.
    ASSERT_TRUE(test::waitUntil([&] { return m.watcher() != nullptr; }));
    ASSERT_EQ(m.watched().size(), 1u);
    EXPECT_EQ(m.watched()[0].path, box.path(u"In"_s));
    copyIn(u"In/photo.jpg"_s);
    ASSERT_TRUE(waitResults(1));
    EXPECT_EQ(results.front().output, box.path(u"In/Convertis/photo.webp"_s));
    // Removed there, let go here.
    QProcess remove;
    remove.setProcessEnvironment(cliEnvironment);
    remove.start(cli, {u"watch"_s, u"remove"_s, box.path(u"In"_s)});
    ASSERT_TRUE(remove.waitForFinished(60000));
    ASSERT_TRUE(test::waitUntil([&] { return m.watcher() == nullptr; }));
    EXPECT_TRUE(m.watched().empty());
}

TEST_F(Watching, AFileThatNeverSettlesIsReleasedWithoutAnEntry) {
    watch(u"In"_s);
    test::CaptureServer& server = serveNotices();
    Model& m = start();
    // Nothing is ever written to it, so it stays at zero bytes and does not count as settled. The
    // model gives up, marks it done and frees it, with no history entry.
    const QString empty = box.write(u"In/empty.jpg"_s, "");
    ASSERT_TRUE(test::waitUntil([&] { return m.ledger().done.contains(empty); }));
    EXPECT_TRUE(m.ledger().busy.isEmpty());
    EXPECT_TRUE(m.history().empty());
    // A server and a token are both set, so the silence comes from the missing result and not from
    // missing settings.
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(Watching, EachResultSendsItsNoticeWithTheTokenOfTheMoment) {
    watch(u"Téléchargements"_s);
    test::CaptureServer& server = serveNotices();
    start();
    copyIn(u"Téléchargements/photo.jpg"_s);
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
    const test::CapturedRequest& got = server.requests().front();
    EXPECT_EQ(got.headers.value("authorization"), QByteArray("Bearer tk_abc"));
    const QJsonObject body = QJsonDocument::fromJson(got.body).object();
    EXPECT_TRUE(body.value(u"message"_s)
                    .toString()
                    .startsWith(u"photo.jpg → photo.webp, dans « Téléchargements › Convertis »"_s));
    // The notice carries the id of the history entry, which ties it to that one conversion.
    EXPECT_EQ(body.value(u"sequence_id"_s).toString(),
              u"plumo-conversion-"_s + results.front().id.toString(QUuid::WithoutBraces));
    // Without a token in the keyring, nothing is sent.
    token.reset();
    copyIn(u"Téléchargements/second.jpg"_s);
    ASSERT_TRUE(waitResults(2));
    // Lets a notice that is under way come to its end before the connections are counted. The
    // total stays at 1, from the first photo.
    ASSERT_TRUE(test::waitUntil([&] { return model->noticesInFlight() == 0; }));
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(Watching, AFailedConversionIsRecordedAndNoticed) {
    watch(u"In"_s);
    test::CaptureServer& server = serveNotices();
    start();
    box.write(u"In/broken.jpg"_s, "not a picture at all");
    ASSERT_TRUE(waitResults(1));
    // A failure is a result like the others: it comes through the same signal and sends its own
    // notice, with another title and a priority of 4.
    EXPECT_TRUE(results.front().failed());
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
    const QJsonObject body = QJsonDocument::fromJson(server.requests().front().body).object();
    EXPECT_EQ(body.value(u"title"_s).toString(), u"Conversion impossible"_s);
    EXPECT_EQ(body.value(u"priority"_s), QJsonValue(4));
}

TEST_F(Watching, ManyFilesAtOnceAreEachConvertedOnceWithinTheSharedLimit) {
    watch(u"In"_s);
    // At most two conversions at a time, although 500 files arrive together.
    ConversionLimit limit(2);
    environment.batch.limit = &limit;
    std::atomic<int> running{0};
    std::atomic<int> widest{0};
    // Guards the hash below, which several converter threads write to; QHash does not allow that
    // without a lock.
    std::mutex mutex;
    QHash<QString, int> converted;
    environment.batch.convert = [&](const PlannedItem& item, const ConversionSettings&,
                                    const Tools::Paths&) -> Outcome {
        const int now = ++running;
        int seen = widest;
        // Keeps the highest count seen. When another thread gets in first, the failed exchange
        // reloads seen, and the loop ends once seen is at least now. With now at 2 and widest at
        // 1, it stores 2.
        while (now > seen && !widest.compare_exchange_weak(seen, now)) {
        }
        {
            std::lock_guard lock(mutex);
            ++converted[item.source];
        }
        // Keeps a conversion running long enough for others to overlap with it, so that exceeding
        // the limit would show in widest.
        std::this_thread::sleep_for(1ms);
        QFile out(*item.output);
        out.open(QIODevice::WriteOnly);
        out.write("webp");
        // Lowered before returning, while this conversion still holds its place in the limit; the
        // next one to start therefore cannot be counted on top of it.
        --running;
        return Outcome::success();
    };
    start();
    constexpr int count = 500;
    for (int i = 0; i < count; ++i) box.write(u"In/p%1.jpg"_s.arg(i), "jpeg bytes");
    ASSERT_TRUE(waitResults(count));
    // Once no conversion is left, no thread writes to converted any more, and it can be read below
    // without the lock.
    ASSERT_TRUE(test::waitUntil([&] { return model->watchConversions() == 0; }));
    EXPECT_EQ(results.size(), size_t(count));
    EXPECT_EQ(converted.size(), count);
    for (auto it = converted.cbegin(); it != converted.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_LE(widest.load(), 2);
}

TEST_F(Watching, APresetThatIsGoneTakesNoFilesUntilAnotherIsChosen) {
    // The preset id exists nowhere, so the folder is listed and its files are left alone.
    const WatchedFolder folder = watch(u"In"_s, u"deleted-preset"_s);
    Model& m = start();
    copyIn(u"In/first.jpg"_s);
    test::spin(1500ms);
    EXPECT_TRUE(results.empty());
    m.setPreset(u"web-jpeg"_s, folder);
    EXPECT_EQ(m.watched()[0].presetID, u"web-jpeg"_s);
    // The choice is read back from disk at once, without flushStores().
    EXPECT_EQ(WatchStore(support() + u"/watched.json"_s).load()[0].presetID, u"web-jpeg"_s);
    copyIn(u"In/second.jpg"_s);
    ASSERT_TRUE(waitResults(1));
    // The first result is second.jpg: the file dropped while the preset was missing did not come
    // before it. A JPEG preset keeps the name, and the output differs from its source by the
    // folder.
    EXPECT_EQ(results.front().output, box.path(u"In/Convertis/second.jpg"_s));
    // An unknown folder changes nothing.
    WatchedFolder stranger;
    m.setPreset(u"web-webp"_s, stranger);
    EXPECT_EQ(m.watched()[0].presetID, u"web-jpeg"_s);
}

TEST_F(Watching, AWatchedListThatCannotBeWrittenSaysSoAndIsUsedAnyway) {
    const QString readOnly = test::makeReadOnlyFolder(box, u"locked"_s);
    if (readOnly.isEmpty()) GTEST_SKIP() << "no read-only folder on this machine";
    QDir().mkpath(box.path(u"In"_s));
    // Built directly, since start() would use the fixture's own support folder and not the
    // read-only one.
    auto m = std::make_unique<Model>(readOnly, &defaults, environment);
    panels.openAnswers.push_back(QStringList{box.path(u"In"_s)});
    m->addWatchedFolder();
    EXPECT_EQ(m->message(), u"Les dossiers surveillés n’ont pas pu être enregistrés."_s);
    EXPECT_EQ(m->watched().size(), 1u);
    EXPECT_NE(m->watcher(), nullptr);
}

TEST_F(Watching, AnUnreadableWatchedListIsKeptAsideAtTheNextChange) {
    // Valid JSON, but the entry has no path, so the list cannot be read and the model starts with
    // no folders.
    const QString file = box.write(u"support/watched.json"_s, R"([{"preset_id":"web-webp"}])");
    Model& m = start();
    EXPECT_TRUE(m.watched().empty());
    QDir().mkpath(box.path(u"In"_s));
    panels.openAnswers.push_back(QStringList{box.path(u"In"_s)});
    m.addWatchedFolder();
    // The pattern leaves the end of the name open because it varies. The old bytes must be found
    // there unchanged, while watched.json now holds just the folder added.
    const QStringList aside = QDir(support()).entryList({u"watched.json.illisible-*"_s});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(test::contents(support() + u"/"_s + aside[0]),
              QByteArray(R"([{"preset_id":"web-webp"}])"));
    EXPECT_EQ(WatchStore(file).load().size(), 1u);
}

TEST_F(Watching, ASecondWatcherOnTheSameFoldersIsRefused) {
    watch(u"In"_s);
    Model& first = start();
    ASSERT_NE(first.watcher(), nullptr);
    // Built beside the first, since start() would replace it. The refusal shows in three places:
    // the flag, the null watcher and the message.
    Model second(support(), &defaults, environment);
    EXPECT_TRUE(second.watchedElsewhere());
    EXPECT_EQ(second.watcher(), nullptr);
    ASSERT_TRUE(second.message());
    EXPECT_TRUE(second.message()->contains(u"déjà"_s));
    // Once the first is gone, a restart takes over.
    quit();
    // The reference first must not be used from here on, since quit() has destroyed its model and
    // so freed the folders.
    second.restartWatcher(std::nullopt);
    EXPECT_FALSE(second.watchedElsewhere());
    EXPECT_NE(second.watcher(), nullptr);
}
