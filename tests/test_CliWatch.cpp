#include "Model.h"

#include "support/Missing.h"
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

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace plumo;

namespace {

// `plumo-cli` with the sandbox as its home: stores, settings and TMPDIR.
class CliWatch : public ::testing::Test {
protected:
    void SetUp() override {
        cli = qEnvironmentVariable("PLUMO_CLI");
        if (cli.isEmpty()) PLUMO_SKIP_MISSING("PLUMO_CLI is not set");
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, box.path(u"data"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, box.path(u"config"_s));
        environment.insert(u"TMPDIR"_s, box.tmp());
    }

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
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(cli, QStringList{u"watch"_s} + extra);
        EXPECT_TRUE(process->waitForStarted());
        // Watching once it has said so.
        EXPECT_TRUE(test::waitUntil([&] {
            process->waitForReadyRead(10);
            stderrText += process->readAllStandardError();
            return stderrText.contains("Surveillance") || process->state() == QProcess::NotRunning;
        }));
        return process;
    }

    QString support() const { return box.path(u"data/Plumo"_s); }
    QString storeFile() const { return support() + u"/watched.json"_s; }

    QString photoIn(const QString& to) {
        QDir().mkpath(box.path(u"made"_s));
        const QString made =
            test::save(test::gradient(64, 48), box.path(u"made/p%1.jpg"_s.arg(++made_)));
        EXPECT_TRUE(QFile::copy(made, box.path(to)));
        return box.path(to);
    }

    static bool stopWith(QProcess& process, int signal) {
        ::kill(static_cast<pid_t>(process.processId()), signal);
        return process.waitForFinished(60000);
    }

    test::Sandbox box;
    QString cli;
    QProcessEnvironment environment;
    QByteArray stderrText;
    int made_ = 0;
};

}  // namespace

TEST_F(CliWatch, AddListAndRemoveEditTheStore) {
    QDir().mkpath(box.path(u"In"_s));
    QDir().mkpath(box.path(u"Sons"_s));
    QByteArray out, err;
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In/"_s)}, &out), 0);
    EXPECT_TRUE(out.contains("Surveillé"));
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"Sons"_s), u"--preset"_s, u"audio-aac"_s}), 0);
    const std::vector<WatchedFolder> folders = WatchStore(storeFile()).load();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].path, box.path(u"In"_s));
    EXPECT_EQ(folders[1].presetID, u"audio-aac"_s);

    // Twice, missing, unknown preset, unknown option.
    EXPECT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s)}, nullptr, &err), 0);
    EXPECT_TRUE(QString::fromUtf8(err).contains(u"déjà surveillé"_s));
    EXPECT_EQ(run({u"watch"_s, u"add"_s, box.path(u"Nowhere"_s)}, nullptr, &err), 2);
    EXPECT_TRUE(QString::fromUtf8(err).contains(u"n’existe pas"_s));
    EXPECT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s), u"--preset"_s, u"zzz"_s}), 2);
    EXPECT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s), u"--bogus"_s}), 2);
    EXPECT_EQ(WatchStore(storeFile()).load().size(), 2u);

    ASSERT_EQ(run({u"watch"_s, u"list"_s}, &out), 0);
    EXPECT_EQ(out.count('\n'), 2);
    EXPECT_TRUE(out.startsWith((box.path(u"In"_s) + u"\tweb-"_s).toUtf8()));

    ASSERT_EQ(run({u"watch"_s, u"remove"_s, box.path(u"In"_s)}), 0);
    EXPECT_EQ(run({u"watch"_s, u"remove"_s, box.path(u"In"_s)}, nullptr, &err), 1);
    EXPECT_TRUE(QString::fromUtf8(err).contains(u"n’est pas surveillé"_s));
    ASSERT_EQ(WatchStore(storeFile()).load().size(), 1u);
    EXPECT_EQ(WatchStore(storeFile()).load()[0].path, box.path(u"Sons"_s));
}

TEST_F(CliWatch, BadArgumentsAreUsageErrors) {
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
    ASSERT_TRUE(test::waitUntil([&] {
        out += watching->readAllStandardOutput();
        return out.count('\n') >= 2;
    }));
    ASSERT_TRUE(stopWith(*watching, SIGTERM));
    EXPECT_EQ(watching->exitCode(), 0);
    out += watching->readAllStandardOutput();
    QStringList outputs;
    for (const QByteArray& line : out.trimmed().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        ASSERT_FALSE(entry.isEmpty()) << line.constData();
        outputs << FilePaths::fileName(FilePaths::fromFileUrl(entry.value(u"output"_s).toString()));
    }
    outputs.sort();
    EXPECT_EQ(outputs, (QStringList{u"a.webp"_s, u"b.webp"_s}));
    // The history is the window's, and the position is saved.
    EXPECT_EQ(HistoryStore(support() + u"/history.json"_s).load().size(), 2u);
    QSettings settings(box.path(u"config/Plumo/Plumo.conf"_s), QSettings::IniFormat);
    EXPECT_TRUE(settings.contains(u"watchLastEventID"_s));

    // What lands while it is stopped is converted at its next start, once.
    photoIn(u"In/while-stopped.jpg"_s);
    watching = startWatching();
    out.clear();
    ASSERT_TRUE(test::waitUntil([&] {
        out += watching->readAllStandardOutput();
        return out.contains("while-stopped.webp");
    }));
    test::spin(1500ms);
    out += watching->readAllStandardOutput();
    EXPECT_EQ(out.count('\n'), 1) << out.constData();
    ASSERT_TRUE(stopWith(*watching, SIGINT));
    EXPECT_EQ(watching->exitCode(), 0);
}

TEST_F(CliWatch, AnUnreadableHistoryIsSaidOnStandardError) {
    QDir().mkpath(box.path(u"In"_s));
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s), u"--preset"_s, u"web-jpeg"_s}), 0);
    QFile history(support() + u"/history.json"_s);
    ASSERT_TRUE(history.open(QIODevice::WriteOnly) && history.write("{oops") == 5);
    history.close();
    auto watching = startWatching();
    ASSERT_EQ(watching->state(), QProcess::Running) << stderrText.constData();
    ASSERT_TRUE(stopWith(*watching, SIGTERM));
    stderrText += watching->readAllStandardError();
    const QString said = QString::fromUtf8(stderrText);
    EXPECT_EQ(
        said.count(u"L’historique enregistré ("_s + history.fileName() + u") est illisible"_s), 1)
        << stderrText.constData();
}

TEST_F(CliWatch, TheWindowAndTheCommandNeverWatchAtOnce) {
    QDir().mkpath(box.path(u"In"_s));
    ASSERT_EQ(run({u"watch"_s, u"add"_s, box.path(u"In"_s)}), 0);
    QSettings defaults(box.path(u"window.ini"_s), QSettings::IniFormat);
    Model::Environment modelEnvironment;
    {
        // The window watches: the command refuses.
        Model window(support(), &defaults, modelEnvironment);
        ASSERT_NE(window.watcher(), nullptr);
        QByteArray err;
        EXPECT_EQ(run({u"watch"_s}, nullptr, &err), 1);
        EXPECT_TRUE(QString::fromUtf8(err).contains(u"déjà par un autre Plumo"_s))
            << err.constData();
    }
    // The command watches: the window does not, and says why.
    auto watching = startWatching();
    ASSERT_EQ(watching->state(), QProcess::Running) << stderrText.constData();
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
    ASSERT_TRUE(QFile::rename(clip, box.path(u"In/long.mp4"_s)));
    // Converting once its work folder exists.
    ASSERT_TRUE(test::waitUntil([&] { return !box.leftovers().isEmpty(); }));
    ::kill(static_cast<pid_t>(watching->processId()), SIGINT);
    test::spin(200ms);
    ASSERT_TRUE(stopWith(*watching, SIGINT));
    EXPECT_EQ(watching->exitCode(), 128 + SIGINT);
    EXPECT_TRUE(box.leftovers().isEmpty());
    // Never a partial output: none, or the whole clip when it finished before the stop reached
    // it (an engine that cannot cut a conversion short).
    const QString output = box.path(u"In/Convertis/long.mp4"_s);
    if (QFileInfo::exists(output)) {
        const QJsonObject format = test::probe(output).value(u"format"_s).toObject();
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
    const auto waitFor = [&](const QByteArray& text) {
        return test::waitUntil([&] {
            out += watching->readAllStandardOutput();
            return out.contains(text);
        });
    };
    const QString a = photoIn(u"In/a.jpg"_s);
    ASSERT_TRUE(waitFor("a.webp")) << out.constData();
    // Moved out and back while nobody watched, unchanged: the next start finds its output there.
    ASSERT_TRUE(stopWith(*watching, SIGTERM));
    ASSERT_TRUE(QFile::rename(a, box.path(u"Aside/a.jpg"_s)));
    ASSERT_TRUE(QFile::rename(box.path(u"Aside/a.jpg"_s), a));
    watching = startWatching();
    out.clear();
    ASSERT_TRUE(waitFor("déjà converti")) << out.constData();
    EXPECT_TRUE(out.contains((a + u" : déjà converti en a.webp"_s).toUtf8())) << out.constData();
    // Another photo under the same name is converted, beside the first output.
    ASSERT_TRUE(QFile::remove(a));
    photoIn(u"In/a.jpg"_s);
    ASSERT_TRUE(waitFor("a 2.webp")) << out.constData();
    ASSERT_TRUE(stopWith(*watching, SIGTERM));
    EXPECT_EQ(QDir(box.path(u"In/Convertis"_s)).entryList(QDir::Files),
              (QStringList{u"a 2.webp"_s, u"a.webp"_s}));
    EXPECT_EQ(HistoryStore(support() + u"/history.json"_s).load().size(), 2u);
}
