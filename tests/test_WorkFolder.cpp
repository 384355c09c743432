#include "base/FilePaths.h"
#include "base/WorkFolder.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// A folder on another file system than the sandbox's: /dev/shm is a tmpfs on Linux.
std::unique_ptr<QTemporaryDir> otherFileSystem() {
    if (!QDir(u"/dev/shm"_s).exists()) return nullptr;
    auto dir = std::make_unique<QTemporaryDir>(u"/dev/shm/plumo-test-XXXXXX"_s);
    return dir->isValid() ? std::move(dir) : nullptr;
}

}  // namespace

TEST(WorkFolder, LivesInTmpdirAndIsRemovedWithItsContents) {
    test::Sandbox box;
    QString path;
    {
        auto made = WorkFolder::create();
        ASSERT_TRUE(std::holds_alternative<WorkFolder>(made));
        const WorkFolder& folder = std::get<WorkFolder>(made);
        path = folder.path();
        EXPECT_TRUE(path.startsWith(box.tmp() + u"/plumo-"_s));
        EXPECT_EQ(FilePaths::fileName(path).size(), 6 + 36);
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
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFileDevice::Permissions());
    EXPECT_FALSE(QFileInfo::exists(box.path(u"no"_s)));  // TMPDIR is not made up
}

TEST(WorkFolder, StaleFoldersGoLiveOnesAndOthersStay) {
    test::Sandbox box;
    // A live folder of this process, an old one without a lock, a link named like one.
    auto live = WorkFolder::create();
    ASSERT_TRUE(std::holds_alternative<WorkFolder>(live));
    const QString livePath = std::get<WorkFolder>(live).path();
    const QString old = box.write(u"tmp/plumo-0D3E5F1A-2B4C-4D6E-8F00-112233445566/in.png"_s,
                                  "left by a killed Plumo");
    const QString mine = box.write(u"tmp/plumo-notes/todo.txt"_s, "a user's own folder");
    const QString target = box.write(u"elsewhere/keep.txt"_s, "not ours to remove");
    ASSERT_TRUE(QFile::link(box.path(u"elsewhere"_s),
                            box.path(u"tmp/plumo-0D3E5F1A-2B4C-4D6E-8F00-AAAAAAAAAAAA"_s)));
    const QString other =
        box.write(u"tmp/plumo-99999999-2B4C-4D6E-8F00-112233445566/x"_s, "another user's");
    const bool chowned =
        ::geteuid() == 0 &&
        ::chown(QFile::encodeName(FilePaths::folderOf(other)).constData(), 65534, 65534) == 0;

    EXPECT_EQ(WorkFolder::removeStale(), 1);
    EXPECT_FALSE(QFileInfo::exists(FilePaths::folderOf(old)));
    EXPECT_TRUE(QFileInfo(livePath).isDir());
    EXPECT_EQ(test::contents(target), "not ours to remove");
    EXPECT_EQ(test::contents(mine), "a user's own folder");
    EXPECT_TRUE(
        QFileInfo(box.path(u"tmp/plumo-0D3E5F1A-2B4C-4D6E-8F00-AAAAAAAAAAAA"_s)).isSymLink());
    if (chowned) {
        EXPECT_TRUE(QFileInfo::exists(other));
    }
}

TEST(WorkFolder, AKilledCopyAcrossFileSystemsIsRemovedAtTheNextStart) {
    const auto shm = otherFileSystem();
    if (!shm) GTEST_SKIP() << "no /dev/shm";
    test::Sandbox box;
    const QString dest = shm->path() + u"/photo.png"_s;
    // A Plumo that is killed while it copies its result beside a destination on another file
    // system: the finished file is a FIFO that the test feeds, so the copy is under way for
    // as long as the test wants.
    const pid_t plumo = ::fork();
    if (plumo == 0) {
        auto made = WorkFolder::create();
        if (!std::holds_alternative<WorkFolder>(made)) ::_exit(1);
        const QString finished = std::get<WorkFolder>(made).file(u"photo.png"_s);
        if (::mkfifo(QFile::encodeName(finished).constData(), 0600) != 0) ::_exit(1);
        (void)commitFile(finished, dest, false);
        ::_exit(0);
    }
    ASSERT_GT(plumo, 0);
    QString fifo;
    // Until the child has made its folder (a wait, not a measure).
    for (int i = 0; i < 6000 && fifo.isEmpty(); ++i) {
        for (const QString& name : box.leftovers())
            if (QFileInfo::exists(box.tmp() + u"/"_s + name + u"/photo.png"_s))
                fifo = box.tmp() + u"/"_s + name + u"/photo.png"_s;
        if (fifo.isEmpty()) ::usleep(10000);
    }
    ASSERT_FALSE(fifo.isEmpty());
    const int feed = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
    ASSERT_GE(feed, 0);
    ASSERT_EQ(::write(feed, "partial", 7), 7);
    const auto hidden = [&] {
        return QDir(shm->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    for (int i = 0; i < 6000 && hidden().isEmpty(); ++i) ::usleep(10000);
    ::kill(plumo, SIGKILL);
    ::waitpid(plumo, nullptr, 0);
    ::close(feed);
    ASSERT_EQ(hidden().size(), 1);
    EXPECT_TRUE(hidden().first().startsWith(u".photo.png.plumo-"_s));
    EXPECT_EQ(box.leftovers().size(), 1);

    EXPECT_EQ(WorkFolder::removeStale(), 1);
    EXPECT_TRUE(box.leftovers().isEmpty());
    EXPECT_TRUE(hidden().isEmpty());
}

TEST(CommitFile, MovesWithoutReplacing) {
    test::Sandbox box;
    const QString done = box.write(u"tmp/done.webp"_s, "new");
    const QString dest = box.write(u"out/photo.webp"_s, "old");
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
    if (!shm) GTEST_SKIP() << "no /dev/shm";
    test::Sandbox box;
    const QString done = shm->path() + u"/done.png"_s;
    {
        QFile f(done);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300000, 'p'));
    }
    const QString dest = box.write(u"out/photo.png"_s, "old");
    EXPECT_FAILS_WITH(commitFile(done, dest, false), ConvertError::exists(dest));
    EXPECT_EQ(test::contents(dest), "old");
    EXPECT_SUCCEEDS(commitFile(done, dest, true));
    EXPECT_EQ(test::contents(dest).size(), 300000);
    // No hidden copy left beside the destination.
    EXPECT_EQ(QDir(box.path(u"out"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"photo.png"_s});
}

TEST(CommitFile, ReadOnlyDestinationFolderGivesAFrenchError) {
    test::Sandbox box;
    const QString done = box.write(u"tmp/done.png"_s, "x");
    const QString ro = test::makeReadOnlyFolder(box, u"ro"_s);
    if (ro.isEmpty()) GTEST_SKIP() << "no read-only folder can be made here";
    const Outcome o = commitFile(done, ro + u"/photo.png"_s, false);
    ASSERT_FALSE(o.ok());
    EXPECT_TRUE(o.error() == ConvertError::fromErrno(EACCES) || o.error() == ConvertError::fromErrno(EROFS))
        << o.error().description().toStdString();
    EXPECT_TRUE(QFile::exists(done));
}

TEST(CommitFile, FullDiskLeavesNothingBehind) {
    test::Sandbox box;
    const QString disk = test::makeTinyDisk(box, u"disk"_s, 64);
    if (disk.isEmpty()) GTEST_SKIP() << "mounting a tiny disk needs root";
    // The finished file is on another file system, so it must be copied onto the full disk.
    const QString done = box.write(u"tmp/big.png"_s, QByteArray(512 * 1024, 'x'));
    const Outcome o = commitFile(done, disk + u"/big.png"_s, false);
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.error(), ConvertError::fromErrno(ENOSPC));
    EXPECT_TRUE(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(FilePaths, NamesAndUrls) {
    EXPECT_EQ(FilePaths::standardized(u"/a/./b/../c.webp"_s), u"/a/c.webp"_s);
    EXPECT_EQ(FilePaths::fileName(u"/a/b/photo.webp"_s), u"photo.webp"_s);
    EXPECT_EQ(FilePaths::folderOf(u"/a/b/photo.webp"_s), u"/a/b"_s);
    EXPECT_EQ(FilePaths::folderOf(u"/photo.webp"_s), u"/"_s);
    const QString url = FilePaths::toFileUrl(u"/tmp/été 1/a#b.jpg"_s);
    EXPECT_EQ(url, u"file:///tmp/%C3%A9t%C3%A9%201/a%23b.jpg"_s);
    EXPECT_EQ(FilePaths::fromFileUrl(url), u"/tmp/été 1/a#b.jpg"_s);
    EXPECT_EQ(FilePaths::fromFileUrl(u"https://example.org/a.jpg"_s), QString());
}
