/*
 * Checks that the lists handed to a HistoryWriter end up in the store's file. A save may still be
 * waiting when save() returns, so the file is read only after flush() or after the writer is
 * destroyed.
 */
#include "batch/HistoryWriter.h"

#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// The constructor gives each entry a new id, so two calls with the same count do not make equal
// entries. That is why the tests compare sources only.
std::vector<HistoryEntry> entries(int count) {
    std::vector<HistoryEntry> list;
    for (int i = 0; i < count; ++i) {
        list.emplace_back(u"/p/%1.png"_s.arg(i), u"/p/%1.webp"_s.arg(i), u"WebP"_s, 100 + i);
    }
    return list;
}

// The sources, which say which entries and in what order.
QStringList sources(const std::vector<HistoryEntry>& list) {
    QStringList out;
    for (const HistoryEntry& entry : list) out << entry.source;
    return out;
}

QStringList stored(const QString& file) { return sources(HistoryStore(file).load()); }

}  // namespace

TEST(HistoryWriter, TheNewestSaveIsWhatTheFileHolds) {
    test::Sandbox box;
    const HistoryStore store(box.path(u"support/history.json"_s));
    HistoryWriter writer(store);
    // The saves follow each other without a wait; whatever happens to the first 49, the file must
    // end with the 50 entries of the last.
    for (int n = 1; n <= 50; ++n) writer.save(entries(n));
    writer.flush();
    EXPECT_EQ(stored(store.file()), sources(entries(50)));

    // Only the newest entries go to the file.
    writer.save(entries(HistoryStore::limit + 20));
    writer.flush();
    // The 20 entries at the end of the list are the ones cut.
    EXPECT_EQ(stored(store.file()), sources(entries(HistoryStore::limit)));
    writer.save({});
    writer.flush();
    EXPECT_TRUE(stored(store.file()).isEmpty());
}

TEST(HistoryWriter, WhatIsStillWaitingIsWrittenAtTheEnd) {
    test::Sandbox box;
    const HistoryStore store(box.path(u"history.json"_s));
    {
        // No flush() here: the writer's destructor, at the end of this block, has to write what is
        // waiting before the file is read.
        HistoryWriter writer(store);
        writer.save(entries(3));
    }
    EXPECT_EQ(stored(store.file()), sources(entries(3)));
}

TEST(HistoryWriter, ADamagedFileIsKeptAsideAsTheStoreDoes) {
    test::Sandbox box;
    const QString file = box.write(u"history.json"_s, "[{pas du JSON");
    HistoryStore store(file);
    // load() has to run before the writer is made: it notes the damage, and the save then moves
    // the old file aside.
    ASSERT_TRUE(store.load().empty());
    {
        HistoryWriter writer(store);
        writer.save(entries(1));
    }
    EXPECT_EQ(stored(file), sources(entries(1)));
    // The pattern needs a further dot after the name, so the new history.json itself is not
    // counted.
    EXPECT_EQ(QDir(box.path(QString())).entryList({u"history.json.*"_s}).size(), 1);
}
