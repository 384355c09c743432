#include "watch/FileChanges.h"

#include "base/StoreFile.h"

#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace plumo;

TEST(FileChanges, AWriteAReplacementAndARemovalAreEachToldOnce) {
    test::Sandbox box;
    const QString file = box.write(u"support/watched.json"_s, "[]");
    FileChanges changes(file, 50ms);
    ASSERT_TRUE(changes.isWatching());
    int told = 0;
    QObject::connect(&changes, &FileChanges::changed, [&] { ++told; });

    // Saved atomically, as every store is: a burst of events, told once.
    ASSERT_TRUE(StoreFile::writeAtomically(file, "[1]"));
    ASSERT_TRUE(test::waitUntil([&] { return told == 1; }));
    // Another file of the folder is not ours.
    box.write(u"support/history.json"_s, "[]");
    test::spin(300ms);
    EXPECT_EQ(told, 1);
    // Written in place, then removed.
    box.write(u"support/watched.json"_s, "[2]");
    ASSERT_TRUE(test::waitUntil([&] { return told == 2; }));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(test::waitUntil([&] { return told == 3; }));
}

TEST(FileChanges, AFolderThatCannotBeWatchedSaysSo) {
    test::Sandbox box;
    FileChanges changes(box.path(u"nowhere/watched.json"_s));
    EXPECT_FALSE(changes.isWatching());
}
