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
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

class Interruption : public ::testing::Test {
protected:
    void SetUp() override {
        test::storesInSandbox(box);
        QDir().mkpath(out());
    }
    QString out() const { return box.path(u"out"_s); }
    // Everything in the output folder, hidden files included.
    QStringList written() const {
        return QDir(out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Nothing partial anywhere: no work folder in TMPDIR, no hidden copy beside the outputs.
    void expectNothingPartial() const {
        EXPECT_TRUE(box.leftovers().isEmpty()) << box.leftovers().join(u' ').toStdString();
        EXPECT_TRUE(QDir(box.tmp())
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty());
        for (const QString& name : written())
            EXPECT_FALSE(name.startsWith(u"."_s)) << name.toStdString();
    }
    test::Sandbox box;
};

// Waits until the process has printed `lines` lines on standard output (or ended), leaving them
// to be read.
void waitForLines(QProcess& p, int lines) {
    while (p.peek(p.bytesAvailable()).count('\n') < lines && p.state() == QProcess::Running)
        p.waitForReadyRead(60000);
}

// "12 convertis, 3 arrêtés", with skips and failures between when there are some.
const QRegularExpression kSummary(
    u"^(\\d+) convertis?(, \\d+ passés?)?(, \\d+ en échec)?, (\\d+) arrêtés?$"_s);

}  // namespace

TEST_F(Interruption, AFirstSignalFinishesWhatRunsAndStartsNothingMore) {
    QStringList photos;
    for (int i = 0; i < 12; ++i)
        photos << test::smallPhoto(box, u"in/p%1.jpg"_s.arg(i, 2, 10, QLatin1Char('0')));
    // SIGTERM, and SIGHUP (a closed terminal or ssh session), are a Ctrl-C.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        QProcess p;
        test::startCli(p,
                       QStringList{u"convert"_s, u"-j"_s, u"2"_s, u"-f"_s, u"avif"_s, u"--resize"_s,
                                   u"exact:1200x900"_s, u"-o"_s, out(), u"--json"_s} +
                           photos);
        // Interrupt once the first file is through; whenever the signal lands, the rules hold.
        waitForLines(p, 1);
        ::kill(static_cast<pid_t>(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(120000));
        const QStringList lines = test::linesOf(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
        qsizetype converted = 0, stopped = 0;
        for (const QString& line : lines) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            const QString status = o.value(u"status"_s).toString();
            converted += status == u"converted"_s;
            stopped += status == u"stopped"_s;
            if (status == u"stopped"_s) {
                EXPECT_TRUE(o.value(u"output_path"_s).isNull());
                EXPECT_FALSE(QFileInfo::exists(
                    out() + u"/"_s + QFileInfo(o.value(u"source_path"_s).toString()).baseName() +
                    u".avif"_s));
            }
        }
        EXPECT_EQ(lines.size(), photos.size());  // every file has its line, none cut
        EXPECT_GE(converted, 1);
        if (p.exitCode() == 0) continue;  // the signal came after the last file
        EXPECT_EQ(p.exitCode(), 128 + signal);
        const QStringList errLines = err.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(errLines.isEmpty());
        const auto m = kSummary.match(errLines.last());
        ASSERT_TRUE(m.hasMatch()) << err.toStdString();
        EXPECT_EQ(m.captured(1).toLongLong(), converted);
        EXPECT_EQ(m.captured(4).toLongLong(), stopped);
        EXPECT_EQ(written().size(), converted);
        expectNothingPartial();
    }
}

TEST_F(Interruption, ASecondCtrlCDuringAVideoLeavesNoPartialFile) {
    if (test::ffmpegProgram().isEmpty()) PLUMO_SKIP_MISSING("no ffmpeg to make the clip");
    const QString first = test::smallPhoto(box, u"in/first.jpg"_s);
    const QString movie = test::makeClip(box, u"in/movie.mov"_s, u"640x360"_s, 8.0);
    const QString last = test::smallPhoto(box, u"in/last.jpg"_s);
    QProcess p;
    test::startCli(p, {u"convert"_s, u"-j"_s, u"1"_s, u"-f"_s, u"png"_s, u"--video-quality"_s,
                       u"high"_s, u"-o"_s, out(), u"--json"_s, first, movie, last});
    // The photo is through: the video is under way (or, on a fast machine, done).
    waitForLines(p, 1);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
    const QStringList lines = test::linesOf(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(lines.size(), 3);  // a line for each file, none cut
    const bool movieDone = QFileInfo::exists(out() + u"/movie.mp4"_s);
    if (!movieDone) {
        // Stopped under way: the last photo never started, and the batch says so.
        EXPECT_FALSE(QFileInfo::exists(out() + u"/last.png"_s));
        EXPECT_EQ(p.exitCode(), 130) << err.toStdString();
    }
    if (p.exitCode() == 130) {
        const auto m = kSummary.match(err.split(u'\n', Qt::SkipEmptyParts).last());
        EXPECT_TRUE(m.hasMatch()) << err.toStdString();
    } else {
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();  // everything was through first
    }
    // The video is either whole (it finished before the signal) or not there at all.
    if (movieDone) {
        const QJsonObject probed = test::probe(out() + u"/movie.mp4"_s);
        EXPECT_NEAR(probed.value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble(),
                    8.0, 0.2);
    }
    expectNothingPartial();
}

TEST_F(Interruption, AReaderThatGoesAwayEndsNothingHalfWay) {
    QStringList photos;
    for (int i = 0; i < 6; ++i) photos << test::smallPhoto(box, u"in/p%1.jpg"_s.arg(i));
    // Standard output is a pipe whose reader (`true`) is gone at once.
    const QString script = u"exec \"$0\" \"$@\" | true"_s;
    test::run(u"sh"_s, QStringList{u"-c"_s, script, test::cliProgram(), u"convert"_s, u"-j"_s,
                                   u"1"_s, u"-f"_s, u"png"_s, u"-o"_s, out()} +
                           photos);
    EXPECT_EQ(written().size(), photos.size());
    expectNothingPartial();
}
