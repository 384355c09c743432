/*
 * Checks how PresetStore writes a list of presets to one JSON file and reads it back, and above
 * all what it does when that is impossible. A file that does not load gives an empty list marked
 * unreadable, and the next save moves it aside under a new name before writing. A save that fails
 * must leave the earlier file untouched. Each test works in its own sandbox, so the files found
 * there come from that test alone.
 */
#include "presets/PresetStore.h"

#include "base/StoreFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// The same two presets at every call: a fixed date, since a store keeps dates to the second and
// a test that straddles a second would otherwise compare two different lists.
std::vector<Preset> twoPresets() {
    // UTC and whole seconds, so the date read back equals the one written whatever the machine's
    // time zone.
    const QDateTime made(QDate(2026, 3, 14), QTime(9, 26, 53), QTimeZone::utc());
    // The two presets are of different kinds and fill in optional parts such as the icon and the
    // selective metadata, so a field lost in the round trip shows up in the comparison.
    Preset image(u"a1"_s, u"Photos"_s,
                 ImageOptions(OutputFormat::png, 80, false, std::nullopt,
                              MetadataHandling::selective({u"gps"_s})),
                 made);
    image.icon = u"camera"_s;
    VideoOptions video(VideoFormat::webm, VideoCodec::vp9, VideoQuality::high, 720, 1.5, 9.25,
                       false);
    return {image, Preset(u"b2"_s, u"Clips"_s, video, made)};
}

// Gives the names, not the paths, of what was set aside. Folders and special files are listed too,
// because whatever stood in the store's place can be moved, not only a regular file.
QStringList asideFiles(const QString& folder) {
    return QDir(folder).entryList({u"presets.json.illisible-*"_s},
                                  QDir::Files | QDir::Dirs | QDir::System);
}

}  // namespace

TEST(PresetStore, SavesAndLoadsTheWholeList) {
    test::Sandbox box;
    const PresetStore store{box.path(u"deep/Plumo/presets.json"_s)};  // the folder is made
    EXPECT_TRUE(store.load().presets.empty());
    // A missing file is a normal first start: empty, but not unreadable. The flag is for something
    // that exists and does not load.
    EXPECT_FALSE(store.load().unreadable);
    QString error;
    ASSERT_TRUE(store.save(twoPresets(), &error)) << error.toStdString();
    const PresetStore::Loaded loaded = store.load();
    EXPECT_FALSE(loaded.unreadable);
    EXPECT_EQ(loaded.presets, twoPresets());
    const QByteArray text = StoreFile::read(store.file, 1 << 20).bytes;
    EXPECT_TRUE(text.startsWith("["));
    EXPECT_TRUE(text.contains("\"keep_fields\""));
    ASSERT_TRUE(store.save({}));
    EXPECT_TRUE(store.load().presets.empty());
    // Saving an empty list keeps the file rather than deleting it. Hidden files are listed as
    // well, so a temporary file left by a save would be seen.
    EXPECT_EQ(QDir(box.path(u"deep/Plumo"_s)).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"presets.json"_s});
}

TEST(PresetStore, WhatDoesNotLoadGivesAnEmptyListAndIsKeptAsideAtTheNextSave) {
    // A valid list of one preset, from which the cut case below drops the last three bytes.
    const QByteArray one = Preset::encodeList({twoPresets()[0]});
    // Two of these cases hold a complete built-in followed by a bad entry or altered in one word:
    // a single bad entry makes the whole list unreadable, and no partial list is returned.
    const QByteArray cases[] = {
        "pas du JSON",
        "{}",
        "[{\"id\": \"x\"}]",
        one.left(one.size() - 3),                                     // cut short
        "[" + Preset::builtIn()[0].encode() + ", {\"version\": 2}]",  // a newer entry
        "[" + Preset::builtIn()[0].encode().replace("\"webp\"", "\"jxl\"") +
            "]",  // an unknown format
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(80).toStdString());
        // A new sandbox at each turn, so the count of files set aside starts from zero for each
        // case.
        test::Sandbox box;
        const PresetStore store{box.write(u"presets.json"_s, bytes)};
        const PresetStore::Loaded loaded = store.load();
        EXPECT_TRUE(loaded.presets.empty());
        EXPECT_TRUE(loaded.unreadable);
        ASSERT_TRUE(store.save(twoPresets()));
        EXPECT_EQ(store.load().presets, twoPresets());
        const QStringList aside = asideFiles(box.path(QString()));
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(StoreFile::read(box.path(aside[0]), 1 << 20).bytes, bytes);
        // A store that loads is simply replaced.
        ASSERT_TRUE(store.save({}));
        // Still one: the second save found a file that loads and replaced it without keeping a
        // copy.
        EXPECT_EQ(asideFiles(box.path(QString())).size(), 1);
    }
}

TEST(PresetStore, ThingsThatAreNotStoreFiles) {
    test::Sandbox box;
    const QString folder = box.path(u"a"_s);
    QDir().mkpath(folder + u"/presets.json"_s);
    const PresetStore asFolder{folder + u"/presets.json"_s};
    EXPECT_TRUE(asFolder.load().unreadable);
    // The folder in the way is moved aside like a bad file, which frees the name for the real
    // store.
    ASSERT_TRUE(asFolder.save(twoPresets()));
    EXPECT_EQ(asFolder.load().presets, twoPresets());
    EXPECT_EQ(asideFiles(folder).size(), 1);

    QDir().mkpath(box.path(u"b"_s));
    const PresetStore asFifo{box.path(u"b/presets.json"_s)};
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
    // open would block the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(asFifo.file).constData(), 0600), 0);
    EXPECT_TRUE(asFifo.load().unreadable);  // and no hang

    const PresetStore huge{box.write(u"c/presets.json"_s, QByteArray())};
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(QFile::resize(huge.file, PresetStore::maxFileBytes + 1));  // sparse
    EXPECT_TRUE(huge.load().unreadable);
}

TEST(PresetStore, AFailedWriteLeavesTheFileAsItWas) {
    test::Sandbox box;
    const QString disk = test::makeTinyDisk(box, u"disk"_s, 64);
    if (disk.isEmpty()) GTEST_SKIP() << "mounting a tiny disk needs root";
    const PresetStore store{disk + u"/presets.json"_s};
    ASSERT_TRUE(store.save(twoPresets()));
    std::vector<Preset> many;
    // 400 presets, the same two in turn, to make a list too large for the disk that just took two.
    for (int i = 0; i < 400; ++i) many.push_back(twoPresets()[i % 2]);
    QString error;
    EXPECT_FALSE(store.save(many, &error));
    EXPECT_EQ(error, u"Il n’y a plus assez de place sur le disque."_s);
    // The two presets saved first still load, so the failed write did not cut or empty the file.
    // The listing below shows that no partial file stays behind either.
    EXPECT_EQ(store.load().presets, twoPresets());
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{u"presets.json"_s});
}
