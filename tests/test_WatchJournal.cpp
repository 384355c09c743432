/*
 * Follows the records of watched files through a journal: taken, given a planned output, finished,
 * then pruned or dropped. A plan needs a record that take() has made, so the sequences start
 * there. Some tests stay in memory, while others save to a sandbox and load through a second
 * object to prove what reaches the disk. Decoding is strict, and a journal that does not decode is
 * moved aside instead of being overwritten.
 */
#include "watch/WatchJournal.h"

#include "base/Json.h"

#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

using State = WatchJournal::State;

// Nanosecond times beyond what a JSON number holds exactly.
constexpr qint64 late = 1'767'225'600'123'456'789;

}  // namespace

TEST(WatchJournal, RecordsSurviveTheirFileToTheNanosecond) {
    test::Sandbox box;
    WatchJournal journal(box.path(u"watch-journal.json"_s));
    // At about 1.77e18 neighbouring doubles lie 256 apart, so `late` and `late + 1` would become
    // the same JSON number. Using both shows that single nanoseconds survive.
    journal.take(u"/In/a.jpg"_s, late);
    journal.plan(u"/In/a.jpg"_s, u"/In/Convertis/a.webp"_s);
    journal.take(u"/In/b.jpg"_s, late + 1);
    // The last argument becomes the record's `changed`, the value that prune() compares with a
    // position.
    journal.finish(u"/In/b.jpg"_s, late + 1, quint64(late) + 7);
    ASSERT_TRUE(journal.save());

    WatchJournal again(journal.file());
    again.load();
    EXPECT_EQ(again.records(), journal.records());
    ASSERT_EQ(again.records().size(), 2u);
    EXPECT_EQ(again.records()[0].modified, late);
    EXPECT_EQ(again.records()[1].changed, quint64(late) + 7);
    // b.jpg is finished, so only a.jpg is still listed as taken, and only its planned output is
    // known.
    EXPECT_EQ(again.taken(), QStringList{u"/In/a.jpg"_s});
    EXPECT_EQ(again.outputs(), QSet<QString>{u"/In/Convertis/a.webp"_s});
}

// The modification time acts as the version of a file: 10 given twice keeps the plan, 11 clears
// it. The path is the key, so a new version replaces the record and the count stays at one.
TEST(WatchJournal, ATakenFileKeepsItsPlannedOutputUntilItChanges) {
    WatchJournal journal;
    journal.take(u"/In/a.jpg"_s, 10);
    journal.plan(u"/In/a.jpg"_s, u"/In/Convertis/a.webp"_s);
    // Taken again at the same version (a restart): the plan stands.
    journal.take(u"/In/a.jpg"_s, 10);
    // Asserted because the next line reads through the pointer.
    ASSERT_NE(journal.find(u"/In/a.jpg"_s), nullptr);
    EXPECT_EQ(journal.find(u"/In/a.jpg"_s)->output, u"/In/Convertis/a.webp"_s);
    // A new version is a new file: no output yet.
    journal.take(u"/In/a.jpg"_s, 11);
    EXPECT_EQ(journal.find(u"/In/a.jpg"_s)->output, std::nullopt);
    EXPECT_EQ(journal.records().size(), 1u);
    // A finished file taken again (modified since) is taken.
    journal.finish(u"/In/a.jpg"_s, 11, 20);
    journal.take(u"/In/a.jpg"_s, 12);
    EXPECT_EQ(journal.find(u"/In/a.jpg"_s)->state, State::taken);
    journal.drop(u"/In/a.jpg"_s);
    EXPECT_TRUE(journal.records().empty());
    // Planning a file that is not taken does nothing.
    journal.plan(u"/In/b.jpg"_s, u"/In/Convertis/b.webp"_s);
    EXPECT_TRUE(journal.records().empty());
}

TEST(WatchJournal, FinishedFilesGoOnceThePositionIsPastThem) {
    WatchJournal journal;
    journal.take(u"/In/taken.jpg"_s, 1);
    journal.take(u"/In/old.jpg"_s, 1);
    journal.finish(u"/In/old.jpg"_s, 1, 100);
    journal.take(u"/In/recent.jpg"_s, 1);
    journal.finish(u"/In/recent.jpg"_s, 1, 300);
    // old.jpg changed at 100, before position 200, so a rescan from there would not meet it again
    // and its record can go. recent.jpg changed at 300 and has to stay, or the rescan would take
    // it a second time. taken.jpg is unfinished and stays whatever the position.
    journal.prune(200);
    QStringList left;
    for (const WatchJournal::Record& r : journal.records()) left << r.path;
    EXPECT_EQ(left, (QStringList{u"/In/taken.jpg"_s, u"/In/recent.jpg"_s}));
    // Without a saved position no rescan comes: every finished file goes, taken ones stay.
    journal.prune(std::nullopt);
    EXPECT_EQ(journal.taken(), QStringList{u"/In/taken.jpg"_s});
    EXPECT_EQ(journal.records().size(), 1u);
}

TEST(WatchJournal, AMissingFileIsEmptyAndADamagedOneIsKeptAside) {
    test::Sandbox box;
    WatchJournal missing(box.path(u"none/watch-journal.json"_s));
    missing.load();
    EXPECT_TRUE(missing.records().empty());

    // This is valid JSON, but the record lacks its state and time, so it is the decoding of the
    // record that fails.
    const QString file = box.write(u"support/watch-journal.json"_s, R"([{"path":"/In/a.jpg"}])");
    WatchJournal damaged(file);
    damaged.load();
    EXPECT_TRUE(damaged.records().empty());
    const QStringList aside = QDir(box.path(u"support"_s)).entryList({u"watch-journal.json.*"_s});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(test::contents(box.path(u"support/"_s) + aside[0]),
              QByteArray(R"([{"path":"/In/a.jpg"}])"));
    // Nothing changed: nothing written.
    EXPECT_TRUE(damaged.save());
    // The damaged file was moved, not copied, and a save with nothing to write succeeds without
    // creating a new one.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(WatchJournal, DecodingRefusesWhatIsNotAJournal) {
    // In turn: an object where an array is expected, an unknown state, a time given as a number
    // instead of a string, and a finished record without its change time.
    for (const QByteArray& bytes :
         {QByteArray("{}"), QByteArray(R"([{"path":"a","state":"lost","modified":"1"}])"),
          QByteArray(R"([{"path":"a","state":"taken","modified":12}])"),
          QByteArray(R"([{"path":"a","state":"finished","modified":"1"}])")}) {
        EXPECT_THROW(WatchJournal::decode(bytes), Json::Error) << bytes.constData();
    }
}
