/*
 * Tests how a batch spreads its conversions over threads, hands back results and fills history
 * entries. Most tests replace the converter through Batch::Environment, so no real file is
 * converted. Script goes further and blocks each conversion until the test thread releases it,
 * which makes the completion order predictable. Batch::run blocks its caller, so scripted runs
 * need a thread of their own. The later tests use real converters and files made with ffmpeg, to
 * check tool choice and names taken after planning.
 */
#include "batch/Batch.h"

#include "base/Utc.h"
#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// A safety net against a hung runner only; no assertion depends on it.
constexpr auto kHang = std::chrono::seconds(60);

// Images come first, then videos, and the number in each name is the item's index. planOf(2, 1)
// gives /p/0.jpg, /p/1.jpg and /p/2.mov. The files do not exist, so these plans suit replaced
// converters only.
std::vector<PlannedItem> planOf(int images, int videos = 0) {
    std::vector<PlannedItem> plan;
    for (int i = 0; i < images + videos; ++i) {
        const QString source = u"/p/%1.%2"_s.arg(i).arg(i < images ? u"jpg"_s : u"mov"_s);
        plan.push_back({source, u"/out/%1.out"_s.arg(i), false});
    }
    return plan;
}

// Undoes the naming of planOf: /p/7.jpg becomes 7.jpg, then 7.
int indexOf(const PlannedItem& item) {
    return FilePaths::fileName(item.source).section(QLatin1Char('.'), 0, 0).toInt();
}

// A converter the test drives: each conversion waits until the test releases it, and every
// step is written down in the order it happened.
class Script {
public:
    // Runs on a batch thread. Waiting on the condition gives up the mutex, so other conversions
    // can enter meanwhile. A released index stays in the set, so a conversion released before it
    // starts passes straight through.
    Outcome convert(const PlannedItem& item) {
        const int i = indexOf(item);
        std::unique_lock lock(mutex_);
        log_.push_back(u"convert %1"_s.arg(i));
        running_.insert(i);
        maxRunning_ = std::max(maxRunning_, running_.size());
        // Wakes releaseNewest, which counts the running conversions.
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_.count(i) > 0; });
        running_.erase(i);
        changed_.notify_all();
        return Outcome::success();
    }

    // Only writes to the log. No notification is needed, since nothing waits for a start.
    void started(qsizetype index) {
        std::lock_guard lock(mutex_);
        log_.push_back(u"start %1"_s.arg(index));
    }

    // Must be called from the test's own result callback; releaseNewest counts these calls and
    // would otherwise time out.
    void handed(qsizetype index) {
        std::lock_guard lock(mutex_);
        log_.push_back(u"hand %1"_s.arg(index));
        handed_.push_back(int(index));
        changed_.notify_all();
    }

    // Waits until `step` results were handed over and `count` conversions are under way,
    // then lets the highest-numbered of them finish; returns it.
    int releaseNewest(size_t step, size_t count) {
        std::unique_lock lock(mutex_);
        // Both counts must match exactly. A released item leaves running_ before its result is
        // handed over, so once the handover count is right it cannot be picked a second time.
        const bool reached = changed_.wait_for(
            lock, kHang, [&] { return handed_.size() == step && running_.size() == count; });
        EXPECT_TRUE(reached) << "step " << step << ": " << running_.size() << " running";
        // After a timeout -1 tells the caller to stop stepping. It must then call releaseAll so
        // that the blocked threads can end.
        if (!reached || running_.empty()) return -1;
        // The set is sorted, so its last element is the highest index.
        const int pick = *running_.rbegin();
        released_.insert(pick);
        changed_.notify_all();
        return pick;
    }

    void releaseAll() {
        std::lock_guard lock(mutex_);
        // Covers far more indexes than the plans here use, including items that have not started
        // yet.
        for (int i = 0; i < 1000; ++i) released_.insert(i);
        changed_.notify_all();
    }

    QStringList log() {
        std::lock_guard lock(mutex_);
        // Returns a copy made under the lock, so the caller can read it without one.
        return log_;
    }
    size_t maxRunning() {
        std::lock_guard lock(mutex_);
        return maxRunning_;
    }
    std::vector<int> handedOrder() {
        std::lock_guard lock(mutex_);
        return handed_;
    }

private:
    // Guards all the fields below, which batch threads and the test thread share.
    std::mutex mutex_;
    std::condition_variable changed_;
    QStringList log_;
    std::set<int> running_;
    std::set<int> released_;
    std::vector<int> handed_;
    // The highest number of conversions seen at once; it never goes down.
    size_t maxRunning_ = 0;
};

// Keeps references to the script and the limit, so both must outlive the run. Handovers are not
// wired here, because they arrive through the callback given to Batch::run.
Batch::Environment scripted(Script& script, int processors, ConversionLimit& limit) {
    Batch::Environment env;
    env.processorCount = [processors] { return processors; };
    env.convert = [&script](const PlannedItem& item, const ConversionSettings&,
                            const Tools::Paths&) { return script.convert(item); };
    env.onStart = [&script](qsizetype index) { script.started(index); };
    env.limit = &limit;
    return env;
}

}  // namespace

TEST(BatchRun, WidthFollowsKindAndProcessors) {
    // The width is 4, or 2 as soon as one video is present, then capped by the processors and
    // never below 1. Twenty images and a video on 8 processors give 2. The plan's length does not
    // lower it: one image on 15 processors still gives 4.
    const struct {
        int images, videos, processors, width;
    } cases[] = {
        {10, 0, 8, 4}, {10, 0, 2, 2}, {20, 1, 8, 2}, {20, 1, 1, 1},
        {3, 0, 0, 1},  {3, 0, -4, 1}, {1, 0, 15, 4}, {0, 1, 15, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Batch::width(planOf(c.images, c.videos), c.processors), c.width)
            << c.images << " images, " << c.videos << " videos, " << c.processors << " processors";
    }
    // Kinds come from the source: an mkv is a video, a sound is not.
    EXPECT_EQ(Batch::width({{u"/a.mkv"_s, u"/a.mp4"_s, false}}, 8), 2);
    // A sound counts like an image here and gets the wider setting.
    EXPECT_EQ(Batch::width({{u"/a.mp3"_s, u"/a.m4a"_s, false}}, 8), 4);
}

TEST(BatchRun, RunsWidthAtATimeAndHandsOverInCompletionOrder) {
    const struct {
        int images, videos, processors;
        size_t width;
    } cases[] = {{10, 0, 8, 4}, {10, 0, 2, 2}, {8, 1, 8, 2}, {3, 0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(u"%1 images, %2 videos, %3 processors"_s.arg(c.images)
                         .arg(c.videos)
                         .arg(c.processors)
                         .toStdString());
        const std::vector<PlannedItem> plan = planOf(c.images, c.videos);
        const size_t n = plan.size();
        Script script;
        // Much larger than the widths tested, so the width alone holds conversions back.
        ConversionLimit limit(64);
        const Batch::Environment env = scripted(script, c.processors, limit);

        std::vector<std::pair<qsizetype, HistoryEntry>> results;
        // Would reach 2 if two callbacks overlapped.
        std::atomic<int> inEach{0};
        // The run needs its own thread, because it cannot return until this test thread has
        // released the conversions.
        std::thread caller([&] {
            const std::thread::id self = std::this_thread::get_id();
            Batch::run(
                plan, ConversionSettings(), Tools::Paths(),
                [&](qsizetype index, const HistoryEntry& entry) {
                    EXPECT_EQ(++inEach, 1);  // never two at once
                    // Results arrive on the thread that called Batch::run. That is why results
                    // needs no lock: it is read only after the join.
                    EXPECT_EQ(std::this_thread::get_id(), self);
                    results.emplace_back(index, entry);
                    script.handed(index);
                    --inEach;
                },
                env);
        });
        // Finish the newest conversion each time, so completion order differs from index order.
        std::vector<int> expected;
        for (size_t step = 0; step < n; ++step) {
            // With ten images and width 4, step 0 finds 0 to 3 running and releases 3, then 4
            // takes its place and is released next. The order becomes 3 to 9, then 2, 1, 0. Near
            // the end fewer than c.width items remain, hence the minimum.
            const int done = script.releaseNewest(step, std::min(c.width, n - step));
            if (done < 0) break;
            expected.push_back(done);
        }
        // Comes before the join: if the loop stopped early, blocked conversions would otherwise
        // keep the thread alive for ever.
        script.releaseAll();
        caller.join();

        EXPECT_EQ(script.maxRunning(), c.width);
        EXPECT_EQ(script.handedOrder(), expected);
        ASSERT_EQ(results.size(), n);
        std::set<qsizetype> seen;
        for (const auto& [index, entry] : results) {
            seen.insert(index);
            EXPECT_EQ(entry.source, plan[size_t(index)].source);  // each entry with its own index
            EXPECT_EQ(entry.output, plan[size_t(index)].output);
        }
        EXPECT_EQ(seen.size(), n);

        // Items start in index order, and item k (k ≥ width) only after k − width + 1 handovers.
        const QStringList log = script.log();
        int handovers = 0;
        int nextStart = 0;
        for (const QString& line : log) {
            if (line.startsWith(u"hand"_s)) ++handovers;
            if (line.startsWith(u"start"_s)) {
                // Takes the number after the space, so "start 7" gives 7.
                const int k = line.section(u' ', 1).toInt();
                EXPECT_EQ(k, nextStart++);
                // With width 4, items 0 to 3 may start at once, item 4 needs one handover and item
                // 5 two.
                EXPECT_GE(handovers, k - int(c.width) + 1) << "item " << k << " started too early";
            }
        }
        EXPECT_EQ(nextStart, int(n));
    }
}

TEST(BatchRun, EmptyPlanReturnsAtOnce) {
    Script script;
    ConversionLimit limit(4);
    int calls = 0;
    Batch::run(
        {}, ConversionSettings(), Tools::Paths(), [&](qsizetype, const HistoryEntry&) { ++calls; },
        scripted(script, 8, limit));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(script.log().isEmpty());
}

TEST(BatchRun, EveryConversionHoldsAPlaceInTheSharedLimit) {
    // One place for a batch whose width would be 4, so its threads must take turns.
    ConversionLimit limit(1);
    Batch::Environment env;
    std::atomic<int> held{0};
    env.limit = &limit;
    env.processorCount = [] { return 8; };
    env.convert = [&](const PlannedItem&, const ConversionSettings&, const Tools::Paths&) {
        // The runner took the only place before calling us.
        if (!limit.tryAcquire())
            ++held;
        else
            limit.release();
        return Outcome::success();
    };
    // A plain int is enough, as the callback stays on the calling thread.
    int reported = 0;
    Batch::run(
        planOf(6), ConversionSettings(), Tools::Paths(),
        [&](qsizetype, const HistoryEntry&) { ++reported; }, env);
    EXPECT_EQ(reported, 6);
    EXPECT_EQ(held, 6);
    EXPECT_EQ(limit.available(), 1);  // every place given back
}

TEST(ConversionLimit, NeverGivesMoreThanItsSize) {
    ConversionLimit limit(2);
    EXPECT_TRUE(limit.tryAcquire());
    {
        // Takes the second and last place and returns it when the block ends, which lets the next
        // tryAcquire succeed.
        const ConversionLimit::Permit permit(limit);
        EXPECT_FALSE(limit.tryAcquire());
    }
    EXPECT_TRUE(limit.tryAcquire());
    EXPECT_FALSE(limit.tryAcquire());
    // A waiting taker goes on once a place is given back.
    std::atomic<bool> got{false};
    // Both places are taken at this point. The test holds whichever side runs first: the waiter
    // either blocks until the release or finds the place already free.
    std::thread waiter([&] {
        limit.acquire();
        got = true;
    });
    limit.release();
    waiter.join();
    EXPECT_TRUE(got);
    // The waiter kept the place it was given.
    EXPECT_EQ(limit.available(), 0);

    // A size of 0 is raised to 1, since a limit without places would block for ever.
    EXPECT_EQ(ConversionLimit(0).size(), 1);
    // The processor count is held between 1 and 4.
    const struct {
        int processors, size;
    } sizes[] = {{-1, 1}, {0, 1}, {1, 1}, {2, 2}, {4, 4}, {15, 4}};
    for (const auto& s : sizes)
        EXPECT_EQ(ConversionLimit::sizeFor(s.processors), s.size) << s.processors;
    EXPECT_EQ(ConversionLimit::shared().size(), ConversionLimit::sizeFor(activeProcessorCount()));
    EXPECT_GE(activeProcessorCount(), 1);
}

TEST(BatchRun, ConvertOneFillsTheEntry) {
    test::Sandbox box;
    const QString source = box.write(u"photo.jpg"_s, QByteArray(5000, 'x'));
    const QString output = box.path(u"photo.webp"_s);
    const QDateTime now(QDate(2026, 12, 31), QTime(7, 0, 0, 125), plumo::utc());
    ConversionLimit limit(4);
    Batch::Environment env;
    env.limit = &limit;
    env.now = [now] { return now; };
    int called = 0;
    // Set before each conversion that reaches the converter, to choose what it answers.
    std::optional<Outcome> answer;
    PlannedItem seen;
    env.convert = [&](const PlannedItem& item, const ConversionSettings&, const Tools::Paths&) {
        ++called;
        seen = item;
        // Writes the output only on success, so the 1234 bytes expected below must come from the
        // file on disk.
        if (answer->ok()) box.write(u"photo.webp"_s, QByteArray(1234, 'y'));
        return *answer;
    };
    ConversionSettings settings;
    settings.image.outputFormat = OutputFormat::webp;

    // Success: the output and its real size.
    answer = Outcome::success();
    const PlannedItem item{source, output, true};
    HistoryEntry ok = Batch::convertOne(item, settings, Tools::Paths(), env);
    EXPECT_EQ(seen, item);  // `replaces` is passed on
    EXPECT_EQ(ok.source, source);
    EXPECT_EQ(ok.output, output);
    EXPECT_EQ(ok.format, u"WebP"_s);
    EXPECT_EQ(ok.date, now);
    EXPECT_EQ(ok.bytesIn, 5000);
    EXPECT_EQ(ok.bytesOut, 1234);
    EXPECT_EQ(ok.error, std::nullopt);
    EXPECT_FALSE(ok.id.isNull());
    // Converting the same item twice gives two entries with different ids.
    EXPECT_NE(Batch::convertOne(item, settings, Tools::Paths(), env).id, ok.id);

    // Skipped: no converter call.
    called = 0;
    // An item without an output was skipped at planning time, yet its entry still carries the date
    // and the source size.
    const HistoryEntry skip =
        Batch::convertOne({source, std::nullopt, false}, settings, Tools::Paths(), env);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(skip.error, u"Passé : le nom était déjà pris."_s);
    EXPECT_EQ(skip.bytesIn, 5000);
    EXPECT_EQ(skip.bytesOut, std::nullopt);
    EXPECT_EQ(skip.output, std::nullopt);
    EXPECT_EQ(skip.date, now);

    // A failure: its French text, no output.
    answer = Outcome(ConvertError::unreadable());
    // photo.webp is still on disk from the successful calls, so a failed entry must ignore the
    // file rather than report its size.
    const HistoryEntry bad = Batch::convertOne(item, settings, Tools::Paths(), env);
    EXPECT_EQ(bad.error, u"Ce fichier ne s’ouvre pas comme une image."_s);
    EXPECT_EQ(bad.output, std::nullopt);
    EXPECT_EQ(bad.bytesOut, std::nullopt);

    // A source gone before its turn has size 0.
    const HistoryEntry gone =
        Batch::convertOne({box.path(u"gone.mov"_s), output, false}, settings, Tools::Paths(), env);
    EXPECT_EQ(gone.bytesIn, 0);
    // The format follows the kind of the source: a mov gets the video format although the image
    // setting is WebP.
    EXPECT_EQ(gone.format, u"MP4 · H.264"_s);
    EXPECT_EQ(gone.error, u"Ce fichier ne s’ouvre pas comme une image."_s);

    // Whatever escapes a library stays in its item.
    env.convert = [](const PlannedItem&, const ConversionSettings&,
                     const Tools::Paths&) -> Outcome { throw std::runtime_error("boom"); };
    EXPECT_EQ(Batch::convertOne(item, settings, Tools::Paths(), env).error,
              u"La conversion a échoué : boom"_s);
    // Checked after the throwing converter, so the place is returned on that path too.
    EXPECT_EQ(limit.available(), 4);
}

TEST(BatchRun, AFailureOrAThrowingCallerStopsNothing) {
    ConversionLimit limit(4);
    Batch::Environment env;
    env.limit = &limit;
    env.processorCount = [] { return 4; };
    env.convert = [](const PlannedItem& item, const ConversionSettings&,
                     const Tools::Paths&) -> Outcome {
        // Of items 0 to 6, the odd ones 1, 3 and 5 fail.
        if (indexOf(item) % 2) return ConvertError::encode();
        return Outcome::success();
    };
    std::vector<qsizetype> failed;
    int calls = 0;
    Batch::run(
        planOf(7), ConversionSettings(), Tools::Paths(),
        [&](qsizetype index, const HistoryEntry& e) {
            ++calls;
            if (e.error) failed.push_back(index);
            // The exception from the callback must neither end the run nor lose later results, so
            // calls still reaches 7.
            if (index == 2) throw std::runtime_error("caller");
        },
        env);
    EXPECT_EQ(calls, 7);
    // Completion order varies between runs, so the indexes are sorted before the comparison.
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(failed, (std::vector<qsizetype>{1, 3, 5}));
}

TEST(BatchRun, SizeIsTheFileSizeOrZero) {
    test::Sandbox box;
    EXPECT_EQ(Batch::size(box.write(u"a"_s, QByteArray(321, 'a'))), 321);
    // An empty file and a missing one both report 0.
    EXPECT_EQ(Batch::size(box.write(u"empty"_s, {})), 0);
    EXPECT_EQ(Batch::size(box.path(u"none"_s)), 0);
}

TEST(BatchRun, ImageOnlyFormUsesDefaultsForTheRestAndFindsFFmpeg) {
    ConversionLimit limit(4);
    Batch::Environment env;
    env.limit = &limit;
    std::vector<std::pair<ConversionSettings, Tools::Paths>> calls;
    std::mutex mutex;
    env.convert = [&](const PlannedItem&, const ConversionSettings& s, const Tools::Paths& t) {
        // Several batch threads may call the converter at once, so the shared vector needs a lock.
        std::lock_guard lock(mutex);
        calls.emplace_back(s, t);
        return Outcome::success();
    };
    ImageOptions options;
    options.outputFormat = OutputFormat::avif;
    options.quality = 55;
    Batch::run(
        planOf(3), options, u"/opt/cwebp"_s, [](qsizetype, const HistoryEntry&) {}, env);
    ASSERT_EQ(calls.size(), 3u);
    // Everything except the image options must equal a default ConversionSettings.
    ConversionSettings expected;
    expected.image = options;
    // Keeps an unset PATH apart from an empty one, so the expected lookup gets the same kind of
    // input.
    const auto path = qEnvironmentVariableIsSet("PATH")
                          ? std::optional(qEnvironmentVariable("PATH"))
                          : std::nullopt;
    for (const auto& [s, t] : calls) {
        EXPECT_EQ(s, expected);
        EXPECT_EQ(t.cwebp, u"/opt/cwebp"_s);
        EXPECT_EQ(t.ffmpeg, Tools::ffmpeg(path));
    }
}

namespace {

// Appends the output path last, as ffmpeg expects. A failed run marks the test as failed but still
// returns the path.
QString makeWith(const test::Sandbox& box, const QString& name, const QStringList& ffmpegInput) {
    const QString path = box.path(name);
    EXPECT_EQ(test::run(u"ffmpeg"_s, QStringList{u"-loglevel"_s, u"error"_s, u"-y"_s} +
                                         ffmpegInput + QStringList{path}),
              0);
    return path;
}

}  // namespace

TEST(BatchRun, SendsEachKindToItsConverterWithItsTool) {
    test::Sandbox box;
    const QString photo = makeWith(
        box, u"photo.jpg"_s,
        {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=160x120"_s, u"-frames:v"_s, u"1"_s});
    const QString tone =
        makeWith(box, u"tone.wav"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=0.3"_s});
    const QString clip = makeWith(
        box, u"clip.mp4"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=128x96:duration=0.4"_s});
    const QString notes = box.write(u"notes.txt"_s, "not an image");
    const Tools::Paths tools = Tools::Paths::found();
    if (!tools.cwebp || !tools.ffmpeg) PLUMO_SKIP_MISSING("needs cwebp and ffmpeg");

    ConversionSettings settings;
    settings.image.outputFormat = OutputFormat::webp;
    settings.audio.format = AudioFormat::mp3;  // ffmpeg only
    std::vector<PlannedItem> plan;
    int round = 0;
    const auto entriesWith = [&](const Tools::Paths& t) {
        // Each round writes to a new folder. With keepBoth, names left by the first round would
        // otherwise turn clip.mp4 into a numbered copy.
        const QString out = box.path(u"out%1"_s.arg(++round));
        QDir().mkpath(out);
        // Replaces the outer plan, so later checks compare the entries with the latest round.
        plan = Batch::plan({photo, tone, clip, notes}, settings, out, ConflictChoice::keepBoth);
        std::map<qsizetype, HistoryEntry> entries;
        Batch::run(plan, settings, t,
                   [&](qsizetype i, const HistoryEntry& e) { entries.emplace(i, e); });
        return entries;
    };
    // Without the tools, WebP and MP3 fail with their messages: each converter got its tool.
    auto entries = entriesWith(Tools::Paths());
    // Failed items are reported too, so each of the four sources has an entry.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.at(0).error, ConvertError::noWebP().description());
    EXPECT_EQ(entries.at(1).error, ConvertError::noFFmpeg().description());

    entries = entriesWith(tools);
    for (qsizetype i : {0, 1, 2}) {
        const HistoryEntry& e = entries.at(i);
        EXPECT_EQ(e.error, std::nullopt) << e.source.toStdString();
        ASSERT_TRUE(e.output);
        EXPECT_EQ(*e.output, plan[size_t(i)].output);
        EXPECT_GT(*e.bytesOut, 0);
        EXPECT_EQ(e.bytesOut, QFileInfo(*e.output).size());
    }
    EXPECT_EQ(entries.at(0).format, u"WebP"_s);
    EXPECT_EQ(entries.at(1).format, u"MP3"_s);
    EXPECT_EQ(entries.at(2).format, u"MP4 · H.264"_s);
    EXPECT_TRUE(entries.at(2).output->endsWith(u"/out2/clip.mp4"_s));
    // A file of no known kind goes to the image converter, which cannot open it.
    EXPECT_EQ(entries.at(3).error, ConvertError::unreadable().description());
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(BatchRun, ACallerMayAskForMoreAtOnceThanTheRule) {
    const std::vector<PlannedItem> plan = planOf(12);
    Script script;
    ConversionLimit limit(64);
    Batch::Environment env = scripted(script, 15, limit);
    // For twelve images on 15 processors the rule gives 4; this value overrides it.
    env.lanes = 8;
    std::thread caller([&] {
        Batch::run(
            plan, ConversionSettings(), Tools::Paths(),
            [&](qsizetype index, const HistoryEntry&) { script.handed(index); }, env);
    });
    // Eight run at a time until fewer than eight remain: step 5 expects seven.
    for (size_t step = 0; step < plan.size(); ++step)
        if (script.releaseNewest(step, std::min<size_t>(8, plan.size() - step)) < 0) break;
    script.releaseAll();
    caller.join();
    EXPECT_EQ(script.maxRunning(), 8u);
}

TEST(BatchRun, ANameTakenSinceThePlanFollowsTheBatchAnswer) {
    test::Sandbox box;
    const QString photo =
        makeWith(box, u"photo.jpg"_s,
                 {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=64x48"_s, u"-frames:v"_s, u"1"_s});
    ConversionSettings settings;
    settings.image.outputFormat = OutputFormat::png;
    const struct {
        ConflictChoice choice;
        std::optional<QString> output;  // none: skipped
        QString error;
    } cases[] = {
        {ConflictChoice::keepBoth, u"photo 2.png"_s, {}},
        {ConflictChoice::skip, std::nullopt, u"Passé : le nom était déjà pris."_s},
        {ConflictChoice::replace, std::nullopt,
         ConvertError::exists(box.path(u"out/photo.png"_s)).description()},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the plan can always choose photo.png.
        QDir(box.path(u"out"_s)).removeRecursively();
        QDir().mkpath(box.path(u"out"_s));
        const std::vector<PlannedItem> plan =
            Batch::plan({photo}, settings, box.path(u"out"_s), c.choice);
        ASSERT_EQ(plan[0].output, box.path(u"out/photo.png"_s));
        // Another process writes the name after the plan.
        box.write(u"out/photo.png"_s, "theirs");
        // The plan found the name free, so the clash shows up only during conversion. keepBoth
        // moves on to photo 2.png, skip gives up quietly, and replace fails, because the user
        // never agreed to lose this newer file.
        const HistoryEntry entry = Batch::convertOne(plan[0], settings, Tools::Paths());
        if (c.output) {
            EXPECT_EQ(entry.output, box.path(u"out/"_s + *c.output));
            EXPECT_EQ(entry.bytesOut, QFileInfo(*entry.output).size());
            EXPECT_EQ(entry.error, std::nullopt);
        } else {
            EXPECT_EQ(entry.output, std::nullopt);
            EXPECT_EQ(entry.error, c.error);
            // A skipped item carries a message but does not count as a real failure.
            EXPECT_EQ(entry.failedForReal(), c.choice != ConflictChoice::skip);
        }
        // Whatever the choice, the other process's file keeps its contents.
        EXPECT_EQ(test::contents(box.path(u"out/photo.png"_s)), "theirs");
    }
    EXPECT_TRUE(box.leftovers().isEmpty());
}
