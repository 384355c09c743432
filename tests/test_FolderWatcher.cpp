#include "watch/FolderWatcher.h"

#include "base/Utc.h"
#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/inotify.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace plumo;

namespace {

// Every delivery of a watcher, in order.
struct Deliveries {
    std::vector<QStringList> batches;

    FolderWatcher::OnFiles sink() {
        return [this](const QStringList& files) { batches.push_back(files); };
    }
    QStringList all() const {
        QStringList files;
        for (const QStringList& batch : batches) files << batch;
        return files;
    }
    bool has(const QString& file) const { return all().contains(file); }
    bool waitFor(const QString& file) const {
        return test::waitUntil([&] { return has(file); });
    }
};

quint64 changeTimeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    const auto ns = [](const struct timespec& t) {
        return quint64(t.tv_sec) * 1'000'000'000ULL + quint64(t.tv_nsec);
    };
    return std::max(ns(st.st_ctim), ns(st.st_mtim));
}

// Changes the file's change time until it is past `than` (file times tick coarsely).
void touchPast(const QString& path, quint64 than) {
    for (int mode = 0; changeTimeOf(path) <= than; mode ^= 1) {
        ::chmod(QFile::encodeName(path).constData(), mode ? 0600 : 0644);
    }
}

}  // namespace

TEST(FolderWatcher, HandsOverCreatedFilesTogetherAndMovesItsPosition) {
    test::Sandbox box;
    QDir().mkpath(box.path(u"In"_s));
    Deliveries seen;
    FolderWatcher watcher({box.path(u"In"_s)}, std::nullopt, seen.sink());
    const quint64 start = watcher.lastEventID();
    const QString a = box.write(u"In/a.jpg"_s, "a");
    const QString b = box.write(u"In/b.jpg"_s, "b");
    ASSERT_TRUE(seen.waitFor(b));
    EXPECT_EQ(seen.batches.size(), 1u);
    EXPECT_EQ(seen.all(), (QStringList{a, b}));
    // Never back; a margin short of the read that brought the files, so that a rescan from it
    // would find a file whose event was still on its way.
    EXPECT_GE(watcher.lastEventID(), start);
    EXPECT_GE(watcher.lastEventID() + FolderWatcher::margin, changeTimeOf(b));
}

TEST(FolderWatcher, ModificationsDeletionsAndFoldersAloneHandNothingOver) {
    test::Sandbox box;
    const QString old = box.write(u"In/old.jpg"_s, "a");
    const QString gone = box.write(u"In/gone.jpg"_s, "a");
    Deliveries seen;
    FolderWatcher watcher({box.path(u"In"_s)}, std::nullopt, seen.sink());
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("more");
    file.close();
    QFile::remove(gone);
    QDir().mkpath(box.path(u"In/empty"_s));
    // A file created and removed before the delivery is not handed over either.
    const QString brief = box.write(u"In/brief.jpg"_s, "a");
    QFile::remove(brief);
    const QString marker = box.write(u"In/marker.jpg"_s, "m");
    ASSERT_TRUE(seen.waitFor(marker));
    EXPECT_EQ(seen.all(), QStringList{marker});
}

TEST(FolderWatcher, NewAndMovedInFoldersAreWatchedAndTheirFilesHandedOver) {
    test::Sandbox box;
    QDir().mkpath(box.path(u"In"_s));
    Deliveries seen;
    FolderWatcher watcher({box.path(u"In"_s)}, std::nullopt, seen.sink());
    // A folder made in place: what lands in it at once and later.
    QDir().mkpath(box.path(u"In/new/deep"_s));
    const QString early = box.write(u"In/new/deep/early.jpg"_s, "e");
    ASSERT_TRUE(seen.waitFor(early));
    const QString late = box.write(u"In/new/deep/late.jpg"_s, "l");
    ASSERT_TRUE(seen.waitFor(late));
    // A folder made elsewhere, filled, then moved in whole.
    const QString a = box.write(u"outside/album/a.jpg"_s, "a");
    const QString b = box.write(u"outside/album/sub/b.jpg"_s, "b");
    ASSERT_TRUE(QDir().rename(box.path(u"outside/album"_s), box.path(u"In/album"_s)));
    ASSERT_TRUE(seen.waitFor(box.path(u"In/album/sub/b.jpg"_s)));
    EXPECT_TRUE(seen.has(box.path(u"In/album/a.jpg"_s)));
    const QString after = box.write(u"In/album/sub/after.jpg"_s, "c");
    ASSERT_TRUE(seen.waitFor(after));
    (void)a;
    (void)b;
}

TEST(FolderWatcher, RenamesInsideTheTreeFollowTheNewNames) {
    test::Sandbox box;
    const QString partial = box.write(u"In/dl/photo.jpg.crdownload"_s, "p");
    Deliveries seen;
    FolderWatcher watcher({box.path(u"In"_s)}, std::nullopt, seen.sink());
    // A finished download takes its final name.
    ASSERT_TRUE(QFile::rename(partial, box.path(u"In/dl/photo.jpg"_s)));
    ASSERT_TRUE(seen.waitFor(box.path(u"In/dl/photo.jpg"_s)));
    // A folder renamed inside the tree: its files are not new, and later ones carry the new name.
    seen.batches.clear();
    ASSERT_TRUE(QDir().rename(box.path(u"In/dl"_s), box.path(u"In/done"_s)));
    const QString later = box.write(u"In/done/later.jpg"_s, "l");
    ASSERT_TRUE(seen.waitFor(later));
    EXPECT_EQ(seen.all(), QStringList{later});
    // A file created and its folder renamed before the delivery arrives under the new name.
    seen.batches.clear();
    box.write(u"In/done/quick.jpg"_s, "q");
    ASSERT_TRUE(QDir().rename(box.path(u"In/done"_s), box.path(u"In/final"_s)));
    ASSERT_TRUE(seen.waitFor(box.path(u"In/final/quick.jpg"_s)));
}

TEST(FolderWatcher, HiddenFoldersAreNotWatched) {
    test::Sandbox box;
    QDir().mkpath(box.path(u"In/.git/objects"_s));
    QDir().mkpath(box.path(u"In/visible"_s));
    Deliveries seen;
    FolderWatcher watcher({box.path(u"In"_s)}, std::nullopt, seen.sink());
    EXPECT_EQ(watcher.watchCount(), 2);
    // Moved out of hiding, a folder becomes watched with its files.
    const QString inside = box.write(u"In/.staging/photo.jpg"_s, "s");
    ASSERT_TRUE(QDir().rename(box.path(u"In/.staging"_s), box.path(u"In/photos"_s)));
    ASSERT_TRUE(seen.waitFor(box.path(u"In/photos/photo.jpg"_s)));
    EXPECT_FALSE(seen.has(inside));
}

TEST(FolderWatcher, AStartFromASavedPositionHandsOverWhatChangedSince) {
    test::Sandbox box;
    const QString before = box.write(u"In/before.jpg"_s, "b");
    const quint64 since = changeTimeOf(before) + 1;
    const QString after = box.write(u"In/sub/after.jpg"_s, "a");
    touchPast(after, since);
    const QString moved = box.write(u"elsewhere/moved.jpg"_s, "m");
    // A move changes the file's change time, not its modification time.
    QFile(moved).setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0), plumo::utc()),
                             QFileDevice::FileModificationTime);
    touchPast(moved, since);
    ASSERT_TRUE(QFile::rename(moved, box.path(u"In/moved.jpg"_s)));

    Deliveries seen;
    const quint64 start = FolderWatcher::nowNanoseconds();
    FolderWatcher watcher({box.path(u"In"_s)}, since, seen.sink());
    // Until the files found are handed over, the position stays where it was.
    EXPECT_EQ(watcher.lastEventID(), since);
    ASSERT_TRUE(test::waitUntil([&] { return !seen.batches.empty(); }));
    EXPECT_EQ(seen.all().size(), 2);
    EXPECT_TRUE(seen.has(after));
    EXPECT_TRUE(seen.has(box.path(u"In/moved.jpg"_s)));
    EXPECT_GE(watcher.lastEventID(), since);
    EXPECT_GE(watcher.lastEventID() + FolderWatcher::margin, start);
}

TEST(FolderWatcher, ALostEventQueueIsAnsweredByAScan) {
    test::Sandbox box;
    QDir().mkpath(box.path(u"In"_s));
    Deliveries seen;
    FolderWatcher watcher({box.path(u"In"_s)}, std::nullopt, seen.sink());
    // More events than the kernel queues (16384 by default), made while nobody reads them.
    constexpr int count = 17000;
    for (int i = 0; i < count; ++i) {
        QFile file(box.path(u"In/f%1.jpg"_s.arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(test::waitUntil([&] { return seen.all().size() >= count; }));
    const QStringList all = seen.all();
    EXPECT_EQ(all.size(), count);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), count);
}

TEST(FolderWatcher, AFolderThatGoesAwayStopsAloneAndTheOthersGoOn) {
    test::Sandbox box;
    QDir().mkpath(box.path(u"A/sub"_s));
    QDir().mkpath(box.path(u"B"_s));
    Deliveries seen;
    FolderWatcher watcher({box.path(u"A"_s), box.path(u"B"_s), box.path(u"Missing"_s)},
                          std::nullopt, seen.sink());
    ASSERT_EQ(watcher.problems().size(), 1);
    EXPECT_TRUE(watcher.problems().first().contains(box.path(u"Missing"_s)));
    EXPECT_EQ(watcher.watchCount(), 3);
    ASSERT_TRUE(QDir(box.path(u"A"_s)).removeRecursively());
    const QString b = box.write(u"B/photo.jpg"_s, "b");
    ASSERT_TRUE(seen.waitFor(b));
    EXPECT_TRUE(test::waitUntil([&] { return watcher.watchCount() == 1; }));
    // A watched folder moved away is no longer watched under its old name.
    ASSERT_TRUE(QDir().rename(box.path(u"B"_s), box.path(u"B-moved"_s)));
    EXPECT_TRUE(test::waitUntil([&] { return watcher.watchCount() == 0; }));
}

TEST(FolderWatcher, AWatchedFolderGoneIsSaidOnceAndWatchedAgainOnceItIsBack) {
    test::Sandbox box;
    QDir().mkpath(box.path(u"Parent/In/sub"_s));
    const QString in = box.path(u"Parent/In"_s);
    Deliveries seen;
    FolderWatcher watcher({in}, std::nullopt, seen.sink());
    QStringList back;
    QObject::connect(&watcher, &FolderWatcher::resolved,
                     [&](const QString& problem, const QString& text) {
                         EXPECT_EQ(problem, FolderWatcher::lostText(in));
                         back << text;
                     });
    // Gone with the folder above it.
    ASSERT_TRUE(QDir(box.path(u"Parent"_s)).removeRecursively());
    ASSERT_TRUE(test::waitUntil([&] { return !watcher.problems().isEmpty(); }));
    EXPECT_EQ(watcher.problems(), QStringList{FolderWatcher::lostText(in)});
    EXPECT_EQ(watcher.watchCount(), 0);
    // Made again a step at a time; what is in it by then is handed over too.
    QDir().mkpath(box.path(u"Parent"_s));
    test::spin(200ms);
    const QString early = box.write(u"Parent/In/early.jpg"_s, "e");
    ASSERT_TRUE(seen.waitFor(early));
    EXPECT_EQ(back, QStringList{FolderWatcher::backText(in)});
    const QString later = box.write(u"Parent/In/sub2/later.jpg"_s, "l");
    ASSERT_TRUE(seen.waitFor(later));
    EXPECT_EQ(watcher.problems().size(), 1);
}

TEST(FolderWatcher, TheWatchLimitIsSaidNamingTheSetting) {
    test::Sandbox box;
    QDir().mkpath(box.path(u"In/a"_s));
    QDir().mkpath(box.path(u"In/b"_s));
    QDir().mkpath(box.path(u"Other"_s));
    FolderWatcher::Environment environment;
    // The system refuses any watch beyond the third.
    int granted = 0;
    environment.addWatch = [&](int fd, const QByteArray& path, quint32 mask) {
        if (granted == 3) {
            errno = ENOSPC;
            return -1;
        }
        const int wd = ::inotify_add_watch(fd, path.constData(), mask);
        if (wd >= 0) ++granted;
        return wd;
    };
    Deliveries seen;
    FolderWatcher watcher({box.path(u"Other"_s), box.path(u"In"_s)}, std::nullopt, seen.sink(),
                          environment);
    ASSERT_EQ(watcher.problems().size(), 1);
    EXPECT_TRUE(watcher.problems().first().contains(u"fs.inotify.max_user_watches"_s));
    EXPECT_TRUE(watcher.problems().first().startsWith(u"La limite de surveillance"_s));
    // What could be watched still is.
    const QString photo = box.write(u"Other/photo.jpg"_s, "p");
    ASSERT_TRUE(seen.waitFor(photo));
}

TEST(FolderWatcher, StopEndsTheDeliveriesAndCanBeRepeated) {
    test::Sandbox box;
    QDir().mkpath(box.path(u"In"_s));
    Deliveries seen;
    FolderWatcher watcher({box.path(u"In"_s)}, std::nullopt, seen.sink());
    box.write(u"In/before-stop.jpg"_s, "p");
    watcher.stop();
    EXPECT_FALSE(watcher.isRunning());
    box.write(u"In/after-stop.jpg"_s, "p");
    test::spin(800ms);
    EXPECT_TRUE(seen.batches.empty());
    watcher.stop();
    EXPECT_EQ(watcher.watchCount(), 0);
}

TEST(FolderWatcher, NoFolderMeansNoWatch) {
    Deliveries seen;
    FolderWatcher watcher({}, std::nullopt, seen.sink());
    EXPECT_FALSE(watcher.isRunning());
    EXPECT_GT(watcher.lastEventID(), 0u);
}
