/*
 * Checks the temporary folder that work happens in and the step that puts a finished file in its
 * place. WorkFolder::create() makes a folder under TMPDIR that goes away with its owner, and
 * removeStale() clears what a killed process left. commitFile() moves the result to its
 * destination, through a hidden copy beside it when the two are on different file systems, and
 * replaces an existing file only when told to. Tests that need a second file system, a read-only
 * folder or a tiny disk skip themselves where none can be made.
 */
#include "base/FilePaths.h"
#include "base/SourceMark.h"
#include "base/WorkFolder.h"

#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cerrno>
#include <csignal>
#include <thread>
#include <vector>

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// A folder on another file system than the sandbox's: /dev/shm is a tmpfs on Linux.
std::unique_ptr<QTemporaryDir> otherFileSystem() {
    // Null means that no second file system is available, and the callers then skip their test.
    if (!QDir(u"/dev/shm"_s).exists()) return nullptr;
    auto dir = std::make_unique<QTemporaryDir>(u"/dev/shm/plumo-test-XXXXXX"_s);
    // The explicit move is needed because a conditional expression would otherwise try to copy the
    // unique_ptr. The folder is deleted with the pointer.
    return dir->isValid() ? std::move(dir) : nullptr;
}

}  // namespace

TEST(WorkFolder, LivesInTmpdirAndIsRemovedWithItsContents) {
    test::Sandbox box;
    QString path;
    {
        auto made = WorkFolder::create();
        ASSERT_TRUE(std::holds_alternative<WorkFolder>(made));
        // A reference, so the variant `made` stays the only owner and the folder goes when the
        // scope ends.
        const WorkFolder& folder = std::get<WorkFolder>(made);
        path = folder.path();
        EXPECT_TRUE(path.startsWith(box.tmp() + u"/plumo-"_s));
        // "plumo-" has 6 characters and a UUID written with its hyphens has 36.
        EXPECT_EQ(FilePaths::fileName(path).size(), 6 + 36);
        // Declared after `made`, so it is destroyed first and the file is closed before its folder
        // is removed.
        QFile f(folder.file(u"x.bin"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(box.leftovers().size(), 1);
    }
    EXPECT_FALSE(QDir(path).exists());
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(WorkFolder, UnwritableTmpdirIsAnError) {
    test::Sandbox box;
    const QString ro = test::makeReadOnlyFolder(box, u"ro-tmp"_s);
    if (ro.isEmpty()) GTEST_SKIP() << "no read-only folder can be made here";
    // This folder exists but refuses writing, which has to be reported. Only a TMPDIR that names
    // no folder falls back to /tmp, as the next test shows.
    qputenv("TMPDIR", QFile::encodeName(ro));
    auto made = WorkFolder::create();
    ASSERT_TRUE(std::holds_alternative<ConvertError>(made));
    EXPECT_EQ(std::get<ConvertError>(made).kind(), ConvertError::Case::system);
}

TEST(WorkFolder, TmpdirNamingNoFolderFallsBackToTheSystemOne) {
    test::Sandbox box;
    const QString missing = box.path(u"no/such/tmp"_s);
    qputenv("TMPDIR", QFile::encodeName(missing));
    EXPECT_EQ(WorkFolder::temporaryDirectory(), u"/tmp"_s);
    auto made = WorkFolder::create();
    ASSERT_TRUE(std::holds_alternative<WorkFolder>(made));
    const QString path = std::get<WorkFolder>(made).path();
    EXPECT_TRUE(path.startsWith(u"/tmp/plumo-"_s)) << path.toStdString();
    // `made` is still alive here and keeps the folder in place until the test ends.
    EXPECT_TRUE(QFileInfo(path).isDir());
    // Masks out everything but the read bits of group and others, which must both be clear: /tmp
    // is shared, and other users must not read the work files.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFileDevice::Permissions());
    EXPECT_FALSE(QFileInfo::exists(box.path(u"no"_s)));  // TMPDIR is not made up
}

TEST(WorkFolder, StaleFoldersGoLiveOnesAndOthersStay) {
    test::Sandbox box;
    // A live folder of this process, an old one without a lock, a link named like one, and
    // folders that only begin with "plumo-" (another program's, a test's).
    auto live = WorkFolder::create();
    ASSERT_TRUE(std::holds_alternative<WorkFolder>(live));
    const QString livePath = std::get<WorkFolder>(live).path();
    // The name has the full form, "plumo-" and an upper-case UUID, and nobody holds a lock on the
    // folder. This is what removeStale() has to take, contents included.
    const QString stale = u"tmp/plumo-0C7B1E52-6F0A-4D7B-9A43-2E5D8C1F9B60"_s;
    const QString old = box.write(stale + u"/in.png"_s, "left by a killed Plumo");
    const QString target = box.write(u"elsewhere/keep.txt"_s, "not ours to remove");
    // The link has a name of the right form but leads to a folder elsewhere. Following it would
    // delete keep.txt, so both the link and its target must still be there afterwards.
    ASSERT_TRUE(QFile::link(box.path(u"elsewhere"_s),
                            box.path(u"tmp/plumo-5A1E0B7C-3D2F-4E6A-8B9C-0D1E2F3A4B5C"_s)));
    const QString other =
        box.write(u"tmp/plumo-9F8E7D6C-5B4A-4938-A7B6-C5D4E3F2A1B0/x"_s, "another user's");
    const bool chowned =
        ::geteuid() == 0 &&
        ::chown(QFile::encodeName(FilePaths::folderOf(other)).constData(), 65534, 65534) == 0;
    const QString notOurs = box.write(u"tmp/plumo-window-test-Xy12Ab/photo.jpg"_s, "a test's");
    // Apart from its last digit this differs from the stale name above only in letter case, so the
    // name has to be matched with case.
    const QString lowercase =
        box.write(u"tmp/plumo-0c7b1e52-6f0a-4d7b-9a43-2e5d8c1f9b61/x"_s, "not a name Plumo makes");
    const QString mine = box.write(u"tmp/plumo-notes/todo.txt"_s, "a user's own folder");

    EXPECT_EQ(WorkFolder::removeStale(), 1);
    EXPECT_FALSE(QFileInfo::exists(FilePaths::folderOf(old)));
    EXPECT_TRUE(QFileInfo(livePath).isDir());
    EXPECT_EQ(test::contents(target), "not ours to remove");
    EXPECT_TRUE(
        QFileInfo(box.path(u"tmp/plumo-5A1E0B7C-3D2F-4E6A-8B9C-0D1E2F3A4B5C"_s)).isSymLink());
    EXPECT_EQ(test::contents(notOurs), "a test's");
    EXPECT_EQ(test::contents(lowercase), "not a name Plumo makes");
    EXPECT_EQ(test::contents(mine), "a user's own folder");
    if (chowned) {
        EXPECT_TRUE(QFileInfo::exists(other));
    }
}

TEST(WorkFolder, AKilledCopyAcrossFileSystemsIsRemovedAtTheNextStart) {
    const auto shm = otherFileSystem();
    if (!shm) PLUMO_SKIP_MISSING("no /dev/shm");
    test::Sandbox box;
    const QString dest = shm->path() + u"/photo.png"_s;
    // A Plumo that is killed while it copies its result beside a destination on another file
    // system: the finished file is a FIFO that the test feeds, so the copy is under way for
    // as long as the test wants.
    const pid_t plumo = ::fork();
    // The child leaves through _exit, which runs no destructors. An ordinary exit from this block
    // would also destroy its copies of `box` and `shm` and delete folders that the parent still
    // uses.
    if (plumo == 0) {
        auto made = WorkFolder::create();
        if (!std::holds_alternative<WorkFolder>(made)) ::_exit(1);
        const QString finished = std::get<WorkFolder>(made).file(u"photo.png"_s);
        // Reading a FIFO blocks while it is empty and a writer has it open, which is how the
        // parent can stop the copy halfway.
        if (::mkfifo(QFile::encodeName(finished).constData(), 0600) != 0) ::_exit(1);
        (void)commitFile(finished, dest, false);
        ::_exit(0);
    }
    ASSERT_GT(plumo, 0);
    QString fifo;
    // Until the child has made its folder (a wait, not a measure).
    for (int i = 0; i < 6000 && fifo.isEmpty(); ++i) {
        // The loop makes up to 6000 rounds of 10 ms, about a minute. A slow machine gets its time
        // and a fast one goes on at once.
        for (const QString& name : box.leftovers())
            if (QFileInfo::exists(box.tmp() + u"/"_s + name + u"/photo.png"_s))
                fifo = box.tmp() + u"/"_s + name + u"/photo.png"_s;
        if (fifo.isEmpty()) ::usleep(10000);
    }
    ASSERT_FALSE(fifo.isEmpty());
    // Opening a FIFO for writing blocks until someone opens it for reading, so when this returns
    // the child has started to read.
    const int feed = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
    ASSERT_GE(feed, 0);
    // The writing end stays open until the child is dead. Closed earlier, it would signal the end
    // of the file, and the child would finish its copy as a success.
    ASSERT_EQ(::write(feed, "partial", 7), 7);
    const auto hidden = [&] {
        return QDir(shm->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    // Waits until the hidden copy exists, as a kill before that would leave nothing on the other
    // file system to clean up.
    for (int i = 0; i < 6000 && hidden().isEmpty(); ++i) ::usleep(10000);
    ::kill(plumo, SIGKILL);
    ::waitpid(plumo, nullptr, 0);
    ::close(feed);
    ASSERT_EQ(hidden().size(), 1);
    EXPECT_TRUE(hidden().first().startsWith(u".photo.png.plumo-"_s));
    EXPECT_EQ(box.leftovers().size(), 1);

    // waitpid has returned, so the child no longer holds its folder. The count of 1 is for the
    // work folder, and the hidden copy on the other file system goes with it without being
    // counted.
    EXPECT_EQ(WorkFolder::removeStale(), 1);
    EXPECT_TRUE(box.leftovers().isEmpty());
    EXPECT_TRUE(hidden().isEmpty());
}

TEST(CommitFile, MovesWithoutReplacing) {
    test::Sandbox box;
    const QString done = box.write(u"tmp/done.webp"_s, "new");
    const QString dest = box.write(u"out/photo.webp"_s, "old");
    // A refusal leaves the finished file where it was, which is why the same `done` can be
    // committed again under another name below.
    EXPECT_FAILS_WITH(commitFile(done, dest, false), ConvertError::exists(dest));
    EXPECT_EQ(test::contents(dest), "old");
    EXPECT_SUCCEEDS(commitFile(done, box.path(u"out/other.webp"_s), false));
    EXPECT_EQ(test::contents(box.path(u"out/other.webp"_s)), "new");
}

TEST(CommitFile, ReplacesWhenAllowed) {
    test::Sandbox box;
    const QString done = box.write(u"tmp/done.webp"_s, "new");
    const QString dest = box.write(u"out/photo.webp"_s, "old");
    EXPECT_SUCCEEDS(commitFile(done, dest, true));
    EXPECT_EQ(test::contents(dest), "new");
    EXPECT_FALSE(QFile::exists(done));
}

TEST(CommitFile, CrossesFileSystems) {
    const auto shm = otherFileSystem();
    if (!shm) PLUMO_SKIP_MISSING("no /dev/shm");
    test::Sandbox box;
    const QString done = shm->path() + u"/done.png"_s;
    {
        // The inner scope closes the file, which flushes all its bytes before commitFile() reads
        // them.
        QFile f(done);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300000, 'p'));
    }
    const QString dest = box.write(u"out/photo.png"_s, "old");
    // The taken name has to be noticed here too, although the file must be copied and not simply
    // moved.
    EXPECT_FAILS_WITH(commitFile(done, dest, false), ConvertError::exists(dest));
    EXPECT_EQ(test::contents(dest), "old");
    EXPECT_SUCCEEDS(commitFile(done, dest, true));
    EXPECT_EQ(test::contents(dest).size(), 300000);
    // No hidden copy left beside the destination.
    EXPECT_EQ(QDir(box.path(u"out"_s)).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"photo.png"_s});
}

TEST(CommitFile, PlumosMarkTravelsWithTheFileWhereverItCanGo) {
    const auto shm = otherFileSystem();
    if (!shm) PLUMO_SKIP_MISSING("no /dev/shm");
    test::Sandbox box;
    const SourceMark::Mark mark{u"0123456789abcdef"_s, u"fedcba9876543210"_s};
    const QString disk = test::makeDiskWithoutUserAttributes(box, u"fat"_s);
    QStringList destinations{box.path(u"same.webp"_s)};
    // The second destination is tried only where a disk without user attributes could be made. The
    // first one is tested in any case.
    if (!disk.isEmpty()) destinations << disk + u"/a.webp"_s;
    for (const QString& dest : destinations) {
        // Made anew on each round, because a successful commit moves the file away together with
        // its mark.
        const QString done = shm->path() + u"/done.webp"_s;
        {
            QFile f(done);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("webp");
        }
        ASSERT_TRUE(SourceMark::write(done, mark));
        EXPECT_SUCCEEDS(commitFile(done, dest, false));
        // Losing the mark is no failure: the commit succeeds and the contents are whole on both
        // disks. The condition below also asks whether `disk` is empty, because every path starts
        // with an empty string and the first destination would otherwise be taken for that disk.
        EXPECT_EQ(test::contents(dest), "webp");
        // Across file systems to one that takes it, the mark is copied; elsewhere it is lost.
        if (dest.startsWith(disk) && !disk.isEmpty())
            EXPECT_FALSE(SourceMark::marked(dest));
        else
            EXPECT_EQ(SourceMark::read(dest), mark);
    }
}

TEST(CommitFile, ReadOnlyDestinationFolderGivesAFrenchError) {
    test::Sandbox box;
    const QString done = box.write(u"tmp/done.png"_s, "x");
    const QString ro = test::makeReadOnlyFolder(box, u"ro"_s);
    if (ro.isEmpty()) GTEST_SKIP() << "no read-only folder can be made here";
    const Outcome o = commitFile(done, ro + u"/photo.png"_s, false);
    // A folder can be read-only through its permissions, which gives EACCES, or through a
    // read-only mount, which gives EROFS. Either is accepted.
    ASSERT_FALSE(o.ok());
    EXPECT_TRUE(o.error() == ConvertError::fromErrno(EACCES) ||
                o.error() == ConvertError::fromErrno(EROFS))
        << o.error().description().toStdString();
    // The finished file must survive the failure, or the result would be lost.
    EXPECT_TRUE(QFile::exists(done));
}

TEST(CommitFile, FullDiskLeavesNothingBehind) {
    test::Sandbox box;
    const QString disk = test::makeTinyDisk(box, u"disk"_s, 64);
    if (disk.isEmpty()) GTEST_SKIP() << "mounting a tiny disk needs root";
    // The finished file is on another file system, so it must be copied onto the full disk.
    const QString done = box.write(u"tmp/big.png"_s, QByteArray(512 * 1024, 'x'));
    // The file is 524,288 bytes, too large for the disk, so the copy starts and then runs out of
    // space.
    const Outcome o = commitFile(done, disk + u"/big.png"_s, false);
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.error(), ConvertError::fromErrno(ENOSPC));
    // Hidden entries are included, because a partial copy would carry a name with a leading dot.
    EXPECT_TRUE(
        QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(FilePaths, NamesAndUrls) {
    // Works on the text alone, as none of these folders has to exist: "." is dropped and ".."
    // removes the b before it.
    EXPECT_EQ(FilePaths::standardized(u"/a/./b/../c.webp"_s), u"/a/c.webp"_s);
    EXPECT_EQ(FilePaths::fileName(u"/a/b/photo.webp"_s), u"photo.webp"_s);
    EXPECT_EQ(FilePaths::folderOf(u"/a/b/photo.webp"_s), u"/a/b"_s);
    // Directly under the root the folder is "/", not an empty string.
    EXPECT_EQ(FilePaths::folderOf(u"/photo.webp"_s), u"/"_s);
    const QString url = FilePaths::toFileUrl(u"/tmp/été 1/a#b.jpg"_s);
    // Each é becomes its two UTF-8 bytes, C3 A9, and the space becomes %20. The # must be written
    // as %23, because left bare it would start a fragment and cut the name to "a".
    EXPECT_EQ(url, u"file:///tmp/%C3%A9t%C3%A9%201/a%23b.jpg"_s);
    EXPECT_EQ(FilePaths::fromFileUrl(url), u"/tmp/été 1/a#b.jpg"_s);
    EXPECT_EQ(FilePaths::fromFileUrl(u"https://example.org/a.jpg"_s), QString());
}

TEST(CommitFile, ANameTakenSinceThePlanGoesToTheNextFreeOneOrIsRefused) {
    test::Sandbox box;
    QDir().mkpath(box.path(u"out"_s));
    const QString dest = box.write(u"out/photo.webp"_s, "theirs");
    box.write(u"out/photo 2.webp"_s, "theirs too");
    // The cases share one folder and their order matters. The third places "photo 3.webp", so the
    // fourth, which starts from the taken "photo 2.webp", passes over 3 and ends at 4.
    const struct {
        QString destination;
        WhenTaken whenTaken;
        std::optional<QString> placedAt;  // none: refused with `exists`
    } cases[] = {
        {dest, WhenTaken::fail, std::nullopt},
        {dest, WhenTaken::skip, std::nullopt},
        {dest, WhenTaken::nextFree, box.path(u"out/photo 3.webp"_s)},
        // A planned numbered name goes on from its number.
        {box.path(u"out/photo 2.webp"_s), WhenTaken::nextFree, box.path(u"out/photo 4.webp"_s)},
        {box.path(u"out/free.webp"_s), WhenTaken::nextFree, box.path(u"out/free.webp"_s)},
    };
    for (const auto& c : cases) {
        // Written again on each round, since a successful commit has moved it away.
        const QString done = box.write(u"done.webp"_s, "ours");
        const Outcome o = commitFile(done, c.destination, false, c.whenTaken);
        if (!c.placedAt) {
            EXPECT_FAILS_WITH(o, ConvertError::exists(c.destination));
            continue;
        }
        EXPECT_SUCCEEDS(o);
        // movedTo() is set only when the file landed under another name than the one asked for, so
        // free.webp gives none.
        EXPECT_EQ(o.movedTo(), c.placedAt == c.destination ? std::nullopt : c.placedAt);
        EXPECT_EQ(test::contents(*c.placedAt), "ours");
    }
    EXPECT_EQ(test::contents(dest), "theirs");
    EXPECT_EQ(test::contents(box.path(u"out/photo 2.webp"_s)), "theirs too");
}

// Sixteen threads ask for the same name at once. If finding a free name and taking it were two
// separate steps, two writers could choose the same one and the later would overwrite the earlier.
TEST(CommitFile, ConcurrentWritersOfOneNameNeverMeet) {
    test::Sandbox box;
    QDir().mkpath(box.path(u"out"_s));
    const QString dest = box.path(u"out/photo.webp"_s);
    constexpr int kWriters = 16;
    std::vector<QString> finished;
    for (int i = 0; i < kWriters; ++i)
        finished.push_back(box.write(u"done%1.webp"_s.arg(i), QByteArray::number(i)));
    // Sized before the threads start. Each thread writes only its own element and the vector does
    // not grow, so no lock is needed.
    std::vector<std::optional<QString>> placed(kWriters);
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
        // i is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference and outlives the threads, which are joined before the function
        // ends.
        writers.emplace_back([&, i] {
            const Outcome o = commitFile(finished[size_t(i)], dest, false, WhenTaken::nextFree);
            // An empty movedTo() means that this writer got the plain name.
            if (o.ok()) placed[size_t(i)] = o.movedTo().value_or(dest);
        });
    }
    for (std::thread& t : writers) t.join();
    QSet<QString> names;
    for (int i = 0; i < kWriters; ++i) {
        ASSERT_TRUE(placed[size_t(i)]) << i;
        names.insert(*placed[size_t(i)]);
        // Every file must hold the number of its own writer. Together with the 16 distinct names
        // this shows that no result was replaced by another.
        EXPECT_EQ(test::contents(*placed[size_t(i)]), QByteArray::number(i));  // each its own
    }
    EXPECT_EQ(names.size(), kWriters);
    // Hidden files count as well, so a leftover helper file would raise the total above 16.
    EXPECT_EQ(QDir(box.path(u"out"_s)).entryList(QDir::Files | QDir::Hidden).size(), kWriters);
}

TEST(CommitFile, ANameTakenAcrossFileSystemsLeavesNoHiddenCopy) {
    if (!QDir(u"/dev/shm"_s).exists()) PLUMO_SKIP_MISSING("no /dev/shm");
    test::Sandbox box;
    QTemporaryDir shm(u"/dev/shm/plumo-test-XXXXXX"_s);
    ASSERT_TRUE(shm.isValid());
    const QString dest = box.write(u"out/photo.png"_s, "theirs");
    // skip comes first and is refused, which leaves the folder as it was. nextFree then places its
    // file as "photo 2.png".
    for (const WhenTaken whenTaken : {WhenTaken::skip, WhenTaken::nextFree}) {
        const QString done = shm.path() + u"/done.png"_s;
        // Opening with WriteOnly truncates, so the file left over from the refused round is simply
        // written again.
        QFile f(done);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ours");
        f.close();
        const Outcome o = commitFile(done, dest, false, whenTaken);
        EXPECT_EQ(o.ok(), whenTaken == WhenTaken::nextFree);
    }
    // Sorted by name, and a space comes before a dot, so "photo 2.png" stands first. A hidden copy
    // left by either round would appear as a further entry.
    EXPECT_EQ(QDir(box.path(u"out"_s)).entryList(QDir::Files | QDir::Hidden),
              (QStringList{u"photo 2.png"_s, u"photo.png"_s}));
    EXPECT_EQ(test::contents(box.path(u"out/photo 2.png"_s)), "ours");
    EXPECT_EQ(test::contents(dest), "theirs");
}
