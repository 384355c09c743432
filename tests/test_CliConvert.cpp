#include "base/FilePaths.h"
#include "base/Json.h"
#include "base/StoreFile.h"
#include "batch/HistoryStore.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

struct CliResult {
    int status = -1;
    QStringList out;
    QString err;
};

// The lines of standard error, in any order: results come in completion order.
QSet<QString> errorLines(const QString& err) {
    const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
    return QSet<QString>(lines.begin(), lines.end());
}

QStringList linesOf(const QByteArray& bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

CliResult cli(const QStringList& args) {
    QByteArray out, err;
    CliResult r;
    r.status =
        test::run(qEnvironmentVariable("PLUMO_CLI"), QStringList{u"convert"_s} + args, &out, &err);
    r.out = linesOf(out);
    r.err = QString::fromUtf8(err);
    return r;
}

// A small real photo, made by ffmpeg's test source.
QString photo(const test::Sandbox& box, const QString& name) {
    const QString path = box.path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_EQ(
        test::run(u"ffmpeg"_s, {u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                u"testsrc2=size=160x120"_s, u"-frames:v"_s, u"1"_s, path}),
        0);
    return path;
}

// The support and config folders point into the sandbox, so nothing of the user's is read or
// written.
class CliConvert : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_HOME", QFile::encodeName(box.path(u"data"_s)));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(box.path(u"config"_s)));
    }
    test::Sandbox box;
};

}  // namespace

TEST_F(CliConvert, UsageErrorsExitWithTwo) {
    const QString a = photo(box, u"a.jpg"_s);
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{}, u"Aucun fichier à convertir."_s},
        {{u"--on-conflict"_s, u"overwrite"_s, a},
         u"Valeur « overwrite » non comprise pour --on-conflict."_s},
        {{u"--frobnicate"_s, a}, u"Option inconnue : --frobnicate"_s},
        {{u"--output"_s, box.path(u"nowhere"_s), a},
         u"Le dossier de sortie « %1 » n’existe pas."_s.arg(box.path(u"nowhere"_s))},
        {{u"--output"_s, a, a}, u"Le dossier de sortie « %1 » n’existe pas."_s.arg(a)},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(u' ').toStdString();
        EXPECT_EQ(r.err.trimmed(), c.message);
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(QDir(box.path(QString())).entryList({u"a*"_s}, QDir::Files), QStringList{u"a.jpg"_s});
}

TEST_F(CliConvert, SkippingIsNotAFailureButUnknownAndMissingFilesAre) {
    const QString a = photo(box, u"a.jpg"_s);
    box.write(u"a.webp"_s, "old");
    const QString notes = box.write(u"notes.txt"_s, "hello");

    CliResult r = cli({u"--format"_s, u"webp"_s, u"--on-conflict"_s, u"skip"_s, a});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err, u"a.jpg : Passé : le nom était déjà pris.\n"_s);

    r = cli({u"--format"_s, u"webp"_s, u"--on-conflict"_s, u"skip"_s, a, notes,
             box.path(u"gone.png"_s)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        errorLines(r.err),
        (QSet<QString>{u"a.jpg : Passé : le nom était déjà pris."_s,
                       u"notes.txt : Ce fichier n’est ni une image, ni une vidéo, ni un son."_s,
                       u"gone.png : Le fichier ou le dossier n’existe pas."_s}));
    EXPECT_EQ(StoreFile::read(box.path(u"a.webp"_s), 100).bytes, "old");
    EXPECT_FALSE(QFile::exists(box.path(u"notes.webp"_s)));
    EXPECT_TRUE(box.leftovers().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(box.path(u"data"_s)));  // no history, no store of any kind
}

TEST_F(CliConvert, JsonGivesOneHistoryEntryPerFile) {
    const QString a = photo(box, u"été #1.jpg"_s);
    box.write(u"été #1.webp"_s, "old");
    const QString notes = box.write(u"notes.txt"_s, "hello");
    const CliResult r =
        cli({u"--json"_s, u"--format"_s, u"webp"_s, u"--on-conflict"_s, u"skip"_s, notes, a});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    ASSERT_EQ(r.out.size(), 2);
    std::vector<HistoryEntry> entries;
    for (const QString& line : r.out)
        entries.push_back(HistoryStore::fromJson(Json::decodePlain(line.toUtf8())));
    EXPECT_EQ(entries[0].source, notes);
    EXPECT_EQ(entries[0].error, u"Ce fichier n’est ni une image, ni une vidéo, ni un son."_s);
    EXPECT_EQ(entries[0].bytesIn, 5);
    EXPECT_EQ(entries[1].source, a);
    EXPECT_EQ(entries[1].format, u"WebP"_s);
    EXPECT_EQ(entries[1].error, u"Passé : le nom était déjà pris."_s);
    EXPECT_EQ(entries[1].bytesIn, QFileInfo(a).size());
    EXPECT_FALSE(entries[1].output);
    EXPECT_TRUE(r.out[1].contains(u"%C3%A9t%C3%A9%20%231.jpg"_s));  // the file URL form
}

TEST_F(CliConvert, ProgressBarOnlyOnATerminal) {
    const QString a = photo(box, u"a.jpg"_s);
    box.write(u"a.webp"_s, "old");
    const QStringList args{u"--format"_s, u"webp"_s, u"--on-conflict"_s, u"skip"_s, a};
    EXPECT_FALSE(cli(args).err.contains(u"\033[K"_s));
    if (test::which(u"script"_s).isEmpty())
        GTEST_SKIP() << "no `script` to give the command a terminal";
    QStringList quoted;
    for (const QString& arg : QStringList{qEnvironmentVariable("PLUMO_CLI"), u"convert"_s} + args) {
        quoted << u"'"_s + QString(arg).replace(u"'"_s, u"'\\''"_s) + u"'"_s;
    }
    QByteArray out;
    ASSERT_EQ(test::run(u"script"_s, {u"-qec"_s, quoted.join(u' '), u"/dev/null"_s}, &out), 0);
    const QString screen = QString::fromUtf8(out);
    EXPECT_TRUE(screen.contains(u"] 0/1  a.jpg"_s)) << screen.toStdString();
    EXPECT_TRUE(screen.contains(u"] 1/1"_s));
    EXPECT_TRUE(screen.contains(u"a.jpg : Passé : le nom était déjà pris."_s));
    EXPECT_TRUE(screen.endsWith(u"\r\033[K"_s));  // the bar is gone at the end
}

TEST_F(CliConvert, ConflictChoicesOnDisk) {
    const QString a = photo(box, u"a.jpg"_s);
    const QString existing = box.write(u"a.webp"_s, "old");
    const QStringList webp{u"--format"_s, u"webp"_s};

    CliResult r = cli(webp + QStringList{a});  // keep both is the default
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringList{box.path(u"a 2.webp"_s)});
    r = cli(webp + QStringList{u"--on-conflict"_s, u"keep-both"_s, a});
    EXPECT_EQ(r.out, QStringList{box.path(u"a 3.webp"_s)});
    EXPECT_EQ(StoreFile::read(existing, 100).bytes, "old");

    r = cli(webp + QStringList{u"--on-conflict"_s, u"replace"_s, a});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringList{existing});
    EXPECT_TRUE(StoreFile::read(existing, 1 << 20).bytes.startsWith("RIFF"));

    // The same file twice gets two names; a file is never its own output.
    const QString png = photo(box, u"p.png"_s);
    const QByteArray before = StoreFile::read(png, 1 << 20).bytes;
    r = cli({u"--format"_s, u"png"_s, u"--on-conflict"_s, u"replace"_s, png, png});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QSet<QString>(r.out.begin(), r.out.end()),
              (QSet<QString>{box.path(u"p 2.png"_s), box.path(u"p 3.png"_s)}));
    EXPECT_EQ(StoreFile::read(png, 1 << 20).bytes, before);
}

TEST_F(CliConvert, JsonReportsTheWrittenSize) {
    const QString a = photo(box, u"a.jpg"_s);
    const CliResult r = cli({u"--json"_s, u"--format"_s, u"jpeg"_s, u"--quality"_s, u"70"_s, a});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    ASSERT_EQ(r.out.size(), 1);
    const HistoryEntry e = HistoryStore::fromJson(Json::decodePlain(r.out[0].toUtf8()));
    EXPECT_EQ(e.output, box.path(u"a 2.jpg"_s));
    EXPECT_EQ(e.format, u"JPEG"_s);
    EXPECT_EQ(e.bytesOut, QFileInfo(box.path(u"a 2.jpg"_s)).size());
    EXPECT_EQ(e.bytesIn, QFileInfo(a).size());
    EXPECT_EQ(e.error, std::nullopt);
}

TEST_F(CliConvert, AnInterruptionFinishesWhatRunsAndStartsNothingMore) {
    QStringList photos;
    for (int i = 0; i < 12; ++i)
        photos << photo(box, u"in/p%1.jpg"_s.arg(i, 2, 10, QLatin1Char('0')));
    const QString out = box.path(u"out"_s);
    QDir().mkpath(out);
    QProcess p;
    p.start(qEnvironmentVariable("PLUMO_CLI"),
            QStringList{u"convert"_s, u"--format"_s, u"avif"_s, u"--resize"_s, u"exact:1200x900"_s,
                        u"--output"_s, out} +
                photos);
    ASSERT_TRUE(p.waitForStarted());
    // Interrupt once the first file is through; whenever the signal lands, the rules below hold.
    while (!p.canReadLine() && p.waitForReadyRead(60000)) {
    }
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(120000));
    const QStringList written = linesOf(p.readAllStandardOutput());
    const QStringList errors =
        QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(p.exitCode() == 128 + SIGTERM || p.exitCode() == 0) << p.exitCode();
    QStringList abandoned;
    for (const QString& line : errors) {
        if (line.endsWith(u" : Interrompu : ce fichier n’a pas été converti."_s))
            abandoned << line.section(u' ', 0, 0);
    }
    EXPECT_GE(written.size(), 1);
    EXPECT_EQ(written.size() + abandoned.size(), photos.size());
    if (p.exitCode() != 0) {
        EXPECT_FALSE(abandoned.isEmpty());
    }
    // Only finished files in the folder, nothing half written, no work folder left.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              written.size());
    EXPECT_TRUE(box.leftovers().isEmpty());
}

namespace {

QString clip(const test::Sandbox& box, const QString& name, const QStringList& input) {
    const QString path = box.path(name);
    EXPECT_EQ(test::run(u"ffmpeg"_s, QStringList{u"-loglevel"_s, u"error"_s, u"-y"_s} + input +
                                         QStringList{path}),
              0);
    return path;
}

}  // namespace

TEST_F(CliConvert, MixedBatchConvertsTheRestAndReportsEachFailure) {
    const QString a = photo(box, u"in/a.jpg"_s);
    const QString b = photo(box, u"in/b.png"_s);
    const QString tone =
        clip(box, u"in/tone.wav"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=0.3"_s});
    const QString movie =
        clip(box, u"in/movie.mov"_s,
             {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=128x96:duration=0.4"_s});
    const QString broken = box.write(u"in/broken.jpg"_s, "\xff\xd8 not really a JPEG");
    const QString notes = box.write(u"in/notes.txt"_s, "hello");
    QDir().mkpath(box.path(u"out"_s));

    const CliResult r =
        cli({u"--format"_s, u"png"_s, u"--audio-format"_s, u"flac"_s, u"--output"_s,
             box.path(u"out"_s), a, broken, tone, notes, box.path(u"in/gone.jpg"_s), movie, b});
    EXPECT_EQ(r.status, 1);
    const QStringList expected{box.path(u"out/a.png"_s), box.path(u"out/tone.flac"_s),
                               box.path(u"out/movie.mp4"_s), box.path(u"out/b.png"_s)};
    EXPECT_EQ(QSet<QString>(r.out.begin(), r.out.end()),
              QSet<QString>(expected.begin(), expected.end()));
    for (const QString& output : expected)
        EXPECT_GT(QFileInfo(output).size(), 0) << output.toStdString();
    EXPECT_EQ(
        errorLines(r.err),
        (QSet<QString>{u"broken.jpg : Ce fichier ne s’ouvre pas comme une image."_s,
                       u"notes.txt : Ce fichier n’est ni une image, ni une vidéo, ni un son."_s,
                       u"gone.jpg : Le fichier ou le dossier n’existe pas."_s}));
    EXPECT_EQ(QDir(box.path(u"out"_s)).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(box.leftovers().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(box.path(u"data"_s)));  // the history is not touched
}

TEST_F(CliConvert, ReadOnlyOutputFolderFailsEachFileWithTheReason) {
    const QString a = photo(box, u"a.jpg"_s);
    const QString tone =
        clip(box, u"tone.wav"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=0.2"_s});
    const QString folder = test::makeReadOnlyFolder(box, u"ro"_s);
    if (folder.isEmpty()) GTEST_SKIP() << "no read-only folder on this machine";
    const CliResult r = cli({u"--format"_s, u"png"_s, u"--output"_s, folder, a, tone});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());
    const QString reason = ::geteuid() == 0
                               ? u"Ce disque est en lecture seule."_s
                               : u"Plumo n’a pas le droit d’écrire ou de lire à cet endroit."_s;
    EXPECT_EQ(errorLines(r.err),
              (QSet<QString>{u"a.jpg : "_s + reason, u"tone.wav : "_s + reason}));
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST_F(CliConvert, AKilledRunLeavesNoToolRunningAndTheNextStartCleansUp) {
    // An ffmpeg that tells its pid and then works for ever.
    const QString pidFile = box.path(u"ffmpeg.pid"_s);
    const QString bin = box.path(u"bin"_s);
    QDir().mkpath(bin);
    const QString fake =
        box.write(u"bin/ffmpeg"_s, "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) +
                                       ".part'\nmv '" + QFile::encodeName(pidFile) + ".part' '" +
                                       QFile::encodeName(pidFile) + "'\nexec sleep 600\n");
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString sound = box.write(u"voice.ogg"_s, "only ffmpeg reads this");

    QProcess plumo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PATH"_s, bin + u":/usr/bin:/bin"_s);
    plumo.setProcessEnvironment(env);
    plumo.start(qEnvironmentVariable("PLUMO_CLI"),
                {u"convert"_s, u"--audio-format"_s, u"flac"_s, sound});
    ASSERT_TRUE(plumo.waitForStarted());
    // Until the tool has started (a wait, not a measure).
    for (int i = 0; i < 6000 && !QFile::exists(pidFile); ++i) ::usleep(10000);
    const pid_t tool = static_cast<pid_t>(test::contents(pidFile).trimmed().toInt());
    ASSERT_GT(tool, 0);
    plumo.kill();
    plumo.waitForFinished();

    // Woken by the kernel when the tool ends; a generous bound only stops a hang.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, tool, 0));
    if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 60000), 1) << "ffmpeg outlived plumo-cli";
        ::close(fd);
    }
    ::kill(tool, SIGKILL);
    EXPECT_EQ(box.leftovers().size(), 1);  // what a killed run cannot clean itself
    EXPECT_EQ(test::run(qEnvironmentVariable("PLUMO_CLI"), {u"tools"_s}), 0);
    EXPECT_TRUE(box.leftovers().isEmpty());
}
