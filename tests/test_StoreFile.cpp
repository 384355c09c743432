/*
 * Checks the small file layer under the stores: bounded reading, atomic writing, and moving an
 * unreadable file out of the way. Reads return a status with the bytes, so a caller can tell a
 * missing file from one that is too large or not a regular file. The write tests look at the
 * folder as well as the content, since a temporary left behind would be a failure even when the
 * data is right.
 */
#include "base/StoreFile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace plumo;

TEST(StoreFile, ReadsOnlySmallRegularFiles) {
    test::Sandbox box;
    const QString ok = box.write(u"a.json"_s, "[1]");
    const QString big = box.write(u"big.json"_s, QByteArray(2000, ' '));
    const QString fifo = box.path(u"fifo"_s);
    // Opening a FIFO for reading normally blocks until something writes to it, so the kind of file
    // has to be checked without such an open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile::link(fifo, box.path(u"link-to-fifo"_s));

    EXPECT_EQ(StoreFile::read(ok, 1000).status, StoreFile::ReadStatus::ok);
    EXPECT_EQ(StoreFile::read(ok, 1000).bytes, "[1]");
    // 2000 bytes against a limit of 1000.
    EXPECT_EQ(StoreFile::read(big, 1000).status, StoreFile::ReadStatus::tooLarge);
    EXPECT_EQ(StoreFile::read(fifo, 1000).status, StoreFile::ReadStatus::notRegular);  // no hang
    EXPECT_EQ(StoreFile::read(box.path(u"link-to-fifo"_s), 1000).status, StoreFile::ReadStatus::notRegular);
    EXPECT_EQ(StoreFile::read(box.path(QString()), 1000).status, StoreFile::ReadStatus::notRegular);
    EXPECT_EQ(StoreFile::read(box.path(u"none"_s), 1000).status, StoreFile::ReadStatus::missing);
}

TEST(StoreFile, WritesAtomicallyAndLeavesNoTemporary) {
    test::Sandbox box;
    const QString p = box.write(u"store/x.json"_s, "old");
    ASSERT_TRUE(StoreFile::writeAtomically(p, "new"));
    EXPECT_EQ(StoreFile::read(p, 100).bytes, "new");
    // Hidden files are listed too, so a temporary whose name starts with a dot would be noticed.
    EXPECT_EQ(QDir(box.path(u"store"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"x.json"_s});
}

TEST(StoreFile, FailedWriteKeepsTheOldFile) {
    test::Sandbox box;
    // A small real disk makes the write fail for lack of space, which a permission error could not
    // imitate. The test is skipped where it cannot be mounted.
    const QString disk = test::makeTinyDisk(box, u"disk"_s, 16);
    if (disk.isEmpty()) GTEST_SKIP() << "mounting a tiny disk needs root";
    const QString p = disk + u"/x.json"_s;
    ASSERT_TRUE(StoreFile::writeAtomically(p, "old"));
    QString error;
    // 64 KiB do not fit. The failure has to leave the old content readable, fill in the message,
    // and remove what was partly written.
    EXPECT_FALSE(StoreFile::writeAtomically(p, QByteArray(64 * 1024, 'x'), &error));
    EXPECT_EQ(error, u"Il n’y a plus assez de place sur le disque."_s);
    EXPECT_EQ(StoreFile::read(p, 100).bytes, "old");
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{u"x.json"_s});
}

TEST(StoreFile, KeepAsideMovesTheFileBesideUnderAName) {
    test::Sandbox box;
    const QString p = box.write(u"history.json"_s, "garbage");
    const auto aside = StoreFile::keepAside(p);
    ASSERT_TRUE(aside);
    EXPECT_TRUE(aside->startsWith(p + u".illisible-"_s));
    EXPECT_FALSE(QFile::exists(p));
    EXPECT_EQ(StoreFile::read(*aside, 100).bytes, "garbage");
    // The same name is written and set aside again straight away, so the two kept files need
    // distinct names even when made moments apart.
    box.write(u"history.json"_s, "again");
    const auto second = StoreFile::keepAside(p);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *aside);  // never overwrites an earlier one
    // With no file to move there is no new name to return.
    EXPECT_EQ(StoreFile::keepAside(box.path(u"none.json"_s)), std::nullopt);
}
