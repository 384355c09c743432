/*
 * Drives plumo-cli watch as a child process whose data, settings and temporary folders lie in a
 * sandbox, from editing the list of folders to being killed in the middle of its work. A typical
 * test adds a folder with run(), starts the watcher with startWatching(), drops files in, polls
 * for outputs or messages and ends with stopWith(). The test also reads what the child leaves on
 * disk: watched.json, history.json, the position saved in Plumo.conf and the outputs in Convertis.
 * The parameterised test at the end repeats one burst of files with different stops and expects
 * one output for each file after a restart.
 */
#include "Model.h"

#include "support/Missing.h"
#include "watch/FolderWatcher.h"
#include "watch/WatchStore.h"

#include "support/ImageFixtures.h"
#include "support/MediaClips.h"
#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace plumo;

namespace {

// `plumo-cli` with the sandbox as its home: stores, settings and TMPDIR.
class CliWatch : public ::testing::Test {
protected:
    // The changes go into a copy of the environment that run() and startWatching() hand to their
    // children; this process keeps its own.
    void SetUp() override {
        cli = qEnvironmentVariable("PLUMO_CLI");
        if (cli.isEmpty()) PLUMO_SKIP_MISSING("PLUMO_CLI is not set");
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, box.path(u"data"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, box.path(u"config"_s));
        environment.insert(u"TMPDIR"_s, box.tmp());
        // The messages checked here are the French ones.
        environment.insert(u"LANG"_s, u"fr_FR.UTF-8"_s);
        // These three take precedence over LANG for messages, so the tester's own locale would win
        // if they stayed.
        environment.remove(u"LANGUAGE"_s);
        environment.remove(u"LC_ALL"_s);
        environment.remove(u"LC_MESSAGES"_s);
    }

    // Runs one command to its end. The buffers are replaced, not appended to, so one reused across
    // calls holds the last call's output alone. A child that crashed gives -1, which no status
    // expected here equals.
    int run(const QStringList& arguments, QByteArray* out = nullptr, QByteArray* err = nullptr) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(cli, arguments);
        process.waitForFinished(60000);
        if (out) *out = process.readAllStandardOutput();
        if (err) *err = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // `plumo-cli watch` in the background.
    std::unique_ptr<QProcess> startWatching(const QStringList& extra = {}) {
        // The caller owns the process. QProcess kills a child that is still running when it is
        // destroyed, so a test that leaves early through an ASSERT leaves no watcher behind.
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(cli, QStringList{u"watch"_s} + extra);
        EXPECT_TRUE(process->waitForStarted());
        // Watching once it has said so.
        EXPECT_TRUE(test::waitUntil([&] {
            process->waitForReadyRead(10);
            stderrText += process->readAllStandardError();
            // A watcher that exits early ends the wait as well; that is why callers assert the
            // Running state next, with the text read so far as the message.
            return stderrText.contains("Surveillance") || process->state() == QProcess::NotRunning;
        }));
        return process;
    }

    QString support() const { return box.path(u"data/Plumo"_s); }
    QString storeFile() const { return support() + u"/watched.json"_s; }

    // Makes a photo outside the watched folder, then copies it to the given place. The counter
    // only keeps the sources apart, as p1.jpg, p2.jpg and so on. QFile::copy does not overwrite,
    // so a caller reusing a name must remove the old file first.
    QString photoIn(const QString& to) {
        QDir().mkpath(box.path(u"made"_s));
        const QString made =
            test::save(test::gradient(64, 48), box.path(u"made/p%1.jpg"_s.arg(++made_)));
        EXPECT_TRUE(QFile::copy(made, box.path(to)));
        return box.path(to);
    }

    // Reads what the watcher said so far on its standard error.
    QString said(QProcess& process) {
        // Adds to the text startWatching() has already read, so a count over the result covers
        // messages from the start on.
        stderrText += process.readAllStandardError();
        return QString::fromUtf8(stderrText);
    }

    // True when the child has ended within 60 seconds. How it ended is left to the caller, who
    // checks exitCode().
    static bool stopWith(QProcess& process, int signal) {
        ::kill(static_cast<pid_t>(process.processId()), signal);
        return process.waitForFinished(60000);
    }

    test::Sandbox box;
    QString cli;
    QProcessEnvironment environment;
    // What has been read of the watchers' standard error in this test, kept to search in and to
    // print when a check fails.
    QByteArray stderrText;
    int made_ = 0;
};

}  // namespace

TEST_F(CliWatch, AddListAndRemoveEditTheStore) {
    QDir().mkpath(box.path(u"In"_s));
    QDir().mkpath(box.path(u"Sons"_s));
    QByteArray out, err;
    // Given with a trailing slash, which the stored path checked below no longer has.
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In/"_s)}, &out), 0);
    EXPECT_TRUE(out.contains("Surveillé"));
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"Sons"_s), u"--preset"_s, u"audio-aac"_s}), 0);
    // Read from the file each time, as the changes are made by another process.
    const std::vector<WatchedFolder> folders = WatchStore(storeFile()).load();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].path, box.path(u"In"_s));
    EXPECT_EQ(folders[1].presetID, u"audio-aac"_s);

    // Twice, missing, unknown preset, unknown option.
    EXPECT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s)}, nullptr, &err), 0);
    // Adding a folder twice is a success with a note, status 0, while a folder that does not exist
    // is refused with 2.
    EXPECT_TRUE(QString::fromUtf8(err).contains(u"déjà surveillé"_s));
    EXPECT_EQ(run({u"watch"_s, u"add"_s, box.path(u"Nowhere"_s)}, nullptr, &err), 2);
    EXPECT_TRUE(QString::fromUtf8(err).contains(u"n’existe pas"_s));
    // The folder is already watched, yet a wrong preset or option still gives 2, not the 0 of a
    // harmless repeat.
    EXPECT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s), u"--preset"_s, u"zzz"_s}), 2);
    EXPECT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s), u"--bogus"_s}), 2);
    EXPECT_EQ(WatchStore(storeFile()).load().size(), 2u);

    ASSERT_EQ(run({u"watch"_s, u"list"_s}, &out), 0);
    EXPECT_EQ(out.count('\n'), 2);
    // In was added without a preset, so only the start of the default's id is checked.
    EXPECT_TRUE(out.startsWith((box.path(u"In"_s) + u"\tweb-"_s).toUtf8()));

    ASSERT_EQ(run({u"watch"_s, u"remove"_s, box.path(u"In"_s)}), 0);
    // The second removal gives 1 rather than 2: the command is well formed, but there is nothing
    // to remove.
    EXPECT_EQ(run({u"watch"_s, u"remove"_s, box.path(u"In"_s)}, nullptr, &err), 1);
    EXPECT_TRUE(QString::fromUtf8(err).contains(u"n’est pas surveillé"_s));
    ASSERT_EQ(WatchStore(storeFile()).load().size(), 1u);
    EXPECT_EQ(WatchStore(storeFile()).load()[0].path, box.path(u"Sons"_s));
}

TEST_F(CliWatch, BadArgumentsAreUsageErrors) {
    // A job count of 0 and one of 65 are both refused; the tests below run with 2.
    EXPECT_EQ(run({u"watch"_s, u"-j"_s, u"0"_s}), 2);
    EXPECT_EQ(run({u"watch"_s, u"--jobs"_s, u"65"_s}), 2);
    EXPECT_EQ(run({u"watch"_s, u"--frobnicate"_s}), 2);
    EXPECT_EQ(run({u"watch"_s, u"list"_s, u"extra"_s}), 2);
    QByteArray out;
    EXPECT_EQ(run({u"watch"_s, u"--help"_s}, &out), 0);
    EXPECT_TRUE(out.contains("add DOSSIER"));
}

TEST_F(CliWatch, NothingToWatchSaysSo) {
    QByteArray err;
    // A new sandbox has no list at all, and that is reported with status 1 instead of watching
    // nothing for ever.
    EXPECT_EQ(run({u"watch"_s}, nullptr, &err), 1);
    EXPECT_TRUE(QString::fromUtf8(err).contains(u"Aucun dossier n’est surveillé"_s));
}

TEST_F(CliWatch, ConvertsWhatArrivesOneJsonLineEachAndStopsOnASignal) {
    if (test::which(u"cwebp"_s).isEmpty()) PLUMO_SKIP_MISSING("cwebp is not installed");
    QDir().mkpath(box.path(u"In"_s));
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s), u"--preset"_s, u"web-webp"_s}), 0);
    auto watching = startWatching({u"--json"_s, u"-j"_s, u"2"_s});
    ASSERT_EQ(watching->state(), QProcess::Running) << stderrText.constData();
    photoIn(u"In/a.jpg"_s);
    photoIn(u"In/b.jpg"_s);
    QByteArray out;
    // The output comes in pieces that may end in the middle of a line, so it is gathered and its
    // newlines counted: two of them mean two whole lines.
    ASSERT_TRUE(test::waitUntil([&] {
        out += watching->readAllStandardOutput();
        return out.count('\n') >= 2;
    }));
    ASSERT_TRUE(stopWith(*watching, SIGTERM));
    EXPECT_EQ(watching->exitCode(), 0);
    // Picks up whatever was written between the last poll and the exit.
    out += watching->readAllStandardOutput();
    QStringList outputs;
    // Trimmed first, or the final newline would give an empty last piece that is not JSON.
    for (const QByteArray& line : out.trimmed().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        ASSERT_FALSE(entry.isEmpty()) << line.constData();
        outputs << FilePaths::fileName(FilePaths::fromFileUrl(entry.value(u"output"_s).toString()));
    }
    // With two jobs either photo may finish first.
    outputs.sort();
    EXPECT_EQ(outputs, (QStringList{u"a.webp"_s, u"b.webp"_s}));
    // The history is the window's, and the position is saved.
    EXPECT_EQ(HistoryStore(support() + u"/history.json"_s).load().size(), 2u);
    // Read once the watcher has stopped, from the place XDG_CONFIG_HOME gave it.
    QSettings settings(box.path(u"config/Plumo/Plumo.conf"_s), QSettings::IniFormat);
    EXPECT_TRUE(settings.contains(u"watchLastEventID"_s));

    // What lands while it is stopped is converted at its next start, once.
    photoIn(u"In/while-stopped.jpg"_s);
    // Started without --json this time, so the line to look for is plain text.
    watching = startWatching();
    // Cleared so that the count below covers the second run alone.
    out.clear();
    ASSERT_TRUE(test::waitUntil([&] {
        out += watching->readAllStandardOutput();
        return out.contains("while-stopped.webp");
    }));
    // Leaves time for conversions that should not come: a.jpg and b.jpg are still in the folder,
    // and a start that took them again would print more than one line.
    test::spin(1500ms);
    out += watching->readAllStandardOutput();
    EXPECT_EQ(out.count('\n'), 1) << out.constData();
    // A single SIGINT ends it as gently as the SIGTERM above, with status 0.
    ASSERT_TRUE(stopWith(*watching, SIGINT));
    EXPECT_EQ(watching->exitCode(), 0);
}

TEST_F(CliWatch, ListSaysWhoWatches) {
    QDir().mkpath(box.path(u"In"_s));
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s)}), 0);
    QByteArray out, err;
    // The folders go to standard output and the sentence about who watches to standard error, so
    // the count of lines stays that of the folders.
    ASSERT_EQ(run({u"watch"_s, u"list"_s}, &out, &err), 0);
    EXPECT_EQ(out.count('\n'), 1);
    EXPECT_TRUE(QString::fromUtf8(err).startsWith(u"Aucun Plumo ne les surveille"_s))
        << err.constData();
    auto watching = startWatching();
    ASSERT_EQ(watching->state(), QProcess::Running) << stderrText.constData();
    ASSERT_EQ(run({u"watch"_s, u"list"_s}, &out, &err), 0);
    EXPECT_EQ(out.count('\n'), 1);
    // The number is compared with the child's real process id, so a general phrase would not pass.
    EXPECT_EQ(QString::fromUtf8(err).trimmed(),
              u"Surveillés par « plumo-cli watch » (processus %1)."_s.arg(watching->processId()));
    ASSERT_TRUE(stopWith(*watching, SIGTERM));
    // Once the watcher has gone, the list must not go on naming it.
    ASSERT_EQ(run({u"watch"_s, u"list"_s}, &out, &err), 0);
    EXPECT_TRUE(QString::fromUtf8(err).startsWith(u"Aucun Plumo ne les surveille"_s));
}

TEST_F(CliWatch, AnUnreadableHistoryIsSaidOnStandardError) {
    QDir().mkpath(box.path(u"In"_s));
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s), u"--preset"_s, u"web-jpeg"_s}), 0);
    QFile history(support() + u"/history.json"_s);
    // Five is the length of the broken text, so the check also covers a short write.
    ASSERT_TRUE(history.open(QIODevice::WriteOnly) && history.write("{oops") == 5);
    history.close();
    auto watching = startWatching();
    ASSERT_EQ(watching->state(), QProcess::Running) << stderrText.constData();
    // The watcher ran in spite of the history. Stopping it first means its standard error is
    // complete when the message is counted.
    ASSERT_TRUE(stopWith(*watching, SIGTERM));
    EXPECT_EQ(said(*watching).count(u"L’historique enregistré ("_s + history.fileName() +
                                    u") est illisible"_s),
              1)
        << stderrText.constData();
}

TEST_F(CliWatch, TheWindowAndTheCommandNeverWatchAtOnce) {
    QDir().mkpath(box.path(u"In"_s));
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s)}), 0);
    // The window gets its own settings file, while it shares the support folder, and so the list
    // of folders, with the command.
    QSettings defaults(box.path(u"window.ini"_s), QSettings::IniFormat);
    Model::Environment modelEnvironment;
    {
        // The window watches: the command refuses.
        Model window(support(), &defaults, modelEnvironment);
        // This window lives until the end of the block. It has to be gone before startWatching()
        // below, or the command would be refused again.
        ASSERT_NE(window.watcher(), nullptr);
        QByteArray err;
        EXPECT_EQ(run({u"watch"_s}, nullptr, &err), 1);
        EXPECT_TRUE(QString::fromUtf8(err).contains(u"déjà par un autre Plumo"_s))
            << err.constData();
    }
    // The command watches: the window does not, and says why.
    auto watching = startWatching();
    ASSERT_EQ(watching->state(), QProcess::Running) << stderrText.constData();
    // Built while the command is watching: it comes up without a watcher instead of failing.
    Model window(support(), &defaults, modelEnvironment);
    EXPECT_TRUE(window.watchedElsewhere());
    EXPECT_EQ(window.watcher(), nullptr);
    ASSERT_TRUE(stopWith(*watching, SIGTERM));
}

TEST_F(CliWatch, ASecondSignalStopsTheConversionsUnderWay) {
    const QString ffmpeg = test::ffmpegProgram();
    if (ffmpeg.isEmpty()) PLUMO_SKIP_MISSING("ffmpeg is not installed");
    QDir().mkpath(box.path(u"In"_s));
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s), u"--preset"_s, u"video-web"_s}), 0);
    const QString clip = test::makeClip(box, u"long.mp4"_s, u"640x480"_s, 8.0, true);
    ASSERT_FALSE(clip.isEmpty());
    auto watching = startWatching();
    ASSERT_EQ(watching->state(), QProcess::Running) << stderrText.constData();
    // A rename inside the sandbox brings the clip in whole, in one step; a copy would show the
    // watcher a file that is still growing.
    ASSERT_TRUE(QFile::rename(clip, box.path(u"In/long.mp4"_s)));
    // Converting once its work folder exists.
    ASSERT_TRUE(test::waitUntil([&] { return !box.leftovers().isEmpty(); }));
    ::kill(static_cast<pid_t>(watching->processId()), SIGINT);
    // Two equal signals sent back to back can merge into one while the first is pending. The pause
    // lets the first be handled, so that the next counts as a second.
    test::spin(200ms);
    ASSERT_TRUE(stopWith(*watching, SIGINT));
    // 130 with SIGINT as 2, the shell's convention for a program ended by a signal. A single
    // signal gives 0 in the tests above.
    EXPECT_EQ(watching->exitCode(), 128 + SIGINT);
    // The hard stop, too, has to clear away the work folder that showed the conversion had begun.
    EXPECT_TRUE(box.leftovers().isEmpty());
    // Never a partial output: none, or the whole clip when it finished before the stop reached
    // it (an engine that cannot cut a conversion short).
    const QString output = box.path(u"In/Convertis/long.mp4"_s);
    if (QFileInfo::exists(output)) {
        const QJsonObject format = test::probe(output).value(u"format"_s).toObject();
        // Between 7.5 and 8.5 seconds passes as the whole clip of 8.
        EXPECT_NEAR(format.value(u"duration"_s).toString().toDouble(), 8.0, 0.5);
    }
}

TEST_F(CliWatch, TheSameFileAgainIsAlreadyConvertedAChangedOneIsConvertedAgain) {
    if (test::which(u"cwebp"_s).isEmpty()) PLUMO_SKIP_MISSING("cwebp is not installed");
    QDir().mkpath(box.path(u"In"_s));
    QDir().mkpath(box.path(u"Aside"_s));
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s), u"--preset"_s, u"web-webp"_s}), 0);
    auto watching = startWatching();
    ASSERT_EQ(watching->state(), QProcess::Running) << stderrText.constData();
    QByteArray out;
    // Searches all the output gathered in out, so out is cleared after the restart to keep the
    // first run's lines from matching.
    const auto waitFor = [&](const QByteArray& text) {
        return test::waitUntil([&] {
            out += watching->readAllStandardOutput();
            return out.contains(text);
        });
    };
    // The path is kept, because the file goes away and comes back under exactly this name.
    const QString a = photoIn(u"In/a.jpg"_s);
    ASSERT_TRUE(waitFor("a.webp")) << out.constData();
    // Moved out and back while nobody watched, unchanged: the next start finds its output there.
    ASSERT_TRUE(stopWith(*watching, SIGTERM));
    ASSERT_TRUE(QFile::rename(a, box.path(u"Aside/a.jpg"_s)));
    ASSERT_TRUE(QFile::rename(box.path(u"Aside/a.jpg"_s), a));
    watching = startWatching();
    out.clear();
    ASSERT_TRUE(waitFor("déjà converti")) << out.constData();
    // The line gives the source with its full path but the output by its name alone.
    EXPECT_TRUE(out.contains((a + u" : déjà converti en a.webp"_s).toUtf8())) << out.constData();
    // Another photo under the same name is converted, beside the first output.
    ASSERT_TRUE(QFile::remove(a));
    photoIn(u"In/a.jpg"_s);
    // The name a.webp is taken by the first output, which is kept, so the new one gets a number.
    ASSERT_TRUE(waitFor("a 2.webp")) << out.constData();
    ASSERT_TRUE(stopWith(*watching, SIGTERM));
    // Sorted by name, and a space comes before a dot, hence the numbered file first.
    EXPECT_EQ(QDir(box.path(u"In/Convertis"_s)).entryList(QDir::Files),
              (QStringList{u"a 2.webp"_s, u"a.webp"_s}));
    // One entry for each real conversion; being found already converted adds none.
    EXPECT_EQ(HistoryStore(support() + u"/history.json"_s).load().size(), 2u);
}

TEST_F(CliWatch, AnUnreadableListIsSaidSoNotAnEmptyOne) {
    // Well-formed JSON whose only entry has a preset but no path.
    box.write(u"data/Plumo/watched.json"_s, R"([{"preset_id":"web-webp"}])");
    QByteArray err;
    // The same status as for an empty list, so the message alone tells the two cases apart.
    EXPECT_EQ(run({u"watch"_s}, nullptr, &err), 1);
    const QString text = QString::fromUtf8(err);
    EXPECT_TRUE(text.contains(u"est illisible"_s)) << err.constData();
    EXPECT_TRUE(text.contains(storeFile())) << err.constData();
    EXPECT_FALSE(text.contains(u"Aucun dossier"_s)) << err.constData();
    // Left as it was.
    EXPECT_EQ(test::contents(storeFile()), QByteArray(R"([{"preset_id":"web-webp"}])"));
}

TEST_F(CliWatch, AFolderRemovedAndMadeAgainIsWatchedAgainAndSaidOnce) {
    QDir().mkpath(box.path(u"In/sub"_s));
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s), u"--preset"_s, u"web-jpeg"_s}), 0);
    auto watching = startWatching();
    ASSERT_EQ(watching->state(), QProcess::Running) << stderrText.constData();
    // The expected text comes from FolderWatcher itself, so a change of wording there does not
    // break the test.
    const QString lost = FolderWatcher::lostText(box.path(u"In"_s));
    ASSERT_TRUE(QDir(box.path(u"In"_s)).removeRecursively());
    // Waits for the loss to be announced before making the folder again; otherwise both changes
    // could pass between two looks of the watcher.
    ASSERT_TRUE(test::waitUntil([&] { return said(*watching).contains(lost); }));
    QDir().mkpath(box.path(u"In"_s));
    ASSERT_TRUE(test::waitUntil(
        [&] { return said(*watching).contains(FolderWatcher::backText(box.path(u"In"_s))); }));
    // The message alone does not prove that watching has resumed, so a photo has to come through
    // as well.
    photoIn(u"In/photo.jpg"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] { return QFileInfo::exists(box.path(u"In/Convertis/photo.jpg"_s)); }, 120s));
    ASSERT_TRUE(stopWith(*watching, SIGTERM));
    EXPECT_EQ(watching->exitCode(), 0);
    // Counted after the exit, over everything said since the start, so a repeated announcement
    // would show.
    EXPECT_EQ(said(*watching).count(lost), 1) << stderrText.constData();
}

namespace {

// How a watcher is stopped in the middle of a burst, and when: once so many outputs are there
// (or once its saved position is past every file of the burst, so that only what it noted of
// the files it had taken can bring them back), then after a delay. Only where the stop lands
// depends on them; the verdict does not.
struct HardStop {
    // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, and must differ from row to row.
    const char* name;
    int signal;
    // One SIGKILL is enough, as it cannot be caught. SIGINT needs two, since the first only asks
    // for a gentle stop.
    int times;
    // The least number of outputs to wait for before stopping; 0 means no wait.
    int outputs;
    std::chrono::milliseconds after;
    // False by default, so most rows can leave it out.
    bool pastTheBurst = false;
};

// Has the helpers of CliWatch and takes a HardStop for each run, read with GetParam().
class CliWatchStopped : public CliWatch, public ::testing::WithParamInterface<HardStop> {};

}  // namespace

TEST_P(CliWatchStopped, EveryFileOfABurstHasExactlyOneOutputAfterARestart) {
    const HardStop stop = GetParam();
    QDir().mkpath(box.path(u"In"_s));
    QDir().mkpath(box.path(u"made"_s));
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s), u"--preset"_s, u"web-jpeg"_s}), 0);
    constexpr int count = 100;
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << u"p%1.jpg"_s.arg(i);
        // All the photos are made outside the watched folder first, so that the moves below follow
        // each other quickly.
        test::save(test::gradient(320, 240), box.path(u"made/"_s + names.back()));
    }
    // Used for both starts, so the restart works under the same conditions as the run that was cut
    // off.
    const QStringList jobs{u"-j"_s, u"2"_s};
    auto watching = startWatching(jobs);
    ASSERT_EQ(watching->state(), QProcess::Running) << stderrText.constData();
    // Moved in as a file manager does, all at once.
    quint64 burst = 0;
    for (const QString& name : names) {
        ASSERT_TRUE(QFile::rename(box.path(u"made/"_s + name), box.path(u"In/"_s + name)));
        // The latest change time of the burst, read after the move because a rename may alter it.
        // A file whose time cannot be read counts as 0 and leaves the maximum alone.
        burst = std::max(burst, FolderWatcher::changeTime(box.path(u"In/"_s + name)).value_or(0));
    }
    const QDir convertis(box.path(u"In/Convertis"_s));
    const auto outputs = [&] { return convertis.entryList(QDir::Files, QDir::Name); };
    if (stop.outputs > 0) {
        // At least so many, as several outputs may appear between two polls.
        ASSERT_TRUE(test::waitUntil([&] { return outputs().size() >= stop.outputs; }, 120s));
    }
    if (stop.pastTheBurst) {
        const QString conf = box.path(u"config/Plumo/Plumo.conf"_s);
        ASSERT_TRUE(test::waitUntil(
            [&] {
                // Opened anew at each poll, to see what the child has saved in the meantime.
                const QSettings saved(conf, QSettings::IniFormat);
                // Strictly greater, so the position lies beyond the last file of the burst. The
                // second condition ends the wait when all 100 outputs are already there.
                return saved.value(u"watchLastEventID"_s).toULongLong() > burst ||
                       outputs().size() >= count;
            },
            120s));
    }
    std::this_thread::sleep_for(stop.after);
    for (int i = 0; i < stop.times; ++i) {
        // Only rows that signal twice pause here, so that the second SIGINT is not merged with the
        // first.
        if (i > 0) std::this_thread::sleep_for(300ms);
        ::kill(static_cast<pid_t>(watching->processId()), stop.signal);
    }
    // The exit status is not checked, since it depends on the signal.
    ASSERT_TRUE(watching->waitForFinished(60000));

    watching = startWatching(jobs);
    ASSERT_EQ(watching->state(), QProcess::Running) << stderrText.constData();
    // Not an exact 100: a surplus output must get as far as the comparison below and fail there,
    // not run out the wait.
    ASSERT_TRUE(test::waitUntil([&] { return outputs().size() >= count; }, 120s))
        << outputs().size() << " outputs";
    // Stopped gently: whatever it had still taken is seen through before the count.
    ASSERT_TRUE(stopWith(*watching, SIGTERM));
    // Both lists are sorted the same way, as text, which puts p10.jpg before p2.jpg. Comparing
    // names shows a lost file as a missing one and a second conversion as an extra one, such as p7
    // 2.jpg beside p7.jpg.
    QStringList expected = names;
    expected.sort();
    QStringList got = outputs();
    got.sort();
    EXPECT_EQ(got, expected);
}

// The rows go from a stop before any output is required to one after the saved position has passed
// the burst. KillHalfWay, for example, sends one SIGKILL once 50 of the 100 outputs exist.
INSTANTIATE_TEST_SUITE_P(
    Stops, CliWatchStopped,
    ::testing::Values(HardStop{"KillAtOnce", SIGKILL, 1, 0, 0ms},
                      HardStop{"KillWhileSettling", SIGKILL, 1, 0, 1200ms},
                      HardStop{"KillAtTheFirstOutput", SIGKILL, 1, 1, 0ms},
                      HardStop{"KillHalfWay", SIGKILL, 1, 50, 0ms},
                      HardStop{"KillPastTheBurst", SIGKILL, 1, 0, 0ms, true},
                      HardStop{"TwoInterruptsAtOnce", SIGINT, 2, 0, 0ms},
                      HardStop{"TwoInterruptsAtTheFirstOutput", SIGINT, 2, 1, 0ms},
                      HardStop{"TwoInterruptsPastTheBurst", SIGINT, 2, 0, 0ms, true}),
    [](const ::testing::TestParamInfo<HardStop>& stopped) {
        // Names each run after its row, such as KillAtOnce, instead of by its index, so that a
        // failure or a filter says which stop is meant.
        return std::string(stopped.param.name);
    });
