// Conversions in worker processes, with real files: a crash, a hang or a damaged file costs its
// item only; stop and progress reach the worker; nothing is ever left behind.
#include "base/FilePaths.h"
#include "base/Landlock.h"
#include "base/Progress.h"
#include "batch/Batch.h"
#include "batch/WorkerProtocol.h"
#include "batch/WorkerResult.h"
#include "batch/Workers.h"
#include "batch/WorkerEnvironment.h"
#include "batch/Zygote.h"
#include "image/ImageLibraries.h"
#include "media/PlatformMedia.h"

#include "support/ImageFixtures.h"
#include "support/MediaClips.h"
#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace plumo;
using Clock = std::chrono::steady_clock;

namespace {

// The workers this test process started: processes whose parent it is, running "… worker".
std::vector<pid_t> workerProcesses() {
    std::vector<pid_t> found;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = static_cast<pid_t>(entry.toInt(&number));
        if (!number) continue;
        QFile status(u"/proc/%1/status"_s.arg(entry));
        if (!status.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = status.readAll();
        const qsizetype at = text.indexOf("\nPPid:\t");
        if (at < 0 || text.mid(at + 7, text.indexOf('\n', at + 1) - at - 7) != self.toUtf8())
            continue;
        QFile cmdline(u"/proc/%1/cmdline"_s.arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) &&
            cmdline.readAll().endsWith(QByteArray("worker\0", 7)))
            found.push_back(pid);
    }
    return found;
}

// The worker that has this file open: the one converting it.
std::optional<pid_t> workerHolding(const QString& path) {
    const QString wanted = QFileInfo(path).canonicalFilePath();
    for (const pid_t pid : workerProcesses()) {
        const QDir fds(u"/proc/%1/fd"_s.arg(pid));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == wanted) return pid;
        }
    }
    return std::nullopt;
}

// Any process at all whose command line names this file (an orphaned ffmpeg, say), or only
// those whose program name contains `program`.
bool anyProcessNames(const QString& path, const QByteArray& program = {}) {
    const QByteArray wanted = QFile::encodeName(path);
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toInt(&number);
        if (!number || entry.toInt() == ::getpid()) continue;
        QFile cmdline(u"/proc/%1/cmdline"_s.arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = cmdline.readAll();
        if (line.contains(wanted) && line.left(line.indexOf('\0')).contains(program)) return true;
    }
    return false;
}

// Flips `count` bits of a file at places drawn from a fixed seed.
void flipBits(const QString& path, unsigned seed, int count) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    std::mt19937 draw(seed);
    for (int k = 0; k < count; ++k) {
        const auto i = static_cast<qsizetype>(draw() % static_cast<unsigned>(bytes.size()));
        bytes[i] = static_cast<char>(bytes[i] ^ static_cast<char>(1u << (draw() % 8)));
    }
    f.seek(0);
    f.write(bytes);
}

// What a batch told, item by item.
struct Record {
    std::map<qsizetype, HistoryEntry> entries;
    std::set<qsizetype> stopped;
    std::map<qsizetype, std::vector<std::pair<double, Clock::time_point>>> progress;
    int calls = 0;  // onEach and onStopped together
};

class WorkersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Workers::program()) PLUMO_SKIP_MISSING("PLUMO_WORKER (plumo-cli) not set");
        if (test::ffmpegProgram().isEmpty()) PLUMO_SKIP_MISSING("ffmpeg is needed to make clips");
        out_ = box_.path(u"out"_s);
        QDir().mkpath(out_);
    }

    QString photo(const QString& name, int width = 640, int height = 480) {
        return test::save(test::gradient(width, height), box_.path(name));
    }

    // Runs a batch with the default converter (so in workers), recording everything.
    Record run(const QStringList& sources, const ConversionSettings& settings,
               Batch::Environment environment = {},
               const std::function<void(qsizetype, double)>& onProgress = {}) {
        Record record;
        plan_ = Batch::plan(sources, settings, out_, ConflictChoice::keepBoth);
        environment.onProgress = [&](qsizetype index, double fraction) {
            record.progress[index].emplace_back(fraction, Clock::now());
            if (onProgress) onProgress(index, fraction);
        };
        environment.onStopped = [&](qsizetype index) {
            ++record.calls;
            record.stopped.insert(index);
        };
        Batch::run(
            plan_, settings, Tools::Paths::found(),
            [&](qsizetype index, const HistoryEntry& entry) {
                ++record.calls;
                record.entries.emplace(index, entry);
            },
            environment);
        return record;
    }

    // Nothing in the output folder but these names.
    QStringList outputs() const { return QDir(out_).entryList(QDir::Files | QDir::Hidden); }

    test::Sandbox box_;
    QString out_;
    std::vector<PlannedItem> plan_;
};

ConversionSettings jpegSettings() {
    ConversionSettings settings;
    settings.image.outputFormat = OutputFormat::jpeg;
    return settings;
}

}  // namespace

TEST(WorkerProtocol, JobsAndAnswersKeepEveryField) {
    WorkerProtocol::Job job;
    job.item = {u"/photos/été 1.jpg"_s, u"/out/été 1.avif"_s, true};
    job.settings.image.outputFormat = OutputFormat::avif;
    job.settings.image.quality = 42;
    job.settings.image.resize = ResizeOptions{};
    job.settings.image.resize->width = 1920;
    job.settings.video.format = VideoFormat::webm;
    job.settings.video.codec = VideoCodec::vp9;
    job.settings.video.trimStart = 1.25;
    job.settings.video.trimEnd = 7.0 / 3.0;
    job.settings.video.maxHeight = 720;
    job.settings.audio.format = AudioFormat::flac;
    job.tools = {u"/usr/bin/cwebp"_s, std::nullopt};
    job.readable = QStringList{u"/photos/été 1.jpg"_s};
    job.threads = 3;
    const QByteArray line = WorkerProtocol::encode(job);
    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    const WorkerProtocol::Job back = WorkerProtocol::decodeJob(line.chopped(1));
    EXPECT_EQ(back.item, job.item);
    EXPECT_EQ(back.settings, job.settings);
    EXPECT_EQ(back.tools, job.tools);
    EXPECT_EQ(back.readable, job.readable);
    EXPECT_EQ(back.threads, 3);

    const std::vector<ConvertError> errors{
        ConvertError::exists(u"/out/a.jpg"_s),
        ConvertError::media(u"le fichier est endommagé"_s),
        ConvertError::unreadable(),
        ConvertError::noWebP(),
        ConvertError::encode(),
        ConvertError::noFFmpeg(),
        ConvertError::unreadableMedia(),
        ConvertError::notMedia(),
        ConvertError::system(u"Il n’y a plus assez de place sur le disque."_s)};
    for (const ConvertError& error : errors) {
        WorkerProtocol::Answer answer;
        answer.error = error;
        answer.resident = 123456789;
        answer.threads = 2;
        answer.vectors = true;
        const auto message = WorkerProtocol::decodeMessage(WorkerProtocol::encode(answer));
        const auto& got = std::get<WorkerProtocol::Answer>(message);
        ASSERT_TRUE(got.error);
        EXPECT_EQ(*got.error, error);
        EXPECT_EQ(got.resident, 123456789);
        EXPECT_EQ(got.threads, 2);
        EXPECT_TRUE(got.vectors);
    }
    const auto progress =
        WorkerProtocol::decodeMessage(WorkerProtocol::encode(WorkerProtocol::Progress{0.25}));
    EXPECT_EQ(std::get<WorkerProtocol::Progress>(progress).fraction, 0.25);
    EXPECT_THROW(WorkerProtocol::decodeMessage("{\"finished\":null,\"error\":null}"), Json::Error);
    EXPECT_THROW(WorkerProtocol::decodeMessage("Segmentation fault"), Json::Error);
}

TEST_F(WorkersTest, ABatchConvertsInWorkersAndLeavesNothing) {
    QStringList sources;
    for (int i = 0; i < 6; ++i) sources << photo(u"p%1.png"_s.arg(i));
    const Record record = run(sources, jpegSettings());
    ASSERT_EQ(record.entries.size(), 6u);
    for (const auto& [index, entry] : record.entries) {
        EXPECT_EQ(entry.error, std::nullopt);
        ASSERT_TRUE(entry.output);
        EXPECT_GT(QFileInfo(*entry.output).size(), 0);
        // Images tell their end only.
        ASSERT_EQ(record.progress.at(index).size(), 1u);
        EXPECT_EQ(record.progress.at(index).back().first, 1.0);
    }
    EXPECT_EQ(outputs().size(), 6);
    EXPECT_TRUE(box_.leftovers().isEmpty()) << box_.leftovers().join(u' ').toStdString();
    // The workers left with the batch.
    EXPECT_TRUE(workerProcesses().empty());
}

// A worker ended from outside (the out-of-memory killer, a user) is not the file's fault: one
// more try on a fresh worker. A crash is: the file fails, and is not tried again.
TEST_F(WorkersTest, AWorkerEndedFromOutsideIsTriedAgainACrashIsNot) {
    struct Case {
        int signal;
        std::optional<QString> error;
    };
    const std::vector<Case> cases{{SIGKILL, std::nullopt},          {SIGTERM, std::nullopt},
                                  {SIGSEGV, Workers::crashedText()}, {SIGBUS, Workers::crashedText()},
                                  {SIGABRT, Workers::crashedText()}, {SIGILL, Workers::crashedText()}};
    const QString clip = test::makeClip(box_, u"clip.mov"_s, u"640x480"_s, 6.0);
    const QStringList sources{photo(u"before.png"_s), clip, photo(u"after.png"_s)};
    for (const Case& c : cases) {
        SCOPED_TRACE(::strsignal(c.signal));
        QDir(out_).removeRecursively();
        QDir().mkpath(out_);
        std::optional<pid_t> killed;
        const Record record =
            run(sources, jpegSettings(), {}, [&](qsizetype index, double fraction) {
                if (index != 1 || killed || fraction >= 1) return;
                killed = workerHolding(clip);
                if (killed) ::kill(*killed, c.signal);
            });
        ASSERT_TRUE(killed) << "the clip's worker was never seen";
        ASSERT_EQ(record.entries.size(), 3u);
        EXPECT_EQ(record.entries.at(0).error, std::nullopt);
        EXPECT_EQ(record.entries.at(1).error, c.error);
        EXPECT_EQ(record.entries.at(2).error, std::nullopt);
        EXPECT_EQ(QFileInfo::exists(*plan_[1].output), !c.error);
        EXPECT_EQ(outputs().size(), c.error ? 2 : 3) << outputs().join(u' ').toStdString();
        EXPECT_TRUE(box_.leftovers().isEmpty()) << box_.leftovers().join(u' ').toStdString();
    }
}

TEST_F(WorkersTest, DamagedClipsNeverTakeTheBatchDown) {
    // A lavfi clip made the same way every time; seed 109 crashed libavformat's stream analysis
    // in process before the mend (with FFmpeg 5.1 and x264 of Debian 12).
    const QString clean = test::makeMedia(
        box_, u"clean.mov"_s, {u"-f"_s,       u"lavfi"_s,
                               u"-i"_s,       u"testsrc2=size=320x240:rate=25:duration=2"_s,
                               u"-f"_s,       u"lavfi"_s,
                               u"-i"_s,       u"sine=duration=2"_s,
                               u"-c:v"_s,     u"libx264"_s,
                               u"-pix_fmt"_s, u"yuv420p"_s,
                               u"-c:a"_s,     u"aac"_s,
                               u"-fflags"_s,  u"+bitexact"_s,
                               u"-flags:v"_s, u"+bitexact"_s,
                               u"-flags:a"_s, u"+bitexact"_s});
    ASSERT_FALSE(clean.isEmpty());
    QStringList sources{photo(u"before.png"_s)};
    for (unsigned seed : {109u, 101u, 102u, 103u, 104u, 105u, 106u, 107u}) {
        const QString damaged = box_.path(u"damaged-%1.mov"_s.arg(seed));
        QFile::copy(clean, damaged);
        flipBits(damaged, seed, 40);
        sources << damaged;
    }
    sources << photo(u"after.png"_s);
    const Record record = run(sources, jpegSettings());
    // Every item got its answer, converted or failed, and the photos converted.
    EXPECT_EQ(record.calls, sources.size());
    ASSERT_EQ(record.entries.size(), size_t(sources.size()));
    EXPECT_EQ(record.entries.at(0).error, std::nullopt);
    EXPECT_EQ(record.entries.at(sources.size() - 1).error, std::nullopt);
    for (const auto& [index, entry] : record.entries)
        if (entry.error) {
            EXPECT_FALSE(QFileInfo::exists(*plan_[size_t(index)].output));
        }
    EXPECT_TRUE(box_.leftovers().isEmpty()) << box_.leftovers().join(u' ').toStdString();
}

TEST_F(WorkersTest, AWorkerKilledMidVideoTwiceLeavesNothingBehind) {
    // WebM in VP9 goes through the ffmpeg program: the worker has a child to take along. A
    // worker killed from outside gets one more try: both are killed here.
    const Tools::Paths tools = Tools::Paths::found();
    if (!tools.ffmpeg) PLUMO_SKIP_MISSING("needs the ffmpeg program");
    const QString clip = test::makeClip(box_, u"long.mov"_s, u"640x480"_s, 10.0);
    ConversionSettings settings;
    settings.video.format = VideoFormat::webm;
    settings.video.codec = VideoCodec::vp9;
    std::set<pid_t> killed;
    const Record record = run({clip}, settings, {}, [&](qsizetype, double fraction) {
        if (killed.size() >= 2 || fraction >= 1) return;
        // The worker of this batch, while its ffmpeg reads the clip.
        const std::vector<pid_t> workers = workerProcesses();
        if (workers.size() != 1 || killed.count(workers[0]) || !anyProcessNames(clip)) return;
        killed.insert(workers[0]);
        ::kill(workers[0], SIGKILL);
    });
    ASSERT_EQ(killed.size(), 2u) << "no progress came from the workers and their ffmpeg";
    ASSERT_EQ(record.entries.size(), 1u);
    EXPECT_EQ(record.entries.at(0).error, Workers::endedFromOutsideText());
    EXPECT_TRUE(outputs().isEmpty()) << outputs().join(u' ').toStdString();
    EXPECT_TRUE(box_.leftovers().isEmpty()) << box_.leftovers().join(u' ').toStdString();
    EXPECT_FALSE(anyProcessNames(clip)) << "an ffmpeg outlived its worker";
}

TEST_F(WorkersTest, AHungWorkerIsEndedAndItsItemFails) {
    const QString clip = test::makeClip(box_, u"clip.mov"_s, u"640x480"_s, 8.0);
    const QString after = photo(u"after.png"_s);
    Workers::Settings limits;
    limits.silentSeconds = 1;
    Batch::Environment environment;
    environment.workers = &limits;
    environment.processorCount = [] { return 1; };  // one at a time
    std::optional<pid_t> stopped;
    const Record record =
        run({clip, after}, jpegSettings(), environment, [&](qsizetype index, double fraction) {
            if (index != 0 || stopped || fraction >= 1) return;
            // A worker that no longer runs at all looks hung.
            stopped = workerHolding(clip);
            if (stopped) ::kill(*stopped, SIGSTOP);
        });
    ASSERT_TRUE(stopped);
    ASSERT_EQ(record.entries.size(), 2u);
    EXPECT_EQ(record.entries.at(0).error, Workers::hungText());
    EXPECT_EQ(record.entries.at(1).error, std::nullopt);
    EXPECT_TRUE(box_.leftovers().isEmpty());
}

TEST_F(WorkersTest, StoppedItemsLeaveNothingAndEachItemIsToldOnce) {
    const Tools::Paths tools = Tools::Paths::found();
    QStringList sources;
    for (int i = 0; i < 2; ++i)
        sources << test::makeClip(box_, u"c%1.mov"_s.arg(i), u"640x480"_s, 12.0);
    for (int i = 0; i < 3; ++i) sources << photo(u"p%1.png"_s.arg(i));
    ConversionSettings settings = jpegSettings();
    if (tools.ffmpeg) {
        // Through the ffmpeg program, so that the workers' children are stopped too (the other
        // stop test goes through the libraries).
        settings.video.format = VideoFormat::webm;
        settings.video.codec = VideoCodec::vp9;
    }
    Batch::StopFlag stop;
    Batch::Environment environment;
    environment.stop = &stop;
    std::set<qsizetype> started;
    environment.onStart = [&](qsizetype index) { started.insert(index); };
    const Record record = run(sources, settings, environment, [&](qsizetype, double fraction) {
        // Both clips are under way (width 2) once one reports; stop from this thread.
        if (fraction > 0 && fraction < 1 && !stop.requested()) stop.request();
    });
    EXPECT_TRUE(stop.requested());
    EXPECT_EQ(record.calls, sources.size());
    for (qsizetype i = 0; i < sources.size(); ++i)
        EXPECT_EQ(record.entries.count(i) + record.stopped.count(i), 1u) << i;
    // The clips under way were stopped, not failed; nothing started after the stop.
    EXPECT_TRUE(record.stopped.count(0));
    EXPECT_TRUE(record.stopped.count(1));
    for (qsizetype i = 2; i < sources.size(); ++i) EXPECT_TRUE(record.stopped.count(i));
    EXPECT_EQ(started, (std::set<qsizetype>{0, 1}));
    EXPECT_TRUE(outputs().isEmpty()) << outputs().join(u' ').toStdString();
    EXPECT_TRUE(box_.leftovers().isEmpty()) << box_.leftovers().join(u' ').toStdString();
    for (const QString& source : sources) EXPECT_FALSE(anyProcessNames(source));
    EXPECT_TRUE(workerProcesses().empty());
}

TEST_F(WorkersTest, AStopFromAnotherThreadEndsTheBatchSoon) {
    const QString clip = test::makeClip(box_, u"long.mov"_s, u"1280x720"_s, 30.0);
    Batch::StopFlag stop;
    Batch::Environment environment;
    environment.stop = &stop;
    // Another thread stops the batch once the clip is under way (its first report), not after
    // some time: how long a conversion takes is the machine's business. That the batch ended
    // before the clip's end is seen by the clip being stopped, with nothing written.
    std::promise<void> underWay;
    bool told = false;
    std::thread stopper([&stop, started = underWay.get_future()] {
        started.wait();
        stop.request();
    });
    const Record record = run({clip}, jpegSettings(), environment, [&](qsizetype, double) {
        if (told) return;
        told = true;
        underWay.set_value();
    });
    if (!told) underWay.set_value();  // no report at all: the assertions below say so
    stopper.join();
    EXPECT_TRUE(told) << "the clip reported no progress";
    EXPECT_EQ(record.stopped, (std::set<qsizetype>{0}));
    EXPECT_TRUE(record.entries.empty());
    EXPECT_TRUE(outputs().isEmpty());
    EXPECT_TRUE(box_.leftovers().isEmpty());
    EXPECT_TRUE(workerProcesses().empty());
}

TEST_F(WorkersTest, ProgressOnlyGrowsAtMostTenTimesASecondAndEndsAtOne) {
    const Tools::Paths tools = Tools::Paths::found();
    QStringList sources{test::makeClip(box_, u"clip.mov"_s, u"640x480"_s, 6.0),
                        test::makeSound(box_, u"tone.wav"_s, 48000, 2, u"pcm_s16le"_s, 60.0),
                        photo(u"p.png"_s)};
    ConversionSettings settings = jpegSettings();
    settings.audio.format = AudioFormat::flac;
    Record record = run(sources, settings);
    // The same clip again through the ffmpeg program (WebM).
    if (tools.ffmpeg) {
        settings.video.format = VideoFormat::webm;
        settings.video.codec = VideoCodec::vp9;
        const Record viaProgram = run({sources[0]}, settings);
        record.progress[3] = viaProgram.progress.at(0);
        record.entries.emplace(3, viaProgram.entries.at(0));
    }
    for (const auto& [index, entry] : record.entries) {
        ASSERT_EQ(entry.error, std::nullopt) << index;
        const auto& told = record.progress.at(index);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().first, 1.0) << index;
        for (size_t k = 1; k < told.size(); ++k) {
            EXPECT_GT(told[k].first, told[k - 1].first) << index;
            if (k + 1 < told.size()) {  // the last 1 comes when it comes
                EXPECT_GE(told[k].second - told[k - 1].second, std::chrono::milliseconds(95));
            }
        }
        for (size_t k = 0; k + 1 < told.size(); ++k) EXPECT_LT(told[k].first, 1.0);
    }
    // Videos and sounds report as they go.
    EXPECT_GE(record.progress.at(0).size(), 3u);
    EXPECT_GE(record.progress.at(1).size(), 2u);
    if (tools.ffmpeg) {
        EXPECT_GE(record.progress.at(3).size(), 3u);
    }
    EXPECT_TRUE(box_.leftovers().isEmpty());
}

TEST_F(WorkersTest, ThePoolReplacesAWorkerAfterItsLimits) {
    QStringList sources;
    for (int i = 0; i < 5; ++i) sources << photo(u"p%1.png"_s.arg(i));
    const ConversionSettings settings = jpegSettings();
    const auto item = [&](int i) {
        return PlannedItem{sources[i], out_ + u"/p%1.jpg"_s.arg(i), true};
    };
    {
        Workers::Settings limits;
        limits.filesPerWorker = 2;
        Workers::Pool pool(*Workers::program(), limits, sources);
        for (int i = 0; i < 5; ++i) {
            const Workers::Result r = pool.convert(item(i), settings, {}, nullptr);
            EXPECT_TRUE(r.outcome.ok()) << r.outcome.error().description().toStdString();
        }
        EXPECT_EQ(pool.started(), 3);
        EXPECT_EQ(pool.processes().size(), 1u);
    }
    {
        Workers::Settings limits;
        limits.residentLimit = 1;  // every worker is "large" after its first file
        Workers::Pool pool(*Workers::program(), limits, sources);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(pool.convert(item(i), settings, {}, nullptr).outcome.ok());
        EXPECT_EQ(pool.started(), 3);
    }
    {
        // One that died while it waited is replaced without a word.
        Workers::Pool pool(*Workers::program(), Workers::Settings(), sources);
        EXPECT_TRUE(pool.convert(item(0), settings, {}, nullptr).outcome.ok());
        ASSERT_EQ(pool.processes().size(), 1u);
        ::kill(pool.processes()[0], SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(pool.convert(item(1), settings, {}, nullptr).outcome.ok());
        EXPECT_EQ(pool.started(), 2);
    }
    {
        // One whose folder a cleaner of TMPDIR took while it waited is replaced too.
        Workers::Pool pool(*Workers::program(), Workers::Settings(), sources);
        EXPECT_TRUE(pool.convert(item(0), settings, {}, nullptr).outcome.ok());
        ASSERT_EQ(box_.leftovers().size(), 1);
        QDir(box_.tmp() + u"/"_s + box_.leftovers()[0]).removeRecursively();
        EXPECT_TRUE(pool.convert(item(1), settings, {}, nullptr).outcome.ok());
        EXPECT_EQ(pool.started(), 2);
    }
    EXPECT_TRUE(workerProcesses().empty());
    EXPECT_TRUE(box_.leftovers().isEmpty());
}

TEST_F(WorkersTest, AWorkerReadsOnlyTheBatchSources) {
    if (Landlock::abi() == 0) PLUMO_SKIP_MISSING("this kernel has no Landlock");
    const QString allowed = photo(u"allowed.png"_s);
    const QString other = photo(u"other.png"_s);
    Workers::Pool pool(*Workers::program(), Workers::Settings(), {allowed});
    const ConversionSettings settings = jpegSettings();
    EXPECT_TRUE(
        pool.convert({allowed, out_ + u"/a.jpg"_s, false}, settings, {}, nullptr).outcome.ok());
    EXPECT_EQ(pool.sandbox(), Landlock::abi());
    const Workers::Result refused =
        pool.convert({other, out_ + u"/b.jpg"_s, false}, settings, {}, nullptr);
    EXPECT_FALSE(refused.outcome.ok());
    EXPECT_FALSE(QFileInfo::exists(out_ + u"/b.jpg"_s));
}

TEST_F(WorkersTest, ConvertItemOutsideABatchUsesAWorkerOfItsOwn) {
    const QString source = photo(u"alone.png"_s);
    const PlannedItem item{source, out_ + u"/alone.jpg"_s, false};
    EXPECT_TRUE(Batch::convertItem(item, jpegSettings(), {}).ok());
    EXPECT_GT(QFileInfo(*item.output).size(), 0);
    // The rules of the converter hold across the process boundary.
    EXPECT_EQ(Batch::convertItem(item, jpegSettings(), {}).error(),
              ConvertError::exists(*item.output));
    EXPECT_TRUE(workerProcesses().empty());
    EXPECT_TRUE(box_.leftovers().isEmpty());
}

TEST(InProcessProgress, TranscodeSoundAndGifReportAsTheyGo) {
    if (test::ffmpegProgram().isEmpty()) PLUMO_SKIP_MISSING("ffmpeg is needed to make clips");
    test::Sandbox box;
    const QString clip = test::makeClip(box, u"clip.mov"_s, u"320x240"_s, 3.0);
    const QString tone = test::makeSound(box, u"tone.wav"_s, 44100, 2, u"pcm_s16le"_s, 20.0);
    const auto follow = [](const std::function<Outcome()>& convert) {
        std::vector<double> told;
        const Progress::Listener listener([&](double f) { told.push_back(f); });
        EXPECT_TRUE(convert().ok());
        return told;
    };
    VideoOptions video;
    const auto a =
        follow([&] { return MediaConverter::transcode(clip, video, box.path(u"a.mp4"_s)); });
    video.format = VideoFormat::gif;
    const auto b = follow([&] { return MediaConverter::gif(clip, video, box.path(u"b.gif"_s)); });
    AudioOptions audio;
    audio.format = AudioFormat::flac;
    const auto c =
        follow([&] { return MediaConverter::transcodeAudio(tone, audio, box.path(u"c.flac"_s)); });
    for (const auto& told : {a, b, c}) {
        ASSERT_GE(told.size(), 10u);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_GT(told.back(), 0.8);
        EXPECT_LE(told.back(), 1.0);
    }
}

TEST(InProcessProgress, ASecondStreamAnalysisIsNeverAsked) {
    if (test::ffmpegProgram().isEmpty()) PLUMO_SKIP_MISSING("ffmpeg is needed to make clips");
    test::Sandbox box;
    // An MPEG program stream with a sound only: its header tells nothing, so opening analyses it,
    // and no video is found. libavformat 5.1 crashed on the second analysis `readable` asked for.
    const QString sound =
        test::makeMedia(box, u"sound.mpg"_s,
                        {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=1"_s, u"-c:a"_s, u"mp2"_s});
    EXPECT_FALSE(MediaConverter::readable(sound, true));
    EXPECT_TRUE(MediaConverter::readable(sound, false));
}

// The PR_SET_PDEATHSIG trap: a worker started from a short-lived thread must still end with the
// program, and take its ffmpeg along; with the zygote and without.
TEST_F(WorkersTest, AProgramKilledTakesItsWorkersAndTheirChildrenAlong) {
    const QString cli = qEnvironmentVariable("PLUMO_CLI");
    if (cli.isEmpty() || !Tools::Paths::found().ffmpeg)
        PLUMO_SKIP_MISSING("needs plumo-cli and ffmpeg");
    const QString clip = test::makeClip(box_, u"long.mov"_s, u"640x480"_s, 20.0);
    for (const char* zygote : {"on", "off"}) {
        SCOPED_TRACE(zygote);
        qputenv("PLUMO_ZYGOTE", zygote);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const QByteArray program = QFile::encodeName(cli);
            const QByteArray output = QFile::encodeName(out_);
            const QByteArray source = QFile::encodeName(clip);
            ::execl(program.constData(), program.constData(), "convert", "--video-format", "webm",
                    "--codec", "vp9", "--output", output.constData(), source.constData(), nullptr);
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        // Until its ffmpeg runs.
        const auto begin = Clock::now();
        while (!anyProcessNames(clip, "ffmpeg") && Clock::now() - begin < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(anyProcessNames(clip, "ffmpeg"));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const auto killed = Clock::now();
        while (anyProcessNames(clip) && Clock::now() - killed < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(anyProcessNames(clip)) << "a worker or its ffmpeg outlived the program";
        EXPECT_TRUE(outputs().isEmpty());
    }
    qunsetenv("PLUMO_ZYGOTE");
}

TEST(ImageLibraries, VectorCodeIsOffOnlyWhereOldLibvipsRunsSeveralPipelines) {
    // liborc (libvips before 8.15) crashed now and then when several pipelines of one process
    // freed their programs at once; Highway (8.15 on) and one pipeline per process never did.
    const struct {
        int major, minor;
        bool onePipeline, safe;
    } cases[] = {
        {8, 14, false, false}, {8, 14, true, true},  {8, 13, true, true}, {8, 15, false, true},
        {8, 16, false, true},  {9, 0, false, true},  {7, 40, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageLibraries::vectorsSafe(c.major, c.minor, c.onePipeline), c.safe)
            << c.major << "." << c.minor << " " << c.onePipeline;
    // This process runs several pipelines at once; the rule asks the library's own version.
    ImageLibraries::ensureStarted();
    EXPECT_EQ(ImageLibraries::vectorsOn(),
              ImageLibraries::vectorsSafe(vips_version(0), vips_version(1), false));
}

TEST(ImageLibraries, OnePipelineAtATimeTurnsTheVectorCodeOnUnlessRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qunsetenv("VIPS_NOVECTOR");
            ImageLibraries::runOnePipelineAtATime();
            std::_Exit(ImageLibraries::vectorsOn() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            qputenv("VIPS_NOVECTOR", "1");
            ImageLibraries::runOnePipelineAtATime();
            std::_Exit(ImageLibraries::vectorsOn() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Workers, ThreadsPerWorkerFillTheProcessorsOnce) {
    const struct {
        int workers, processors, threads;
    } cases[] = {
        {8, 8, 1}, {4, 8, 2}, {4, 15, 4}, {8, 15, 2}, {1, 16, 16}, {16, 8, 1}, {3, 8, 3},
        {0, 8, 1}, {4, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Workers::threadsPerWorker(c.workers, c.processors), c.threads)
            << c.workers << " workers on " << c.processors;
}

TEST_F(WorkersTest, LibvipsModulesAreLoadedOnlyForTheFilesThatNeedThem) {
    const QString folder = u"/usr/lib/x86_64-linux-gnu/vips-modules-%1.%2"_s.arg(vips_version(0))
                               .arg(vips_version(1));
    if (!QFileInfo::exists(folder + u"/vips-heif.so"_s))
        GTEST_SKIP() << "this libvips has no heif module in " << folder.toStdString();
    const QString jpeg = box_.path(u"photo.jpg"_s);
    test::gradient(320, 240).jpegsave(QFile::encodeName(jpeg).constData());
    const QString avif = out_ + u"/photo.avif"_s;
    // The modules a worker has loaded so far.
    const auto modules = [](const Workers::Pool& pool) {
        std::set<QString> found;
        EXPECT_EQ(pool.processes().size(), 1u);
        if (pool.processes().empty()) return found;
        const QByteArray maps = test::contents(u"/proc/%1/maps"_s.arg(pool.processes()[0]));
        for (const char* name : {"vips-heif.so", "vips-jxl.so", "vips-magick.so", "vips-poppler.so"})
            if (maps.contains(name)) found.insert(QString::fromLatin1(name));
        return found;
    };
    ConversionSettings settings = jpegSettings();
    {
        Workers::Pool pool(*Workers::program(), Workers::Settings(), {jpeg});
        ASSERT_TRUE(
            pool.convert({jpeg, out_ + u"/photo.jpg"_s, false}, settings, {}, nullptr).outcome.ok());
        EXPECT_EQ(modules(pool), std::set<QString>{});
        // A saver in a module: that module alone.
        settings.image.outputFormat = OutputFormat::avif;
        ASSERT_TRUE(pool.convert({jpeg, avif, false}, settings, {}, nullptr).outcome.ok());
        EXPECT_EQ(modules(pool), std::set<QString>{u"vips-heif.so"_s});
    }
    {
        // A source only a module reads, in a worker that has none yet.
        Workers::Pool pool(*Workers::program(), Workers::Settings(), {avif});
        settings.image.outputFormat = OutputFormat::png;
        const Workers::Result back =
            pool.convert({avif, out_ + u"/back.png"_s, false}, settings, {}, nullptr);
        ASSERT_TRUE(back.outcome.ok()) << back.outcome.error().description().toStdString();
        EXPECT_EQ(test::load(out_ + u"/back.png"_s).width(), 320);
        EXPECT_TRUE(modules(pool).count(u"vips-heif.so"_s));
    }
}

TEST_F(WorkersTest, AWorkerRunsLibvipsWithItsThreadsAndItsVectorCode) {
    const QString source = photo(u"threads.png"_s);
    for (const int threads : {1, 3}) {
        Workers::Settings settings;
        settings.threads = threads;
        Workers::Pool pool(*Workers::program(), settings, {source});
        const PlannedItem item{source, out_ + u"/threads-%1.jpg"_s.arg(threads), false};
        ASSERT_TRUE(pool.convert(item, jpegSettings(), {}, nullptr).outcome.ok());
        EXPECT_EQ(pool.libvips().threads, threads);
        // One conversion at a time in a worker: the vector code is safe on every libvips.
        EXPECT_EQ(pool.libvips().vectors, !qEnvironmentVariableIsSet("VIPS_NOVECTOR"));
    }
}

// The niceness of one thread of a process, from its stat line.
int niceOf(const QString& pid, const QString& thread) {
    const QByteArray stat = test::contents(u"/proc/%1/task/%2/stat"_s.arg(pid, thread));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 16 ? fields[16].toInt() : 100;  // field 19, counted from the state
}

TEST_F(WorkersTest, AWorkerAndEveryThreadOfItRunAsNiceAsAsked) {
    const QString source = photo(u"nice.png"_s);
    errno = 0;
    const int ours = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    for (const bool zygote : {false, true}) {
        if (zygote) {
            ASSERT_TRUE(Zygote::start());
        }
        for (const int niceness : {0, 5}) {
            SCOPED_TRACE(testing::Message() << (zygote ? "zygote " : "spawned ") << niceness);
            Workers::Settings settings;
            settings.niceness = niceness;
            settings.threads = 3;
            Workers::Pool pool(*Workers::program(), settings, {source});
            const PlannedItem item{source, out_ + u"/nice-%1-%2.jpg"_s.arg(zygote).arg(niceness),
                                   false};
            ASSERT_TRUE(pool.convert(item, jpegSettings(), {}, nullptr).outcome.ok());
            ASSERT_EQ(pool.processes().size(), 1u);
            const QString pid = QString::number(pool.processes()[0]);
            const QStringList threads =
                QDir(u"/proc/%1/task"_s.arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            // Its own thread and those the job started.
            EXPECT_GT(threads.size(), 1);
            for (const QString& thread : threads)
                EXPECT_EQ(niceOf(pid, thread), std::min(19, ours + niceness)) << thread.toStdString();
        }
        if (zygote) Zygote::stop();
    }
}

// Photos never load FFmpeg's libraries, in the program or its workers; a sound does.
TEST_F(WorkersTest, FFmpegIsLoadedForVideosAndSoundsOnly) {
    const QString cli = qEnvironmentVariable("PLUMO_CLI");
    if (cli.isEmpty()) PLUMO_SKIP_MISSING("needs plumo-cli");
    const auto loaded = [&](const QString& source, const QString& name) {
        const QString logs = box_.path(u"ld-"_s + name);
        QDir().mkpath(logs);
        // Workers started as programs, so that each writes a log of its own (a zygote closes
        // the loader's log before it forks them).
        qputenv("PLUMO_ZYGOTE", "off");
        qputenv("LD_DEBUG", "files");
        qputenv("LD_DEBUG_OUTPUT", QFile::encodeName(logs + u"/log"_s));
        const int rc = test::run(cli, {u"convert"_s, u"--format"_s, u"jpeg"_s, u"--audio-format"_s,
                                       u"flac"_s, u"--output"_s, out_, source});
        qunsetenv("LD_DEBUG");
        qunsetenv("LD_DEBUG_OUTPUT");
        qunsetenv("PLUMO_ZYGOTE");
        EXPECT_EQ(rc, 0);
        QStringList libraries;
        const QDir folder(logs);
        EXPECT_GE(folder.entryList(QDir::Files).size(), 2);  // the program and a worker at least
        for (const QString& log : folder.entryList(QDir::Files))
            for (const QByteArray& line : test::contents(folder.filePath(log)).split('\n'))
                if (line.contains("calling init: ")) libraries << QString::fromUtf8(line);
        return libraries.filter(u"libavformat"_s).size() +
               libraries.filter(u"libplumo-media"_s).size();
    };
    // Not even named by the program itself.
    QByteArray dynamic;
    test::run(u"readelf"_s, {u"-d"_s, cli}, &dynamic);
    EXPECT_TRUE(dynamic.contains("libQt6Core")) << dynamic.toStdString();
    EXPECT_FALSE(dynamic.contains("libav")) << dynamic.toStdString();
    EXPECT_EQ(loaded(photo(u"p.png"_s), u"photo"_s), 0);
    EXPECT_GT(loaded(test::makeSound(box_, u"tone.wav"_s), u"sound"_s), 0);
}

// The command line wraps convertItem in a converter of its own: within the batch, it still
// converts in workers, also for a file the batch did not plan (its workers may not read that).
TEST_F(WorkersTest, AnInjectedConverterCallingConvertItemStillUsesWorkers) {
    const QString planned = photo(u"planned.png"_s);
    const QString other = photo(u"other.png"_s);
    Batch::Environment environment;
    environment.convert = [&](const PlannedItem& item, const ConversionSettings& s,
                              const Tools::Paths& t) {
        const PlannedItem swapped{other, out_ + u"/other.jpg"_s, false};
        const Outcome first = Batch::convertItem(item, s, t);
        const Outcome second = Batch::convertItem(swapped, s, t);
        return first.ok() ? second : first;
    };
    const Record record = run({planned}, jpegSettings(), environment);
    ASSERT_EQ(record.entries.size(), 1u);
    EXPECT_EQ(record.entries.at(0).error, std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(out_ + u"/planned.jpg"_s));
    EXPECT_TRUE(QFileInfo::exists(out_ + u"/other.jpg"_s));
    EXPECT_TRUE(workerProcesses().empty());
    EXPECT_TRUE(box_.leftovers().isEmpty());
}

namespace {

QByteArray sha256(const QString& path) {
    return QCryptographicHash::hash(test::contents(path), QCryptographicHash::Sha256);
}

// The fake worker's program (tests/support/FakeWorker.cpp) as the pool's program.
std::optional<Workers::Settings> fakeWorker() {
    const QString program = qEnvironmentVariable("PLUMO_FAKE_WORKER");
    if (program.isEmpty()) return std::nullopt;
    Workers::Settings settings;
    settings.program = program;
    return settings;
}

}  // namespace

// A worker taken over by a damaged file answers whatever it likes: only a plain file of its own
// folder reaches the destination; every other answer fails its file alone, and the file it
// aimed at stays as it was, where it was.
TEST_F(WorkersTest, AWorkersResultIsTakenOnlyAsAPlainFileOfItsOwnFolder) {
    std::optional<Workers::Settings> limits = fakeWorker();
    if (!limits) PLUMO_SKIP_MISSING("PLUMO_FAKE_WORKER not set");
    QDir().mkpath(box_.path(u"elsewhere"_s));
    const QString secret = box_.write(u"elsewhere/secret.txt"_s, "the user's own words\n");
    const QByteArray before = sha256(secret);
    const QStringList ways{u"good"_s,     u"dotdot"_s,   u"absolute"_s, u"symlink"_s,
                           u"linked-folder"_s, u"fifo"_s, u"hardlink"_s, u"directory"_s,
                           u"good"_s};
    QStringList sources;
    for (qsizetype i = 0; i < ways.size(); ++i)
        sources << box_.write(u"%1-%2.png"_s.arg(i).arg(ways[i]),
                              ways[i].toUtf8() + '\n' + QFile::encodeName(secret) + '\n');
    Batch::Environment environment;
    environment.workers = &*limits;
    const Record record = run(sources, jpegSettings(), environment);
    ASSERT_EQ(record.entries.size(), size_t(ways.size()));
    for (qsizetype i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(ways[i].toStdString());
        const HistoryEntry& entry = record.entries.at(i);
        if (ways[i] == u"good"_s) {
            EXPECT_EQ(entry.error, std::nullopt);
            EXPECT_EQ(test::contents(*plan_[size_t(i)].output), "converted by the fake worker\n");
        } else {
            EXPECT_EQ(entry.error, Workers::refusedResultText());
            EXPECT_FALSE(QFileInfo::exists(*plan_[size_t(i)].output));
        }
    }
    EXPECT_EQ(sha256(secret), before);
    EXPECT_EQ(QFileInfo(secret).size(), 21);
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(secret).constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(outputs().size(), 2) << outputs().join(u' ').toStdString();
    EXPECT_TRUE(box_.leftovers().isEmpty()) << box_.leftovers().join(u' ').toStdString();
}

// The check itself, on a folder of the test's own: what passes is the file that was checked,
// and the name is gone from the worker's folder either way.
TEST(WorkerResult, OnlyAPlainFileWithOneNamePasses) {
    test::Sandbox box;
    const QString folder = box.path(u"worker"_s);
    const QString mine = box.path(u"mine"_s);
    QDir().mkpath(folder);
    QDir().mkpath(mine);
    const QString outside = box.write(u"outside.txt"_s, "outside\n");
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    struct Case {
        const char* name;
        std::function<void(const QByteArray& path)> make;
        bool passes;
    };
    const QByteArray out = QFile::encodeName(outside);
    const std::vector<Case> cases{
        {"plain", [&](const QByteArray& p) { QFile f(QString::fromLocal8Bit(p)); f.open(QIODevice::WriteOnly); f.write("mine\n"); }, true},
        {"link", [&](const QByteArray& p) { ASSERT_EQ(::symlink(out.constData(), p.constData()), 0); }, false},
        {"second-name", [&](const QByteArray& p) { ASSERT_EQ(::link(out.constData(), p.constData()), 0); }, false},
        {"fifo", [&](const QByteArray& p) { ASSERT_EQ(::mkfifo(p.constData(), 0600), 0); }, false},
        {"folder", [&](const QByteArray& p) { ASSERT_EQ(::mkdir(p.constData(), 0700), 0); }, false},
        {"missing", [](const QByteArray&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        c.make(QFile::encodeName(folder + u"/"_s + name));
        const QString staged = mine + u"/"_s + name;
        const Outcome taken = Workers::takeResult(fd, name, staged);
        EXPECT_EQ(taken.ok(), c.passes);
        if (c.passes) {
            EXPECT_EQ(test::contents(staged), "mine\n");
        } else {
            EXPECT_FAILS_WITH(taken, ConvertError::system(Workers::refusedResultText()));
            EXPECT_FALSE(QFileInfo::exists(staged));
        }
        // A folder cannot be unlinked as a file: it stays for the work folder's removal.
        if (name != u"folder"_s) {
            EXPECT_FALSE(QFileInfo(folder + u"/"_s + name).exists() ||
                         QFileInfo(folder + u"/"_s + name).isSymLink());
        }
    }
    for (const QString& bad : {u"../outside.txt"_s, outside, u"."_s, u".."_s, QString()})
        EXPECT_FAILS_WITH(Workers::takeResult(fd, bad, mine + u"/x"_s),
                          ConvertError::system(Workers::refusedResultText()));
    EXPECT_EQ(test::contents(outside), "outside\n");
    EXPECT_TRUE(QFileInfo::exists(outside));
    ::close(fd);
}

// How a worker ended decides what its file gets: killed from outside, one more try; killed
// again, the sentence that says so; a crash, the damaged-file sentence at once.
TEST_F(WorkersTest, TheEndOfAWorkerIsToldByItsCause) {
    std::optional<Workers::Settings> limits = fakeWorker();
    if (!limits) PLUMO_SKIP_MISSING("PLUMO_FAKE_WORKER not set");
    struct Case {
        QString way;
        std::optional<QString> error;
        int started;
    };
    const std::vector<Case> cases{{u"kill-once"_s, std::nullopt, 2},
                                  {u"kill"_s, Workers::endedFromOutsideText(), 2},
                                  {u"segv"_s, Workers::crashedText(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way.toStdString());
        const QString source = box_.write(c.way + u".png"_s, c.way.toUtf8() + '\n');
        Workers::Pool pool(*limits->program, *limits, {source});
        const PlannedItem item{source, out_ + u"/"_s + c.way + u".jpg"_s, false};
        const Workers::Result result = pool.convert(item, jpegSettings(), {}, nullptr);
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.outcome.ok() ? std::nullopt
                                      : std::optional(result.outcome.error().description()),
                  c.error);
        EXPECT_EQ(pool.started(), c.started);
        EXPECT_EQ(QFileInfo::exists(*item.output), !c.error);
    }
}

// The longest name a file may have converts: the worker's own names are short, the final one is
// given only when the file is put in place (on this file system and across to another).
TEST_F(WorkersTest, AnOutputNameOf255BytesConverts) {
    const QString stem = QString(125, QChar(0xE9)) + u"x"_s;  // 251 bytes in UTF-8
    ASSERT_EQ(QFile::encodeName(stem).size(), 251);
    const QString source = photo(stem + u".png"_s);
    const Record record = run({source}, jpegSettings());
    ASSERT_EQ(record.entries.size(), 1u);
    EXPECT_EQ(record.entries.at(0).error, std::nullopt);
    const QString output = out_ + u"/"_s + stem + u".jpg"_s;
    EXPECT_EQ(QFile::encodeName(FilePaths::fileName(output)).size(), 255);
    EXPECT_GT(QFileInfo(output).size(), 0);
    EXPECT_TRUE(box_.leftovers().isEmpty());
}

// Workers forked from the zygote are long-lived too: one serves file after file.
TEST_F(WorkersTest, AWorkerFromTheZygoteServesFileAfterFile) {
    ASSERT_TRUE(Zygote::start());
    QStringList sources;
    for (int i = 0; i < 4; ++i) sources << photo(u"p%1.png"_s.arg(i), 320, 240);
    int started = 0;
    {
        Workers::Pool pool(*Workers::program(), Workers::Settings(), sources);
        for (int i = 0; i < 4; ++i) {
            const Workers::Result r = pool.convert(
                {sources[i], out_ + u"/p%1.jpg"_s.arg(i), false}, jpegSettings(), {}, nullptr);
            EXPECT_TRUE(r.outcome.ok()) << r.outcome.error().description().toStdString();
        }
        started = pool.started();
    }
    Zygote::stop();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(outputs().size(), 4);
}

// A zygote that dies mid-batch is replaced; no file is lost, none is converted twice.
TEST_F(WorkersTest, AZygoteKilledMidBatchLosesNoFile) {
    ASSERT_TRUE(Zygote::start());
    const pid_t first = Zygote::process();
    ASSERT_GT(first, 0);
    QStringList sources;
    for (int i = 0; i < 12; ++i) sources << photo(u"p%1.png"_s.arg(i), 320, 240);
    Batch::Environment environment;
    environment.processorCount = [] { return 4; };
    bool killed = false;
    environment.onStart = [&](qsizetype index) {
        // Once a few are under way on its workers.
        if (index != 3 || killed) return;
        killed = true;
        ::kill(first, SIGKILL);
    };
    const Record record = run(sources, jpegSettings(), environment);
    const pid_t second = Zygote::process();
    Zygote::stop();
    EXPECT_TRUE(killed);
    ASSERT_EQ(record.entries.size(), size_t(sources.size()));
    for (const auto& [index, entry] : record.entries) EXPECT_EQ(entry.error, std::nullopt) << index;
    EXPECT_EQ(outputs().size(), sources.size()) << outputs().join(u' ').toStdString();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_TRUE(box_.leftovers().isEmpty()) << box_.leftovers().join(u' ').toStdString();
}

// A worker and the programs it starts make no socket and reach none, and see none of the ways
// out that the program's environment names; started as a program and from the zygote alike.
TEST_F(WorkersTest, AWorkerCannotMakeOrReachSockets) {
    const QString probe = qEnvironmentVariable("PLUMO_SOCKET_PROBE");
    if (probe.isEmpty()) PLUMO_SKIP_MISSING("PLUMO_SOCKET_PROBE not set");
    // The probe stands in for cwebp, with the listening socket's path beside it.
    const QString tools = box_.path(u"tools"_s);
    QDir().mkpath(tools);
    const QString cwebp = tools + u"/cwebp"_s;
    ASSERT_TRUE(QFile::copy(probe, cwebp));
    const QString socketPath = box_.path(u"listening.sock"_s);
    box_.write(u"tools/socket-path"_s, QFile::encodeName(socketPath) + '\n');
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(native.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + native);
    qputenv("DISPLAY", ":99");
    qputenv("WAYLAND_DISPLAY", "wayland-9");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(box_.path(u"run"_s)));

    ConversionSettings settings;
    settings.image.outputFormat = OutputFormat::webp;
    const QString source = photo(u"p.png"_s);
    for (const bool zygote : {false, true}) {
        SCOPED_TRACE(zygote ? "from the zygote" : "as a program");
        if (zygote) {
            ASSERT_TRUE(Zygote::start());
        }
        const QString output = out_ + (zygote ? u"/z.webp"_s : u"/p.webp"_s);
        std::optional<Workers::Result> result;
        bool sockets = true;
        {
            Workers::Pool pool(*Workers::program(), Workers::Settings(), {source});
            result = pool.convert({source, output, false}, settings, {cwebp, std::nullopt}, nullptr);
            sockets = pool.sockets();
        }
        // Once its workers are gone.
        if (zygote) Zygote::stop();
        ASSERT_TRUE(result->outcome.ok()) << result->outcome.error().description().toStdString();
        EXPECT_FALSE(sockets);
        const QByteArray report = test::contents(output);
        EXPECT_TRUE(report.contains("socket: Permission denied\n")) << report.toStdString();
        EXPECT_TRUE(report.contains("socketpair: Permission denied\n")) << report.toStdString();
        EXPECT_TRUE(report.contains("connect: Permission denied\n")) << report.toStdString();
        for (const char* name :
             {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
            EXPECT_TRUE(report.contains(QByteArray(name) + ": (absent)\n")) << report.toStdString();
    }
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_RUNTIME_DIR");
    // Nobody knocked.
    EXPECT_LT(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC), 0);
    EXPECT_EQ(errno, EAGAIN);
    ::close(listener);
}

// The worker is the core alone: none of the window's or the notices' libraries are in its reach.
TEST_F(WorkersTest, TheWorkerProgramLinksNoBusNetworkOrKeyring) {
    QByteArray dynamic;
    ASSERT_EQ(test::run(u"readelf"_s, {u"-d"_s, *Workers::program()}, &dynamic), 0);
    EXPECT_TRUE(dynamic.contains("libQt6Core")) << dynamic.toStdString();
    EXPECT_TRUE(dynamic.contains("libvips")) << dynamic.toStdString();
    for (const char* library : {"libQt6DBus", "libQt6Network", "libqt6keychain", "libQt6Gui",
                                "libQt6Widgets", "libdbus", "libsodium"})
        EXPECT_FALSE(dynamic.contains(library)) << library;
}

// Idle OpenMP threads in a worker (libimagequant's) sleep rather than spin, unless the
// environment says otherwise: the setting is in the environment the zygote and worker programs
// start with, where libgomp reads it when it loads.
TEST_F(WorkersTest, WorkersOpenMPThreadsWaitPassivelyUnlessTold) {
    const struct {
        const char* given;
        QByteArray expected;
    } cases[] = {{nullptr, "OMP_WAIT_POLICY=passive"}, {"active", "OMP_WAIT_POLICY=active"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given ? c.given : "(not given)");
        if (c.given)
            qputenv("OMP_WAIT_POLICY", c.given);
        else
            qunsetenv("OMP_WAIT_POLICY");
        for (const QString& folder : {QString(), box_.path(u"work"_s)}) {
            const std::vector<QByteArray> environment = Workers::workerEnvironment(folder);
            EXPECT_EQ(std::count(environment.begin(), environment.end(), c.expected), 1);
            EXPECT_EQ(std::count_if(environment.begin(), environment.end(),
                                    [](const QByteArray& e) {
                                        return e.startsWith("OMP_WAIT_POLICY=");
                                    }),
                      1);
        }
    }
    qunsetenv("OMP_WAIT_POLICY");
}
