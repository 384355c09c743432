/*
 * Checks the bookkeeping that keeps two tasks off the same file. claim() marks a file busy,
 * finish() releases it and remembers its modification time, and a later claim() succeeds once that
 * time has moved on. Both work on key(path), so different spellings of one path meet in the same
 * entry.
 */
#include "watch/WatchLedger.h"

#include "base/Utc.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// ReadWrite keeps the contents, where WriteOnly alone would truncate them. A failed assertion
// leaves only this helper, not the test that called it.
void setModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

}  // namespace

TEST(WatchLedger, ClaimKeepsASecondTaskOffTheFile) {
    test::Sandbox box;
    const QString photo = box.write(u"In/photo.jpg"_s, "x");
    WatchLedger ledger;
    EXPECT_TRUE(ledger.claim(photo));
    EXPECT_FALSE(ledger.claim(photo));
    // The same file under another spelling of its path.
    EXPECT_FALSE(ledger.claim(box.path(u"In/./sub/../photo.jpg"_s)));
    EXPECT_TRUE(ledger.busy.contains(WatchLedger::key(photo)));
}

TEST(WatchLedger, AFinishedFileComesBackOnlyOnceModified) {
    test::Sandbox box;
    const QString photo = box.write(u"In/photo.jpg"_s, "x");
    setModified(photo, QDateTime(QDate(2026, 1, 1), QTime(10, 0), plumo::utc()));
    WatchLedger ledger;
    ASSERT_TRUE(ledger.claim(photo));
    ledger.finish(photo);
    EXPECT_TRUE(ledger.busy.isEmpty());
    EXPECT_FALSE(ledger.claim(photo));
    // One second later is enough. Setting both times by hand keeps the result independent of the
    // clock and of how fast the test runs.
    setModified(photo, QDateTime(QDate(2026, 1, 1), QTime(10, 0, 1), plumo::utc()));
    EXPECT_TRUE(ledger.claim(photo));
}

TEST(WatchLedger, AFileGoneWhenFinishedIsTakenAgainWhenItReturns) {
    test::Sandbox box;
    const QString photo = box.write(u"In/photo.jpg"_s, "x");
    WatchLedger ledger;
    ASSERT_TRUE(ledger.claim(photo));
    ASSERT_TRUE(QFile::remove(photo));
    ledger.finish(photo);
    // With the file gone there is no time to remember, so distantPast is stored and the returning
    // file counts as newer.
    EXPECT_EQ(ledger.done.value(WatchLedger::key(photo)), WatchLedger::distantPast);
    box.write(u"In/photo.jpg"_s, "y");
    EXPECT_TRUE(ledger.claim(photo));
}
