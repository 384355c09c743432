/*
 * Runs the command-line program on small files made in a sandbox and checks what a caller sees:
 * exit status, printed paths, error lines, JSON lines and the files on disk. The fixture sets up
 * the stores before each test, helpers make photos, sounds and clips, and the tests then run the
 * program one or more times, often building on what an earlier run left. Here status 0 goes with
 * runs that converted or passed over files, 1 with runs where something named could not be
 * converted, and 2 with refused command lines. Messages are mostly compared word for word, in
 * French unless a test sets the language.
 */
#include "base/FilePaths.h"
#include "base/Json.h"
#include "base/StoreFile.h"
#include "base/Utc.h"
#include "batch/HistoryStore.h"
#include "watch/WatchStore.h"

#include "support/CliProcess.h"
#include "support/MediaClips.h"
#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utime.h>
#include <csignal>
#include <cstdlib>
#include <map>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

using test::CliResult;
using test::errorLines;
using test::linesOf;

// Puts the convert command in front, so a test passes just what follows it. Other commands, such
// as presets, go through test::runCli directly.
CliResult cli(const QStringList& args, const QByteArray& input = {}) {
    return test::runCli(QStringList{u"convert"_s} + args, input);
}

QString photo(const test::Sandbox& box, const QString& name) { return test::smallPhoto(box, name); }

// Googletest builds a new fixture object for each test, so every test starts with its own sandbox
// and sees no file of another.
class CliConvert : public ::testing::Test {
protected:
    // Has to come before the first run of the program: tests look under data in the sandbox, to
    // check that a run stored nothing there or to plant a list of watched folders.
    void SetUp() override { test::storesInSandbox(box); }
    test::Sandbox box;
};

}  // namespace

TEST_F(CliConvert, UsageErrorsExitWithTwo) {
    const QString a = photo(box, u"a.jpg"_s);
    // The message must be the whole error output once trimmed, so a second complaint after it
    // fails the case. The two trim cases fix the limit: an end of 2.5 after a start of 5 is
    // refused, and so is an end equal to the start.
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{}, u"Aucun fichier à convertir."_s},
        {{u"--on-conflict"_s, u"overwrite"_s, a},
         u"Valeur « overwrite » non comprise pour --on-conflict : keep-both, replace, skip."_s},
        {{u"--resize"_s, u"1920x1080"_s, a},
         u"Valeur « 1920x1080 » non comprise pour --resize : MODE:LxH, MODE étant fit, fill, "
         "cover ou exact, par exemple fit:1920x1080."_s},
        {{u"-q"_s, u"high"_s, a}, u"Valeur « high » non comprise pour --quality : un nombre."_s},
        // Flags that contradict each other, whatever their order.
        {{u"--lossless"_s, u"-q"_s, u"90"_s, a},
         u"--lossless et --quality se contredisent : choisis l’un des deux."_s},
        {{u"-q"_s, u"90"_s, u"--lossless"_s, a},
         u"--lossless et --quality se contredisent : choisis l’un des deux."_s},
        {{u"--resize"_s, u"fit:100x"_s, u"--scale"_s, u"50"_s, a},
         u"--scale et --resize se contredisent : choisis l’un des deux."_s},
        {{u"--trim-start"_s, u"5"_s, u"--trim-end"_s, u"5"_s, a},
         u"--trim-end (5) doit venir après --trim-start (5)."_s},
        {{u"--trim-start"_s, u"5"_s, u"--trim-end"_s, u"2.5"_s, a},
         u"--trim-end (2.5) doit venir après --trim-start (5)."_s},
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
    // The pattern would also match a.webp or "a 2.jpg", so finding a.jpg alone shows that no
    // refused command line got as far as writing beside the photo.
    EXPECT_EQ(QDir(box.path(QString())).entryList({u"a*"_s}, QDir::Files), QStringList{u"a.jpg"_s});
}

TEST_F(CliConvert, SkippingIsNotAFailureButUnknownAndMissingFilesAre) {
    const QString a = photo(box, u"a.jpg"_s);
    // Written by the test and not by the program, so the name is merely taken. An output that the
    // program had made from a.jpg would bring the "déjà converti" message instead.
    box.write(u"a.webp"_s, "old");
    const QString notes = box.write(u"notes.txt"_s, "hello");

    CliResult r = cli({u"--format"_s, u"webp"_s, u"--on-conflict"_s, u"skip"_s, a});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err, u"a.jpg : Passé : le nom était déjà pris.\n"_s);

    // One skip beside two failures: the failures decide the status, which goes from 0 to 1, and
    // the skipped file still gets its own line.
    r = cli({u"--format"_s, u"webp"_s, u"--on-conflict"_s, u"skip"_s, a, notes,
             box.path(u"gone.png"_s)});
    EXPECT_EQ(r.status, 1);
    // Compared as a set, so the order in which the files are reported does not matter.
    EXPECT_EQ(
        errorLines(r.err),
        (QSet<QString>{u"a.jpg : Passé : le nom était déjà pris."_s,
                       u"notes.txt : Ce fichier n’est ni une image, ni une vidéo, ni un son."_s,
                       u"gone.png : Le fichier ou le dossier n’existe pas."_s}));
    // Skip must leave the file that holds the name as it was, byte for byte.
    EXPECT_EQ(StoreFile::read(box.path(u"a.webp"_s), 100).bytes, "old");
    EXPECT_FALSE(QFile::exists(box.path(u"notes.webp"_s)));
    EXPECT_TRUE(box.leftovers().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(box.path(u"data"_s)));  // no history, no store of any kind
}

TEST_F(CliConvert, JsonGivesOneHistoryEntryPerFile) {
    // The accents, the space and the # have to be escaped in a URL, which lets the last check of
    // this test tell the URL form from a plain path.
    const QString a = photo(box, u"été #1.jpg"_s);
    box.write(u"été #1.webp"_s, "old");
    const QString notes = box.write(u"notes.txt"_s, "hello");
    const CliResult r =
        cli({u"--json"_s, u"--format"_s, u"webp"_s, u"--on-conflict"_s, u"skip"_s, notes, a});
    EXPECT_EQ(r.status, 1);
    // With --json the failures travel in the lines on standard output, so the error output stays
    // empty although the status is 1.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    ASSERT_EQ(r.out.size(), 2);
    std::vector<HistoryEntry> entries;
    for (const QString& line : r.out)
        entries.push_back(HistoryStore::fromJson(Json::decodePlain(line.toUtf8())));
    // The text file was named first and its line comes first. The checks by index below rely on
    // that order.
    EXPECT_EQ(entries[0].source, notes);
    EXPECT_EQ(entries[0].error, u"Ce fichier n’est ni une image, ni une vidéo, ni un son."_s);
    // "hello" is five bytes: the size is given even for a file that is refused.
    EXPECT_EQ(entries[0].bytesIn, 5);
    EXPECT_EQ(entries[1].source, a);
    EXPECT_EQ(entries[1].format, u"WebP"_s);
    EXPECT_EQ(entries[1].error, u"Passé : le nom était déjà pris."_s);
    EXPECT_EQ(entries[1].bytesIn, QFileInfo(a).size());
    // The entry names no output, although a.webp exists: this run did not write it.
    EXPECT_FALSE(entries[1].output);
    // In UTF-8 é is the two bytes C3 A9, the space is 20 and # is 23, each written with a percent
    // sign.
    EXPECT_TRUE(r.out[1].contains(u"%C3%A9t%C3%A9%20%231.jpg"_s));  // the file URL form
}

TEST_F(CliConvert, ProgressBarOnlyOnATerminal) {
    const QString a = photo(box, u"a.jpg"_s);
    box.write(u"a.webp"_s, "old");
    const QStringList args{u"--format"_s, u"webp"_s, u"--on-conflict"_s, u"skip"_s, a};
    // \033[K is the terminal sequence that erases to the end of the line. Output that goes to a
    // pipe or a file must not contain it.
    EXPECT_FALSE(cli(args).err.contains(u"\033[K"_s));
    if (test::which(u"script"_s).isEmpty())
        PLUMO_SKIP_MISSING("no `script` to give the command a terminal");
    QStringList quoted;
    for (const QString& arg : QStringList{qEnvironmentVariable("PLUMO_CLI"), u"convert"_s} + args) {
        // `script` takes the command as one string for a shell, so each argument is put in single
        // quotes. A quote inside closes the string, adds an escaped quote and opens it again:
        // l'été becomes 'l'\''été'.
        quoted << u"'"_s + QString(arg).replace(u"'"_s, u"'\\''"_s) + u"'"_s;
    }
    QByteArray out;
    // `script` runs the command on a terminal of its own and copies the screen to its standard
    // output, while the recording goes to /dev/null. -e passes on the exit status of the command,
    // so the 0 expected here is that of the conversion.
    ASSERT_EQ(test::run(u"script"_s, {u"-qec"_s, quoted.join(u' '), u"/dev/null"_s}, &out), 0);
    const QString screen = QString::fromUtf8(out);
    // The bar is drawn before the file is done, with 0/1 and its name, and again at 1/1. A skipped
    // file counts as done.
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
    // Given by name, keep-both converts again and takes the next number, even though "a 2.webp"
    // already holds this conversion. Left as the default, it would report the file as already
    // converted.
    r = cli(webp + QStringList{u"--on-conflict"_s, u"keep-both"_s, a});
    EXPECT_EQ(r.out, QStringList{box.path(u"a 3.webp"_s)});
    EXPECT_EQ(StoreFile::read(existing, 100).bytes, "old");

    r = cli(webp + QStringList{u"--on-conflict"_s, u"replace"_s, a});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringList{existing});
    // A WebP file is a RIFF container and starts with these four letters, so the "old" text is
    // really gone.
    EXPECT_TRUE(StoreFile::read(existing, 1 << 20).bytes.startsWith("RIFF"));

    // The same file twice gets two names; a file is never its own output.
    const QString png = photo(box, u"p.png"_s);
    // Kept to compare after the run: the wanted output name is that of the source itself, and
    // replace is asked for.
    const QByteArray before = StoreFile::read(png, 1 << 20).bytes;
    r = cli({u"--format"_s, u"png"_s, u"--on-conflict"_s, u"replace"_s, png, png});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // p.png is refused as an output because it is the source, so the two requests move on to 2 and
    // 3. Which of the two gets which number is left open.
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
    // JPEG to JPEG wants a.jpg, which is the source, hence the number. The extension is .jpg
    // although the option says jpeg.
    EXPECT_EQ(e.output, box.path(u"a 2.jpg"_s));
    EXPECT_EQ(e.format, u"JPEG"_s);
    // Measured on the finished file, so a size noted before the last bytes were written would not
    // match.
    EXPECT_EQ(e.bytesOut, QFileInfo(box.path(u"a 2.jpg"_s)).size());
    EXPECT_EQ(e.bytesIn, QFileInfo(a).size());
    EXPECT_EQ(e.error, std::nullopt);
}

namespace {

// Has ffmpeg make a file from the input options given, in the format that the suffix of `name`
// asks for. ffmpeg does not create folders, so the one in `name` has to exist. A failure is
// recorded but does not stop the test, which goes on with the path.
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
    // Opens with the two bytes of a JPEG and continues with plain text, so it passes for a photo
    // until it is decoded. notes.txt fails earlier and with another message, as no kind of media
    // at all.
    const QString broken = box.write(u"in/broken.jpg"_s, "\xff\xd8 not really a JPEG");
    const QString notes = box.write(u"in/notes.txt"_s, "hello");
    QDir().mkpath(box.path(u"out"_s));

    // The three bad files stand between good ones. A batch that stopped at the first failure would
    // lose the tone, the movie and b.png.
    const CliResult r =
        cli({u"--format"_s, u"png"_s, u"--audio-format"_s, u"flac"_s, u"--output"_s,
             box.path(u"out"_s), a, broken, tone, notes, box.path(u"in/gone.jpg"_s), movie, b});
    EXPECT_EQ(r.status, 1);
    // No video format is asked for, so the .mov gets the default, MP4, while --format and
    // --audio-format decide for the photos and the tone.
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
    // Four files for four successes: the failed ones leave neither an empty nor a partial output
    // behind.
    EXPECT_EQ(QDir(box.path(u"out"_s)).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(box.leftovers().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(box.path(u"data"_s)));  // the history is not touched
}

TEST_F(CliConvert, ReadOnlyOutputFolderFailsEachFileWithTheReason) {
    const QString a = photo(box, u"a.jpg"_s);
    const QString tone =
        clip(box, u"tone.wav"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=0.2"_s});
    // An empty path means that no such folder could be made here, and the test is then skipped.
    const QString folder = test::makeReadOnlyFolder(box, u"ro"_s);
    if (folder.isEmpty()) GTEST_SKIP() << "no read-only folder on this machine";
    const CliResult r = cli({u"--format"_s, u"png"_s, u"--output"_s, folder, a, tone});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());
    // File permissions do not hold root back, so as root the refusal comes from a read-only file
    // system and its message differs. The photo and the sound have to give the same reason, though
    // they are different kinds of media.
    const QString reason = ::geteuid() == 0
                               ? u"Ce disque est en lecture seule."_s
                               : u"Plumo n’a pas le droit d’écrire ou de lire à cet endroit."_s;
    EXPECT_EQ(errorLines(r.err),
              (QSet<QString>{u"a.jpg : "_s + reason, u"tone.wav : "_s + reason}));
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST_F(CliConvert, AKilledRunLeavesNoToolRunningAndTheNextStartCleansUp) {
    // An ffmpeg that tells its pid and then works for ever. It writes where a sandboxed worker's
    // tool may: beside its output, in the work folder.
    const QString bin = box.path(u"bin"_s);
    QDir().mkpath(bin);
    // The script takes its last argument as the output path and writes its pid into that folder.
    // The pid goes to pid.part first and is then renamed, so a reader never finds a half-written
    // number. exec turns the shell into sleep without changing the pid, so the number read below
    // is that of the process that must die.
    const QString fake = box.write(
        u"bin/ffmpeg"_s,
        "#!/bin/sh\nfor a; do last=$a; done\nd=$(dirname \"$last\")\n"
        "echo $$ > \"$d/pid.part\"\nmv \"$d/pid.part\" \"$d/ffmpeg.pid\"\nexec sleep 600\n");
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Searches again at each call, because the work folder that will hold the file does not exist
    // yet when the run starts. The path is empty until the file is there.
    const auto pidFile = [&]() -> QString {
        QDirIterator found(box.tmp(), {u"ffmpeg.pid"_s}, QDir::Files, QDirIterator::Subdirectories);
        return found.hasNext() ? found.next() : QString();
    };
    const QString sound = box.write(u"voice.ogg"_s, "only ffmpeg reads this");

    QProcess plumo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The fake comes first and so hides a real ffmpeg. The system folders stay in the path because
    // the script itself needs dirname, mv and sleep.
    env.insert(u"PATH"_s, bin + u":/usr/bin:/bin"_s);
    plumo.setProcessEnvironment(env);
    plumo.start(qEnvironmentVariable("PLUMO_CLI"),
                {u"convert"_s, u"--audio-format"_s, u"flac"_s, sound});
    ASSERT_TRUE(plumo.waitForStarted());
    // Until the tool has started (a wait, not a measure).
    for (int i = 0; i < 6000 && pidFile().isEmpty(); ++i) ::usleep(10000);
    const pid_t tool = static_cast<pid_t>(test::contents(pidFile()).trimmed().toInt());
    // Text that is missing or is no number reads as 0. Stopping here matters, since kill with pid
    // 0 would signal the whole process group of the test.
    ASSERT_GT(tool, 0);
    // This sends SIGKILL, which cannot be caught: the program gets no chance to stop its tool or
    // to remove its files.
    plumo.kill();
    plumo.waitForFinished();

    // Woken by the kernel when the tool ends; a generous bound only stops a hang.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, tool, 0));
    // Without a descriptor there is nothing to wait on, as when the tool is already gone.
    // Otherwise it becomes readable once the process ends, and poll returns 1; 0 would mean that a
    // minute went by first.
    if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 60000), 1) << "ffmpeg outlived plumo-cli";
        ::close(fd);
    }
    ::kill(tool, SIGKILL);
    // Also shows that the next check has something to prove: there is a leftover for the following
    // start to remove.
    EXPECT_EQ(box.leftovers().size(), 1);  // what a killed run cannot clean itself
    // The tools command converts nothing, so the leftover has to be removed by the start of the
    // program and not by a new conversion.
    EXPECT_EQ(test::run(qEnvironmentVariable("PLUMO_CLI"), {u"tools"_s}), 0);
    EXPECT_TRUE(box.leftovers().isEmpty());
}

namespace {

// Runs the rest of a test from a folder, as people type relative names; back where it was after.
class InFolder {
public:
    // Notes the current folder before changing it. That folder belongs to the whole process and is
    // inherited by the programs it starts, which is how a relative name given to the command line
    // finds its file.
    explicit InFolder(const QString& folder) : previous_(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    // Also runs when a failed ASSERT leaves the test early. The guard is a local of the test, so
    // it goes before the fixture and its sandbox do, and the next test does not start in a folder
    // that has been removed.
    ~InFolder() { QDir::setCurrent(previous_); }
    // A copy would bring the old folder back a second time, at a moment of its own.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    QString previous_;
};

}  // namespace

TEST_F(CliConvert, ShortOptionsAsPeopleTypeThem) {
    const QString a = photo(box, u"photo.jpg"_s);
    QDir().mkpath(box.path(u"out"_s));
    // The case that used to take "-o" and "out" for files.
    const InFolder here(box.path(QString()));
    CliResult r = cli({u"-o"_s, u"out"_s, u"-f"_s, u"png"_s, u"photo.jpg"_s});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The folder and the file were given as relative names, yet the printed path is absolute, so a
    // script can use it from anywhere.
    EXPECT_EQ(r.out, QStringList{box.path(u"out/photo.png"_s)});
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    // Values may be stuck to their short option, as in -fjpeg and -oout, or follow it, as 60 does.
    // In out the name photo.jpg is free, so the JPEG made from a JPEG needs no number there.
    r = cli({u"-fjpeg"_s, u"-q"_s, u"60"_s, u"-oout"_s, a});
    EXPECT_EQ(r.out, QStringList{box.path(u"out/photo.jpg"_s)});
    // Nothing was written beside the source, as it would be if -o had not been understood.
    EXPECT_EQ(QDir(box.path(QString())).entryList({u"photo*"_s}, QDir::Files),
              QStringList{u"photo.jpg"_s});
}

TEST_F(CliConvert, UnknownOptionsConvertNothingAndDoubleDashEndsOptions) {
    const QString dashed = photo(box, u"-x.jpg"_s);
    const InFolder here(box.path(QString()));
    // Three ways to be unknown: a file name that starts with a dash, a long option, and a group of
    // short ones where r is known and Z is not. Each one refuses the whole command line, even with
    // an existing file after it.
    for (const QStringList& args : {QStringList{u"-x.jpg"_s}, QStringList{u"--fast"_s, u"-x.jpg"_s},
                                    QStringList{u"-rZ"_s, u"-x.jpg"_s}}) {
        const CliResult r = cli(args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        // Compared up to the dash alone, because the rest of the message differs between the
        // three.
        EXPECT_TRUE(r.err.startsWith(u"Option inconnue : -"_s)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(QDir(box.path(QString())).entryList(QDir::Files), QStringList{u"-x.jpg"_s});
    // The same name is a plain file after the double dash, and the dash is kept in the name of the
    // output.
    const CliResult r = cli({u"-f"_s, u"png"_s, u"--"_s, u"-x.jpg"_s});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringList{box.path(u"-x.png"_s)});
    EXPECT_TRUE(QFileInfo(dashed).isFile());
}

TEST_F(CliConvert, FoldersNeedRecursiveAndKeepTheirTreeUnderOutput) {
    photo(box, u"shoot/a.jpg"_s);
    photo(box, u"shoot/day 2/b.png"_s);
    // A photo in a hidden folder, which a recursive run must pass by.
    photo(box, u"shoot/.thumbs/t.jpg"_s);
    box.write(u"shoot/notes.txt"_s, "not media");
    const QString shoot = box.path(u"shoot"_s);
    QDir().mkpath(box.path(u"out"_s));

    // Not a usage error: the folder is reported as a failed item with status 1, and the message
    // says which option to add.
    CliResult r = cli({u"-f"_s, u"png"_s, shoot});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              u"%1 est un dossier : ajoute -r pour convertir ce qu’il contient.\n"_s.arg(shoot));
    EXPECT_TRUE(r.out.isEmpty());

    r = cli({u"-r"_s, u"-f"_s, u"png"_s, u"-o"_s, box.path(u"out"_s), shoot});
    // notes.txt lies in the tree and is passed over in silence. The same kind of file named on the
    // command line counts as a failure and gives 1.
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Paths are kept relative to the folder that was named: "shoot/day 2/b.png" gives "out/day
    // 2/b.png", without shoot in it, and the subfolder is created on the way.
    EXPECT_EQ(QSet<QString>(r.out.begin(), r.out.end()),
              (QSet<QString>{box.path(u"out/a.png"_s), box.path(u"out/day 2/b.png"_s)}));
    EXPECT_TRUE(QFileInfo(box.path(u"out/day 2/b.png"_s)).size() > 0);
    // Beside the originals without --output.
    r = cli({u"-r"_s, u"-f"_s, u"jpeg"_s, shoot});
    // a.jpg is its own source, so its JPEG becomes "a 2.jpg", while the JPEG of b.png finds its
    // name free.
    EXPECT_EQ(QSet<QString>(r.out.begin(), r.out.end()),
              (QSet<QString>{box.path(u"shoot/a 2.jpg"_s), box.path(u"shoot/day 2/b.jpg"_s)}));
    EXPECT_FALSE(QFileInfo::exists(box.path(u"shoot/.thumbs/t 2.jpg"_s)));
}

TEST_F(CliConvert, FilesFromStandardInputWithNulSeparators) {
    // A line break is legal in a file name and would cut this one in two in a list with one name a
    // line. A NUL cannot occur in a path, so it separates any names.
    const QString a = photo(box, u"in/line\nbreak.jpg"_s);
    const QString b = photo(box, u"in/b.jpg"_s);
    const QString list = box.write(u"list.txt"_s, b.toUtf8() + "\n");
    QDir().mkpath(box.path(u"out"_s));
    // "-" reads the list from standard input and -0 sets the separator. The NUL after the last
    // name ends it and must not add an empty third file.
    CliResult r =
        cli({u"-0"_s, u"--files-from"_s, u"-"_s, u"-f"_s, u"png"_s, u"-o"_s, box.path(u"out"_s)},
            a.toUtf8() + '\0' + b.toUtf8() + '\0');
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Outputs are printed one a line: a name with a line break spans two.
    EXPECT_EQ(QSet<QString>(r.out.begin(), r.out.end()),
              (QSet<QString>{box.path(u"out/line"_s), u"break.png"_s, box.path(u"out/b.png"_s)}));
    EXPECT_TRUE(QFileInfo(box.path(u"out/line\nbreak.png"_s)).size() > 0);
    // A list file and files on the line together; a missing list is a usage error.
    r = cli({u"--files-from"_s, list, u"-f"_s, u"png"_s, u"-o"_s, box.path(u"out"_s),
             u"--on-conflict"_s, u"keep-both"_s, a});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Two files, three lines: b.jpg from the list gives one, and the name with the line break
    // gives two. keep-both is named because both files were converted to PNG just before, and the
    // default would pass them over.
    EXPECT_EQ(r.out.size(), 3);
    r = cli({u"--files-from"_s, box.path(u"none.txt"_s)});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.startsWith(u"La liste « "_s)) << r.err.toStdString();
}

TEST_F(CliConvert, OnlyConvertsTheKindsAsked) {
    const QString a = photo(box, u"a.jpg"_s);
    const QString tone = test::makeSound(box, u"tone.wav"_s);
    const QString notes = box.write(u"notes.txt"_s, "x");
    QDir().mkpath(box.path(u"out"_s));
    // Files of another kind are left out rather than failed: the photo and even notes.txt, which
    // is no media at all, bring neither a message nor a status of 1.
    CliResult r = cli({u"--only"_s, u"sounds"_s, u"--audio-format"_s, u"flac"_s, u"-o"_s,
                       box.path(u"out"_s), a, tone, notes});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringList{box.path(u"out/tone.flac"_s)});
    // Giving --only twice adds the kinds up instead of keeping the last one, so both files are
    // taken.
    r = cli({u"--only"_s, u"images"_s, u"--only"_s, u"sounds"_s, u"-f"_s, u"png"_s,
             u"--audio-format"_s, u"flac"_s, u"-o"_s, box.path(u"out"_s), a, tone});
    EXPECT_EQ(r.out, QStringList{box.path(u"out/a.png"_s)});
    // The tone was converted by the first run with the same settings. This message shows that it
    // was considered and not filtered out.
    EXPECT_EQ(r.err, u"tone.wav : déjà converti en tone.flac\n"_s);
}

TEST_F(CliConvert, DryRunShowsThePlanAndWritesNothing) {
    const QString a = photo(box, u"a.jpg"_s);
    const QString b = photo(box, u"b.jpg"_s);
    box.write(u"a.png"_s, "old");
    // Listed before the first run and compared at the end, so a file or folder that appears in
    // between is noticed.
    const QStringList before =
        QDir(box.path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    CliResult r = cli({u"-n"_s, u"-f"_s, u"png"_s, a, b});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // A list and not a set: the plan follows the order of the arguments. The number is already
    // worked out, since a.png is taken.
    EXPECT_EQ(r.out, (QStringList{a + u" → "_s + box.path(u"a 2.png"_s),
                                  b + u" → "_s + box.path(u"b.png"_s)}));
    r = cli({u"--dry-run"_s, u"--on-conflict"_s, u"skip"_s, u"-f"_s, u"png"_s, a});
    EXPECT_EQ(r.out, QStringList{a + u" → passé : le nom est déjà pris"_s});
    r = cli({u"-n"_s, u"--json"_s, u"--on-conflict"_s, u"replace"_s, u"-f"_s, u"png"_s, a});
    ASSERT_EQ(r.out.size(), 1);
    const QJsonObject o = QJsonDocument::fromJson(r.out[0].toUtf8()).object();
    EXPECT_EQ(o.value(u"output_path"_s).toString(), box.path(u"a.png"_s));
    // Replacing is announced in a field of its own, because the output path alone does not tell
    // that a file stands there now.
    EXPECT_TRUE(o.value(u"replaces"_s).toBool());
    r = cli(
        {u"-n"_s, u"-r"_s, u"-f"_s, u"png"_s, u"-o"_s, box.path(u"out"_s), box.path(QString())});
    // The refusal must not create the folder either, which the comparison with the earlier listing
    // checks.
    EXPECT_EQ(r.status, 2);  // the output folder must exist, even to plan
    EXPECT_EQ(QDir(box.path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(test::contents(box.path(u"a.png"_s)), "old");
    EXPECT_TRUE(box.leftovers().isEmpty());
    // Planning leaves nothing in the temporary folder, not even an empty work folder.
    EXPECT_TRUE(QDir(box.tmp()).isEmpty());
}

TEST_F(CliConvert, KeepDatesGivesEachOutputItsSourceTime) {
    const QString a = photo(box, u"a.jpg"_s);
    // The 123 milliseconds are there on purpose: a copy of the date in whole seconds would fail
    // the comparison.
    const QDateTime then(QDate(2001, 9, 9), QTime(1, 46, 40, 123), plumo::utc());
    {
        // setFileTime needs the file to be open. The block closes it again before the program
        // reads it.
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(then, QFileDevice::FileModificationTime));
    }
    CliResult r = cli({u"--keep-dates"_s, u"-f"_s, u"png"_s, a});
    ASSERT_EQ(r.out, QStringList{box.path(u"a.png"_s)});
    EXPECT_EQ(QFileInfo(box.path(u"a.png"_s)).lastModified().toUTC(), then);
    r = cli({u"-f"_s, u"jpeg"_s, a});
    // Without the option the output has the date of its own writing. value(0) gives an empty name
    // when nothing was printed, and the check then fails instead of reading past the list.
    EXPECT_GT(QFileInfo(r.out.value(0)).lastModified().date().year(), 2001);
}

TEST_F(CliConvert, JsonLinesCarryStatusPlainPathsAndIsoDates) {
    const QString a = photo(box, u"été #1.jpg"_s);
    const QString b = photo(box, u"b.jpg"_s);
    box.write(u"b.png"_s, "old");
    const QString broken = box.write(u"broken.jpg"_s, "\xff\xd8 not a JPEG");
    const CliResult r =
        cli({u"--json"_s, u"-f"_s, u"png"_s, u"--on-conflict"_s, u"skip"_s, a, b, broken});
    EXPECT_EQ(r.status, 1);
    // Keyed by source, so the checks do not depend on the order of the lines.
    std::map<QString, QJsonObject> bySource;
    for (const QString& line : r.out) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        bySource[o.value(u"source_path"_s).toString()] = o;
    }
    // Checked before the look-ups below, because [] on a map adds an empty object for a key that
    // is not there.
    ASSERT_EQ(bySource.size(), 3u);
    EXPECT_EQ(bySource[a].value(u"status"_s).toString(), u"converted"_s);
    EXPECT_EQ(bySource[a].value(u"output_path"_s).toString(), box.path(u"été #1.png"_s));
    EXPECT_EQ(bySource[b].value(u"status"_s).toString(), u"skipped"_s);
    // isNull is false for a key that is absent, so the field must be present and hold null.
    EXPECT_TRUE(bySource[b].value(u"output_path"_s).isNull());
    EXPECT_EQ(bySource[broken].value(u"status"_s).toString(), u"failed"_s);
    for (const auto& [source, o] : bySource) {
        // Parsed with milliseconds. The Z checked next marks the time as UTC, and the ten minutes
        // allowed leave room for a slow machine while a wrong time zone would be hours off.
        const QDateTime date =
            QDateTime::fromString(o.value(u"date_iso"_s).toString(), Qt::ISODateWithMs);
        EXPECT_TRUE(date.isValid());
        EXPECT_TRUE(o.value(u"date_iso"_s).toString().endsWith(u"Z"_s));
        EXPECT_LT(std::abs(date.secsTo(QDateTime::currentDateTimeUtc())), 600);
    }
    // jq reads the paths as they are, without decoding.
    if (test::which(u"jq"_s).isEmpty()) PLUMO_SKIP_MISSING("no jq");
    QProcess jq;
    // The filter keeps the converted file alone, and -r prints its path without JSON quotes, so
    // the result can be compared with the real path.
    jq.start(u"jq"_s, {u"-r"_s, u"select(.status == \"converted\") | .output_path"_s});
    ASSERT_TRUE(jq.waitForStarted());
    jq.write((r.out.join(u'\n') + u"\n"_s).toUtf8());
    // jq reads until its input ends. With the channel left open it would never finish.
    jq.closeWriteChannel();
    ASSERT_TRUE(jq.waitForFinished());
    EXPECT_EQ(test::linesOf(jq.readAllStandardOutput()), QStringList{box.path(u"été #1.png"_s)});
}

TEST_F(CliConvert, AFlagThatCannotApplyIsSaidOnceAndTheBatchGoesOn) {
    const QString a = photo(box, u"a.jpg"_s);
    const QString b = photo(box, u"b.jpg"_s);
    const CliResult r =
        cli({u"-f"_s, u"jpeg"_s, u"-q"_s, u"500"_s, u"--bitrate"_s, u"128000"_s, a, b});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.size(), 2);
    // Two files but one line for each flag, not one for each file. The bitrate is dropped for want
    // of a sound, and the quality of 500 is brought down to 100; neither stops the batch or
    // changes the status.
    EXPECT_EQ(r.err,
              u"--bitrate ne concerne que les sons : aucun son parmi ces fichiers.\n"
              "--quality 500 : la qualité va de 1 à 100 ; 100 est utilisé.\n"_s);
}

namespace {

// The outputs of JSON lines, each source's status; fails the test on a line that does not read.
std::map<QString, QString> statusBySource(const QStringList& lines, QStringList* outputs) {
    std::map<QString, QString> statuses;
    for (const QString& line : lines) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        EXPECT_FALSE(o.isEmpty()) << line.toStdString();
        const QString source = o.value(u"source_path"_s).toString();
        // A second line for one source would mean that two workers had both taken it.
        EXPECT_FALSE(statuses.count(source)) << "twice: " << source.toStdString();
        statuses[source] = o.value(u"status"_s).toString();
        // Skipped files carry null here, so `outputs` gathers real paths only.
        if (o.value(u"output_path"_s).isString()) *outputs << o.value(u"output_path"_s).toString();
    }
    return statuses;
}

}  // namespace

// The README's two recipes, on one machine: GNU parallel with four local workers (the
// --sshlogin form, ":" being this computer), and the Slurm job script run as four array tasks.
// Half the files share their names with the other half, in shards that run at the same time.
TEST_F(CliConvert, ManyWorkersOverOneOutputFolderConvertEachFileOnce) {
    if (test::which(u"parallel"_s).isEmpty() || test::which(u"split"_s).isEmpty())
        PLUMO_SKIP_MISSING("needs GNU parallel and split");
    const test::HomeInSandbox home(box);  // parallel keeps ~/.parallel
    const QString png = photo(box, u"seed.png"_s);
    const QString jpg = photo(box, u"seed.jpg"_s);
    QDir().mkpath(box.path(u"in/a"_s));
    QDir().mkpath(box.path(u"in/b"_s));
    QStringList sources;
    // Makes 500 files in 250 pairs. img007.png in one folder and img007.jpg in the other both want
    // img007.png in the single output folder, so the workers have to settle each name between
    // them.
    for (int i = 0; i < 250; ++i) {
        // Pads with zeros to three digits: 7 becomes 007.
        const QString n = u"%1"_s.arg(i, 3, 10, QLatin1Char('0'));
        sources << box.path(u"in/a/img"_s + n + u".png"_s)
                << box.path(u"in/b/img"_s + n + u".jpg"_s);
        ASSERT_TRUE(QFile::copy(png, sources[sources.size() - 2]));
        ASSERT_TRUE(QFile::copy(jpg, sources.last()));
    }
    const QString list = box.write(u"list"_s, (sources.join(u'\n') + u"\n"_s).toUtf8());
    const QString cli = test::cliProgram();

    // Used after both runs: every source must have been converted, each to a name of its own, with
    // the folder holding just those files.
    const auto check = [&](const QString& out, const QStringList& lines) {
        QStringList outputs;
        const auto statuses = statusBySource(lines, &outputs);
        EXPECT_EQ(statuses.size(), size_t(sources.size()));
        // at() throws for a source that has no line, where [] would quietly add an empty status.
        for (const QString& source : sources)
            EXPECT_EQ(statuses.at(source), u"converted"_s) << source.toStdString();
        const QSet<QString> distinct(outputs.begin(), outputs.end());
        EXPECT_EQ(distinct.size(), sources.size());  // no two files given one name
        // Hidden entries count too, so a temporary file or lock left by a worker makes the total
        // wrong.
        const QStringList onDisk =
            QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(onDisk.size(), sources.size());
        for (const QString& output : outputs)
            EXPECT_GT(QFileInfo(output).size(), 0) << output.toStdString();
        EXPECT_TRUE(box.leftovers().isEmpty());
    };

    // GNU parallel: 125 files a command, four at once.
    const QString out1 = box.path(u"out1"_s);
    QDir().mkpath(out1);
    QByteArray stdoutBytes, stderrBytes;
    // The four colons read the arguments from the list, and -n 125 cuts its 500 lines into four
    // commands. 4/: lets four run at once on this computer. parallel holds back the output of each
    // command until it ends, so the JSON lines of different workers do not mix.
    EXPECT_EQ(
        test::run(u"parallel"_s,
                  {u"--will-cite"_s, u"--sshlogin"_s, u"4/:"_s, u"-n"_s, u"125"_s, cli,
                   u"convert"_s, u"-f"_s, u"png"_s, u"-o"_s, out1, u"--json"_s, u"::::"_s, list},
                  &stdoutBytes, &stderrBytes),
        0)
        << stderrBytes.toStdString();
    check(out1, test::linesOf(stdoutBytes));

    // Slurm: shards dealt out one line each in turn, so that a and b of one name run together.
    const QString out2 = box.path(u"out2"_s);
    QDir().mkpath(out2);
    QDir().mkpath(box.path(u"shards"_s));
    // r/4 deals the lines out in turn without cutting one. The list alternates the two folders, so
    // img000.png goes to part-000 and img000.jpg to part-001, two tasks that then run side by
    // side. -d and -a 3 give the three-digit endings that are read back below.
    ASSERT_EQ(test::run(u"split"_s, {u"-n"_s, u"r/4"_s, u"-d"_s, u"-a"_s, u"3"_s, list,
                                     box.path(u"shards/part-"_s)}),
              0);
    qputenv("PLUMO_CLI", QFile::encodeName(cli));
    // parallel stands in for the scheduler: it puts 0 to 3 in place of {} and so starts four
    // tasks, each with its own task number in the environment.
    EXPECT_EQ(test::run(u"parallel"_s,
                        {u"--will-cite"_s, u"-j"_s, u"4"_s, u"env"_s, u"SLURM_ARRAY_TASK_ID={}"_s,
                         u"SLURM_CPUS_PER_TASK=2"_s,
                         QStringLiteral(PLUMO_SOURCE_DIR) + u"/packaging/cluster/plumo-slurm.sh"_s,
                         box.path(u"shards"_s), out2, u"-f"_s, u"png"_s, u":::"_s, u"0"_s, u"1"_s,
                         u"2"_s, u"3"_s},
                        nullptr, &stderrBytes),
              0)
        << stderrBytes.toStdString();
    // Each task leaves its JSON lines beside its shard. They are joined before the check, so a
    // file converted by two tasks shows up as a source seen twice.
    QStringList lines;
    for (int task = 0; task < 4; ++task)
        lines += test::linesOf(
            test::contents(box.path(u"shards/part-%1.jsonl"_s.arg(task, 3, 10, QLatin1Char('0')))));
    check(out2, lines);
}

// French under a French locale, English otherwise: the help, a usage error, a conversion's error
// and a summary; what scripts read (the output's name, the exit status) never changes.
TEST_F(CliConvert, SpeaksTheLanguageOfTheLocale) {
    struct Case {
        const char* lang;
        const char* language;
        const char* help;
        const char* usage;
        const char* failure;
        const char* summary;
    };
    // The two language fields are placeholders, filled in by `with` before a case is used: the
    // expected texts are written once for each language and shared by several environments.
    const Case english{nullptr, "", "Usage: plumo-cli COMMAND [options] ...",
                       "Unknown option: --bogus", "a.jpg: This file does not open as an image.",
                       "WebP · quality 80 · fit inside 1920×1920 · info removed"};
    const Case french{nullptr, "", "Utilisation : plumo-cli COMMANDE [options] ...",
                      "Option inconnue : --bogus",
                      "a.jpg : Ce fichier ne s’ouvre pas comme une image.",
                      "WebP · qualité 80 · tenir dedans 1920×1920 · infos effacées"};
    // Takes the case by value, so changing the fields leaves the shared original alone.
    const auto with = [](Case c, const char* lang, const char* language) {
        c.lang = lang;
        c.language = language;
        return c;
    };
    // In the third case LANG alone would give English, and LANGUAGE, which lists French first,
    // wins over it. C.UTF-8 names no language and gets English.
    const std::vector<Case> cases{
        with(english, "en_US.UTF-8", ""),
        with(english, "C.UTF-8", ""),
        with(french, "en_US.UTF-8", "fr:en"),
        with(french, "fr_FR.UTF-8", ""),
    };
    const QString bad = box.write(u"a.jpg"_s, "not a photo");
    const QString good = photo(box, u"b.jpg"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LANG=") + c.lang + " LANGUAGE=" + c.language);
        // Kept in a variable until the end of the turn, past the last run of the program.
        const auto language = test::languageEnvironment(c.lang, c.language);
        const CliResult help = test::runCli({u"--help"_s});
        ASSERT_EQ(help.status, 0);
        EXPECT_EQ(help.out.value(0), QString::fromUtf8(c.help));
        const CliResult usage = cli({u"--bogus"_s, good});
        EXPECT_EQ(usage.status, 2);
        // Just the first line is compared, since more text may follow the message.
        EXPECT_EQ(usage.err.trimmed().section(u'\n', 0, 0), QString::fromUtf8(c.usage));
        QDir().mkpath(box.path(u"out"_s));
        const CliResult failed = cli({u"-f"_s, u"png"_s, u"-o"_s, box.path(u"out"_s), bad, good});
        EXPECT_EQ(failed.status, 1);
        EXPECT_TRUE(errorLines(failed.err).contains(QString::fromUtf8(c.failure))) << qPrintable(failed.err);
        EXPECT_EQ(failed.out, QStringList{box.path(u"out/b.png"_s)});
        // Without this the next turn would find b.jpg already converted, print no path for it and
        // fail the check above.
        QDir(box.path(u"out"_s)).removeRecursively();
        const CliResult presets = test::runCli({u"presets"_s, u"list"_s});
        ASSERT_EQ(presets.status, 0);
        // The fields are separated by tabs, and the summary is all that follows the second one.
        EXPECT_EQ(presets.out.value(0).section(u'\t', 2), QString::fromUtf8(c.summary));
    }
}

namespace {

// Sets the access time as well, both in whole seconds. The ASSERT leaves this helper alone, so the
// test goes on after a failure here.
void setModified(const QString& path, qint64 seconds) {
    const struct utimbuf times { seconds, seconds };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// Every file of the tree with its modification time, relative to `root`.
std::map<QString, qint64> treeOf(const QString& root) {
    std::map<QString, qint64> files;
    // Hidden files are listed too, so a record kept beside the outputs would show up as a change.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(root).relativeFilePath(path)] =
            QFileInfo(path).lastModified().toMSecsSinceEpoch();
    }
    return files;
}

}  // namespace

TEST_F(CliConvert, RunningAgainConvertsNothingTwice) {
    if (test::ffmpegProgram().isEmpty()) PLUMO_SKIP_MISSING("ffmpeg makes the clip and the song");
    photo(box, u"t/a.jpg"_s);
    photo(box, u"t/day/b.png"_s);
    test::makeClip(box, u"t/clip.mp4"_s, u"64x48"_s, 0.5, false);
    test::makeSound(box, u"t/day/song.wav"_s);
    const QString t = box.path(u"t"_s);
    const QStringList args{u"-r"_s, u"-f"_s, u"webp"_s, t};

    CliResult r = cli(args);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QSet<QString>(r.out.begin(), r.out.end()),
              (QSet<QString>{box.path(u"t/a.webp"_s), box.path(u"t/day/b.webp"_s),
                             box.path(u"t/clip 2.mp4"_s), box.path(u"t/day/song.m4a"_s)}));
    const auto once = treeOf(t);
    // Four sources and their four outputs, with nothing else added to the tree.
    EXPECT_EQ(once.size(), 8u);

    // Each message names the output that was really written: the clip is already an MP4, so its
    // conversion is "clip 2.mp4".
    const QSet<QString> already{
        u"a.jpg : déjà converti en a.webp"_s, u"b.png : déjà converti en b.webp"_s,
        u"clip.mp4 : déjà converti en clip 2.mp4"_s, u"song.wav : déjà converti en song.m4a"_s};
    // The outputs lie in the same tree as the sources, so these runs must also keep from
    // converting a.webp or song.m4a in turn. The third run checks that the second one did not
    // disturb what the recognition rests on.
    for (int run = 2; run <= 3; ++run) {
        r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.join(u'\n').toStdString();
        EXPECT_EQ(errorLines(r.err), already);
        EXPECT_EQ(treeOf(t), once) << "run " << run;  // nothing written, nothing touched
    }

    // --json says so in its own words.
    r = cli({u"--json"_s, u"-f"_s, u"webp"_s, box.path(u"t/a.jpg"_s)});
    ASSERT_EQ(r.out.size(), 1);
    const QJsonObject line = QJsonDocument::fromJson(r.out[0].toUtf8()).object();
    EXPECT_EQ(line.value(u"status"_s).toString(), u"already-converted"_s);
    EXPECT_EQ(line.value(u"output_path"_s).toString(), box.path(u"t/a.webp"_s));
    // `output_path` tells where the earlier result is, but the `output` field is left out.
    EXPECT_FALSE(line.contains(u"output"_s));

    // A changed source is converted again, beside its earlier output; so is another quality.
    setModified(box.path(u"t/day/song.wav"_s), 1700000000);
    r = cli(args);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The new date of the song makes its first output out of date. The old file is kept and the
    // new one is numbered; the other three files are not converted again.
    EXPECT_EQ(r.out, QStringList{box.path(u"t/day/song 2.m4a"_s)});
    r = cli({u"-r"_s, u"-f"_s, u"webp"_s, u"-q"_s, u"40"_s, box.path(u"t/a.jpg"_s)});
    // The quality is part of what makes a conversion the same, so a.webp from the default does not
    // answer for 40.
    EXPECT_EQ(r.out, QStringList{box.path(u"t/a 2.webp"_s)});
    r = cli({u"-r"_s, u"-f"_s, u"webp"_s, u"-q"_s, u"40"_s, box.path(u"t/a.jpg"_s)});
    EXPECT_TRUE(r.out.isEmpty());
    // Now "a 2.webp" is found and not a.webp: the match is on the settings, whatever number the
    // name carries.
    EXPECT_EQ(r.err, u"a.jpg : déjà converti en a 2.webp\n"_s);
}

TEST_F(CliConvert, ReplaceRedoesAndKeepBothGivenNumbersAsBefore) {
    const QString a = photo(box, u"a.jpg"_s);
    const QStringList webp{u"-f"_s, u"webp"_s};
    ASSERT_EQ(cli(webp + QStringList{a}).out, QStringList{box.path(u"a.webp"_s)});
    // Sets the output far back in time, so that a rewrite shows in its date even if the new bytes
    // are the same.
    setModified(box.path(u"a.webp"_s), 1700000000);

    CliResult r = cli(webp + QStringList{u"--on-conflict"_s, u"replace"_s, a});
    EXPECT_EQ(r.out, QStringList{box.path(u"a.webp"_s)});
    EXPECT_GT(QFileInfo(box.path(u"a.webp"_s)).lastModified().toSecsSinceEpoch(), 1700000000);
    r = cli(webp + QStringList{u"--on-conflict"_s, u"keep-both"_s, a});
    EXPECT_EQ(r.out, QStringList{box.path(u"a 2.webp"_s)});
    // Skip given says that it is done, as the default does.
    r = cli(webp + QStringList{u"--on-conflict"_s, u"skip"_s, a});
    EXPECT_EQ(r.status, 0);
    // Both a.webp and "a 2.webp" come from this photo with these settings by now, and the message
    // names the first.
    EXPECT_EQ(r.err, u"a.jpg : déjà converti en a.webp\n"_s);
    // Named by itself, an output of Plumo is a source like any other.
    r = cli({u"-f"_s, u"png"_s, box.path(u"a 2.webp"_s)});
    // Leaving out earlier outputs is a rule for walking through folders. A file named on the
    // command line is converted, whoever made it.
    EXPECT_EQ(r.out, QStringList{box.path(u"a 2.png"_s)});
}

TEST_F(CliConvert, FoldersLeaveOutPlumosOutputsAndTheWatchedFoldersResults) {
    photo(box, u"t/a.jpg"_s);
    const QString t = box.path(u"t"_s);
    // Makes a.png with the program itself, since a PNG written by the test would be taken for a
    // source.
    ASSERT_EQ(cli({u"-f"_s, u"png"_s, box.path(u"t/a.jpg"_s)}).status, 0);
    // Placed by the test and so not known as an output of the program. It is the list of watched
    // folders saved below that gets it left out.
    photo(box, u"t/Convertis/w.jpg"_s);
    QDir().mkpath(box.path(u"data/Plumo"_s));
    WatchedFolder watched;
    watched.path = t;
    watched.presetID = u"web-jpeg"_s;
    // The list has to be on disk before the next run, which is a new process and knows the watched
    // folder from this file alone.
    ASSERT_TRUE(WatchStore(box.path(u"data/Plumo/watched.json"_s)).save({watched}));
    // a.png is Plumo's and Convertis the watched folder's: only a.jpg is a source, and it is
    // already converted to PNG.
    CliResult r = cli({u"-r"_s, u"-n"_s, u"-f"_s, u"jpeg"_s, t});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The photo was converted before, but to PNG, so a JPEG is still planned for it.
    EXPECT_EQ(r.out, QStringList{box.path(u"t/a.jpg"_s) + u" → "_s + box.path(u"t/a 2.jpg"_s)});
}

TEST_F(CliConvert, WithoutUserAttributesEverythingWorksAsBefore) {
    const QString disk = test::makeDiskWithoutUserAttributes(box, u"fat"_s);
    if (disk.isEmpty()) GTEST_SKIP() << "cannot mount a file system without user attributes";
    photo(box, u"fat/t/a.jpg"_s);
    // The helper gives the path of the mounted disk, and both runs work through it.
    const QStringList args{u"-r"_s, u"-f"_s, u"webp"_s, disk + u"/t"_s};
    CliResult r = cli(args);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringList{disk + u"/t/a.webp"_s});
    // Nothing tells Plumo's outputs from sources there: the second run numbers, as it always did.
    r = cli(args);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Here a.webp from the first run counts as a source too. The photo finds a.webp taken, and
    // a.webp cannot be its own output, so the two conversions get 2 and 3, in either order.
    EXPECT_EQ(QSet<QString>(r.out.begin(), r.out.end()),
              (QSet<QString>{disk + u"/t/a 2.webp"_s, disk + u"/t/a 3.webp"_s}));
    EXPECT_TRUE(box.leftovers().isEmpty());
}
