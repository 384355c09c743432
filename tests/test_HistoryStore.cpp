/*
 * Checks the JSON history file from both sides: what save() writes, what load() accepts, and what
 * becomes of a file that does not load. The tests work in sandbox folders, mostly with entries
 * from entry(n), whose fields follow from n so that whole lists can be compared. For a damaged
 * file the order of calls matters: load() notes the failure and leaves the bytes alone, and the
 * next save() moves them aside before it writes. Later tests bring about a read-only folder and a
 * full disk, and feed decode() cut and altered bytes.
 */
#include "batch/HistoryStore.h"

#include "base/Json.h"
#include "base/StoreFile.h"
#include "base/Utc.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace plumo {
// GoogleTest finds this function by argument-dependent lookup, so it has to sit in the namespace
// of HistoryEntry. A failed comparison then prints the entry as JSON instead of raw bytes.
void PrintTo(const HistoryEntry& e, std::ostream* os) {
    *os << QString::fromUtf8(HistoryStore::encode({e})).toStdString();
}
}  // namespace plumo

namespace {

// The id and the date are overwritten with values worked out from n, so entry(1) built twice
// compares equal. With the id the constructor makes, two calls would give different entries.
HistoryEntry entry(int n) {
    HistoryEntry e(u"/photos/IMG_%1.HEIC"_s.arg(n), u"/photos/IMG_%1.webp"_s.arg(n),
                   OutputFormat::webp, 1000 + n);
    e.bytesOut = 500 + n;
    // n is padded with zeros to the 12 digits of the last group: 7 gives 000000000007.
    e.id = QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
    // entry(1) lies 1.234 s after the base, so its milliseconds have to survive the trip through
    // the file.
    e.date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL + n * 1234, plumo::utc());
    return e;
}

// Parses with Qt alone rather than with the store's own decoder, so that the format is checked
// independently. Bytes that are not a JSON array give an empty array.
QJsonArray fileArray(const QString& path) {
    return QJsonDocument::fromJson(StoreFile::read(path, 1 << 24).bytes).array();
}

// Hidden names are listed as well, so that a stray file left by a save shows up in the
// comparisons.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

}  // namespace

TEST(HistoryStore, WritesTheFileFormat) {
    test::Sandbox box;
    HistoryStore store(box.path(u"history.json"_s));
    HistoryEntry e(u"/home/léa/Mes photos/été #1.jpg"_s, u"/home/léa/Mes photos/été #1.webp"_s,
                   u"WebP"_s, 2048);
    e.id = QUuid::fromString(u"6f1d2c3b-4a59-4e8d-9c7b-112233445566"_s);
    e.date = QDateTime(QDate(2001, 1, 1), QTime(0, 1, 30, 250), plumo::utc());
    e.bytesOut = 1024;
    e.error = u"rien"_s;
    ASSERT_TRUE(store.save({e}));

    const QByteArray bytes = StoreFile::read(store.file(), 1 << 20).bytes;
    EXPECT_FALSE(bytes.contains('\n'));  // compact
    const QJsonObject o = fileArray(store.file()).at(0).toObject();
    // QJsonObject returns its keys sorted, so this checks which keys exist, not the order in which
    // they were written; the expected list has to be alphabetical.
    EXPECT_EQ(o.keys(), (QStringList{u"bytesIn"_s, u"bytesOut"_s, u"date"_s, u"error"_s,
                                     u"format"_s, u"id"_s, u"output"_s, u"source"_s}));
    EXPECT_EQ(o.value(u"id"_s).toString(), u"6f1d2c3b-4a59-4e8d-9c7b-112233445566"_s);
    // Dates are stored as seconds since 2001-01-01 00:00 UTC: 1 minute, 30 seconds and 250 ms make
    // 90.25.
    EXPECT_DOUBLE_EQ(o.value(u"date"_s).toDouble(), 90.25);
    // Paths are stored as percent-encoded file URLs. The é becomes its two UTF-8 bytes, %C3%A9,
    // and the # becomes %23, since a bare # would start a URL fragment and cut the name short.
    EXPECT_EQ(o.value(u"source"_s).toString(),
              u"file:///home/l%C3%A9a/Mes%20photos/%C3%A9t%C3%A9%20%231.jpg"_s);
    EXPECT_EQ(o.value(u"output"_s).toString(),
              u"file:///home/l%C3%A9a/Mes%20photos/%C3%A9t%C3%A9%20%231.webp"_s);
    EXPECT_EQ(o.value(u"bytesIn"_s).toInteger(), 2048);
    EXPECT_EQ(o.value(u"bytesOut"_s).toInteger(), 1024);

    // A second store on the same path shows that the entry comes back from the file and not from
    // anything the first store remembers.
    HistoryStore again(store.file());
    EXPECT_EQ(again.load(), std::vector<HistoryEntry>{e});
    EXPECT_FALSE(again.loadFailed());
}

TEST(HistoryStore, OptionalFieldsAreLeftOutAndReadBackEqual) {
    test::Sandbox box;
    HistoryStore store(box.path(u"history.json"_s));
    // The space and the bare percent sign in the name have to survive the conversion to a URL and
    // back.
    HistoryEntry bare(u"/a/b c%.png"_s, std::nullopt, u"PNG"_s, 0);
    // 2001 starts at 978,307,200,000 ms of Unix time, so this is 1 ms earlier and is stored as
    // about -0.001.
    bare.date = QDateTime::fromMSecsSinceEpoch(978'307'199'999LL,
                                               plumo::utc());  // just before 2001: negative
    ASSERT_TRUE(store.save({bare}));
    const QJsonObject o = fileArray(store.file()).at(0).toObject();
    EXPECT_FALSE(o.contains(u"output"_s));
    EXPECT_FALSE(o.contains(u"bytesOut"_s));
    EXPECT_FALSE(o.contains(u"error"_s));
    EXPECT_EQ(store.load(), std::vector<HistoryEntry>{bare});
}

TEST(HistoryStore, KeepsTheNewest300InOrder) {
    test::Sandbox box;
    HistoryStore store(box.path(u"history.json"_s));
    std::vector<HistoryEntry> entries;
    // One entry more than the limit. The front of the list counts as the newest, so entry(300),
    // the last one, is the one dropped.
    for (int n = 0; n < 301; ++n) entries.push_back(entry(n));
    ASSERT_TRUE(store.save(entries));
    const std::vector<HistoryEntry> loaded = store.load();
    ASSERT_EQ(loaded.size(), 300u);
    EXPECT_EQ(loaded, std::vector<HistoryEntry>(entries.begin(), entries.begin() + 300));
    EXPECT_EQ(entries.size(), 301u);  // the caller's list is not trimmed
}

TEST(HistoryStore, MissingFileLoadsEmptyAndSaveCreatesIt) {
    test::Sandbox box;
    HistoryStore store(box.path(u"history.json"_s));
    EXPECT_TRUE(store.load().empty());
    EXPECT_FALSE(store.loadFailed());
    // Saving an empty list still writes a file, holding an empty array.
    ASSERT_TRUE(store.save({}));
    EXPECT_EQ(StoreFile::read(store.file(), 100).bytes, "[]");
    EXPECT_EQ(entriesOf(box.path(QString())), (QStringList{u"history.json"_s, u"tmp"_s}));
}

TEST(HistoryStore, ReadsFilesOfTheOtherWriter) {
    // Upper-case identifiers, escaped slashes, a whole-number date, null optionals, unknown keys.
    test::Sandbox box;
    const QString file =
        box.write(u"history.json"_s, R"([{"id":"6F1D2C3B-4A59-4E8D-9C7B-112233445566",
        "date":0,"source":"file:\/\/\/a\/b.jpg","format":"JPEG","bytesIn":5,"output":null,
        "bytesOut":null,"error":"x","extra":{"k":1}}])");
    HistoryStore store(file);
    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 1u);
    // QUuid compares values, so the upper-case id in the file equals this lower-case one.
    EXPECT_EQ(loaded[0].id, QUuid::fromString(u"6f1d2c3b-4a59-4e8d-9c7b-112233445566"_s));
    EXPECT_EQ(loaded[0].date, QDateTime(QDate(2001, 1, 1), QTime(0, 0), plumo::utc()));
    EXPECT_EQ(loaded[0].source, u"/a/b.jpg"_s);
    EXPECT_FALSE(loaded[0].output);
    EXPECT_EQ(loaded[0].error, u"x"_s);
}

TEST(HistoryStore, AFileThatDoesNotLoadIsKeptAsideAtTheNextSave) {
    // A valid entry from which most cases below are made by a single replacement, so that only the
    // replaced part can be the reason for the refusal.
    const QByteArray good =
        R"({"id":"6f1d2c3b-4a59-4e8d-9c7b-112233445566","date":1.5,"source":"file:///a/b.jpg","format":"JPEG","bytesIn":5})";
    const auto withEntry = [&](const QByteArray& object) { return "[" + object + "]"; };
    // QByteArray::replace() changes the array in place, so it works on a copy and leaves the good
    // entry intact for the next case.
    const auto replaced = [&](const char* from, const char* to) {
        QByteArray o = good;
        return withEntry(o.replace(from, to));
    };
    // One bad entry refuses the whole file. The cases pin down the strict parts: an id with its
    // hyphens in place and no braces, a numeric date, a whole number of bytes, a source that is an
    // absolute file URL without a host, and a format given as text.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "garbage"},
        {"truncated", withEntry(good).left(40)},
        {"top level is an object", "{\"entries\":[]}"},
        {"entry is not an object", "[1]"},
        {"missing bytesIn", replaced(",\"bytesIn\":5", "")},
        {"missing id", replaced("\"id\":\"6f1d2c3b-4a59-4e8d-9c7b-112233445566\",", "")},
        {"malformed id", replaced("6f1d2c3b-4a59", "6f1d2c3b4a59-")},
        {"id with braces", replaced("\"6f1d2c3b-4a59-4e8d-9c7b-112233445566\"",
                                    "\"{6f1d2c3b-4a59-4e8d-9c7b-112233445566}\"")},
        {"date as text", replaced("1.5", "\"2024-01-01\"")},
        {"fractional size", replaced("\"bytesIn\":5", "\"bytesIn\":5.5")},
        {"source not a file URL", replaced("file:///a/b.jpg", "https://example.com/b.jpg")},
        {"source not a URL", replaced("file:///a/b.jpg", "/a/b.jpg")},
        {"source a relative file URL", replaced("file:///a/b.jpg", "file:b.jpg")},
        {"source on another host", replaced("file:///a/b.jpg", "file://server/a/b.jpg")},
        {"format of a newer kind", replaced("\"JPEG\"", "{\"label\":\"JPEG\"}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a sandbox of its own, so that the count of files at the end sees the copy
        // of this case alone.
        test::Sandbox box;
        const QString file = box.write(u"history.json"_s, c.bytes);
        HistoryStore store(file);
        EXPECT_TRUE(store.load().empty());
        EXPECT_TRUE(store.loadFailed());
        // Nothing moves until there is something to save.
        EXPECT_EQ(StoreFile::read(file, 1 << 20).bytes, c.bytes);

        // The failure noted by load() makes this save move the old file first. Its bytes must
        // arrive under the new name unchanged, and keptAside() then gives that name.
        ASSERT_TRUE(store.save({entry(1)}));
        ASSERT_TRUE(store.keptAside());
        EXPECT_TRUE(store.keptAside()->startsWith(file + u".illisible-"_s));
        EXPECT_EQ(StoreFile::read(*store.keptAside(), 1 << 20).bytes, c.bytes);
        EXPECT_EQ(store.load(), std::vector<HistoryEntry>{entry(1)});

        // Once aside, later saves just write.
        ASSERT_TRUE(store.save({entry(2)}));
        // If the second save had moved a file aside again, there would be four entries.
        EXPECT_EQ(entriesOf(box.path(QString())).size(), 3);  // history.json, the aside copy, tmp
    }
}

TEST(HistoryStore, SomethingThatIsNotAFileIsKeptAsideToo) {
    test::Sandbox box;
    const QString file = box.path(u"history.json"_s);
    // A folder takes the place of the file. It cannot be read as one, so it is handled like a
    // damaged file and moved away as it is.
    ASSERT_TRUE(QDir().mkpath(file));
    HistoryStore store(file);
    EXPECT_TRUE(store.load().empty());
    EXPECT_TRUE(store.loadFailed());
    ASSERT_TRUE(store.save({entry(3)}));
    EXPECT_TRUE(QFileInfo(*store.keptAside()).isDir());
    EXPECT_EQ(store.load(), std::vector<HistoryEntry>{entry(3)});
}

TEST(HistoryStore, RefusesToOverwriteWhatItCouldNotKeepAside) {
    test::Sandbox box;
    // A damaged store in a folder that turns read-only after loading: a remounted tmpfs for
    // root (who ignores modes), a chmod otherwise.
    QString folder = test::makeTinyDisk(box, u"disk"_s, 64);
    // An empty name means that no disk could be mounted; an ordinary folder and its permissions
    // then do the same job.
    const bool mounted = !folder.isEmpty();
    if (!mounted) {
        folder = box.path(u"folder"_s);
        QDir().mkpath(folder);
    }
    const QString file = folder + u"/history.json"_s;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[{\"truncated");
    f.close();
    HistoryStore store(file);
    EXPECT_TRUE(store.load().empty());
    // The folder turns read-only only now: the damaged file had to be written first, and load()
    // had to note the failure so that the save has something to move aside.
    if (mounted) {
        ASSERT_EQ(test::run(u"mount"_s, {u"-o"_s, u"remount,ro"_s, folder}), 0);
    } else {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    QString error;
    // When the old file cannot be moved, save() has to give up before writing, or it would destroy
    // the only copy of those bytes.
    EXPECT_FALSE(store.save({entry(1)}, &error));
    EXPECT_EQ(
        error,
        u"L’ancien historique, illisible, n’a pas pu être mis de côté : rien n’a été enregistré."_s);
    EXPECT_EQ(StoreFile::read(file, 100).bytes, "[{\"truncated");
    EXPECT_TRUE(store.loadFailed());  // still owed a move
}

TEST(HistoryStore, WriteFailuresAreReportedAndKeepTheOldFile) {
    test::Sandbox box;
    const QString disk = test::makeTinyDisk(box, u"disk"_s, 16);
    if (disk.isEmpty()) GTEST_SKIP() << "mounting a tiny disk needs root";
    HistoryStore store(disk + u"/history.json"_s);
    // One entry fits on the disk and 300 do not, so the second save fails while a good file is
    // already in place.
    ASSERT_TRUE(store.save({entry(1)}));
    std::vector<HistoryEntry> many;
    for (int n = 0; n < 300; ++n) many.push_back(entry(n));
    QString error;
    EXPECT_FALSE(store.save(many, &error));
    EXPECT_EQ(error, u"Il n’y a plus assez de place sur le disque."_s);
    // A failed write must leave the previous list whole and loadable.
    EXPECT_EQ(store.load(), std::vector<HistoryEntry>{entry(1)});
}

TEST(HistoryStore, RecreatesAMissingFolder) {
    test::Sandbox box;
    HistoryStore store(box.path(u"gone/Plumo/history.json"_s));
    ASSERT_TRUE(store.save({entry(4)}));
    EXPECT_EQ(store.load(), std::vector<HistoryEntry>{entry(4)});
}

TEST(HistoryStore, EveryDamagedVariantOfAFileIsRefusedWhole) {
    // Cut a good file at every length and flip each byte: each variant loads whole or not at
    // all, and never crashes.
    const QByteArray good = HistoryStore::encode({entry(1), entry(2)});
    // An altered byte can still leave readable JSON, as when a p in a path becomes *. Then both
    // entries must come out, or none. An exception other than Json::Error is not caught here and
    // fails the test.
    const auto check = [&](const QByteArray& bytes) {
        try {
            const auto entries = HistoryStore::decode(bytes);
            EXPECT_TRUE(entries.empty() || entries.size() == 2u);  // e.g. a digit changed
        } catch (const Json::Error&) {
        }
    };
    // Each prefix is shorter than the whole and so lacks the closing bracket; all of them must
    // throw, including the empty one at n = 0.
    for (qsizetype n = 0; n < good.size(); ++n) {
        EXPECT_THROW(HistoryStore::decode(good.left(n)), Json::Error) << n;
        QByteArray flipped = good;
        // XOR with a mask that is not zero always changes the byte, and the length stays the same.
        flipped[n] = char(flipped[n] ^ 0x5a);
        check(flipped);
    }
}
