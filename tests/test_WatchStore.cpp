/*
 * Checks how the list of watched folders is written, read back and protected from loss. The saved
 * form is compared byte for byte, and reading is strict about keys and types. A file that does not
 * load gives an empty list and sets loadFailed(), and the next save() puts the old file aside
 * before writing the new one.
 */
#include "watch/WatchStore.h"

#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// QUuid::fromString gives a null id for malformed text without any error, so the ids passed here
// must be well formed.
WatchedFolder folder(const char* id, const QString& path, const QString& preset) {
    WatchedFolder f;
    f.id = QUuid::fromString(QLatin1String(id));
    f.path = path;
    f.presetID = preset;
    return f;
}

// The pattern asks for more after "watched.json", so the live file is not counted. It finds only
// stores kept under support/ in the sandbox.
QStringList asideFiles(const test::Sandbox& box) {
    return QDir(box.path(u"support"_s)).entryList({u"watched.json.illisible-*"_s});
}

}  // namespace

TEST(WatchStore, WritesThePlainCompactFormWithUpperCaseIds) {
    test::Sandbox box;
    WatchStore store(box.path(u"support/watched.json"_s));
    const std::vector<WatchedFolder> folders = {
        folder("6f1c2a4e-0b7d-4c39-9a51-2f7e8d3c1b00", u"/home/a/Téléchargements"_s, u"web-webp"_s),
        folder("00000000-0000-4000-8000-00000000000a", u"/srv/in"_s, u"audio-aac"_s)};
    ASSERT_TRUE(store.save(folders));
    // The exact bytes fix the key order, the absence of spaces, the plain slashes and the
    // unescaped UTF-8 accents. The ids were given in lower case and must come out in upper case.
    EXPECT_EQ(test::contents(store.file()),
              QByteArray("[{\"id\":\"6F1C2A4E-0B7D-4C39-9A51-2F7E8D3C1B00\",\"path\":\"/home/a/"
                         "Téléchargements\",\"presetID\":\"web-webp\"},{\"id\":\"00000000-0000-"
                         "4000-8000-00000000000A\",\"path\":\"/srv/in\",\"presetID\":\"audio-"
                         "aac\"}]"));
    // A fresh store reads the file, so nothing held in memory can help. The ids compare equal
    // because QUuid holds a value, not the spelling.
    EXPECT_EQ(WatchStore(store.file()).load(), folders);
}

TEST(WatchStore, ReadsEitherCaseOfId) {
    const auto read = WatchStore::decode(
        R"([{"id":"6f1c2a4e-0b7d-4c39-9a51-2f7e8d3c1b00","path":"/in","presetID":"web-jpeg"}])");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, QUuid::fromString(u"6F1C2A4E-0B7D-4C39-9A51-2F7E8D3C1B00"_s));
    EXPECT_EQ(read[0].presetID, u"web-jpeg"_s);
}

TEST(WatchStore, AMissingFileIsAnEmptyList) {
    test::Sandbox box;
    WatchStore store(box.path(u"support/watched.json"_s));
    EXPECT_TRUE(store.load().empty());
    EXPECT_FALSE(store.loadFailed());
    // A missing file is no failure, so there is nothing to keep aside, and an empty list is still
    // written out as [].
    ASSERT_TRUE(store.save({}));
    EXPECT_EQ(test::contents(store.file()), QByteArray("[]"));
    EXPECT_TRUE(asideFiles(box).isEmpty());
}

TEST(WatchStore, AFileThatDoesNotLoadIsKeptAsideAtTheNextSave) {
    const std::vector<QByteArray> unreadable = {
        // The plain reader wants the keys as spelled: a snake-case preset key does not load.
        R"([{"id":"6F1C2A4E-0B7D-4C39-9A51-2F7E8D3C1B00","path":"/in","preset_id":"web-webp"}])",
        R"([{"id":"not-a-uuid","path":"/in","presetID":"web-webp"}])",
        R"({"id":"6F1C2A4E-0B7D-4C39-9A51-2F7E8D3C1B00"})",
        R"([{"id":"6F1C2A4E-0B7D-4C39-9A51-2F7E8D3C1B00","path":3,"presetID":"web-webp"}])",
        "[{\"id\":",
    };
    for (const QByteArray& bytes : unreadable) {
        // A new sandbox for each case, so that files kept aside do not add up across the loop.
        test::Sandbox box;
        const QString file = box.write(u"support/watched.json"_s, bytes);
        WatchStore store(file);
        EXPECT_TRUE(store.load().empty()) << bytes.constData();
        // The flag is what tells this empty list from the one a missing file gives.
        EXPECT_TRUE(store.loadFailed());
        ASSERT_TRUE(
            store.save({folder("6f1c2a4e-0b7d-4c39-9a51-2f7e8d3c1b00", u"/in"_s, u"web-webp"_s)}));
        const QStringList aside = asideFiles(box);
        ASSERT_EQ(aside.size(), 1) << bytes.constData();
        // The unreadable bytes must survive unchanged, since they may be the only record of the
        // user's folders.
        EXPECT_EQ(test::contents(box.path(u"support/"_s + aside.first())), bytes);
        EXPECT_EQ(store.keptAside(), box.path(u"support/"_s + aside.first()));
        EXPECT_EQ(WatchStore(file).load().size(), 1u);
        // Once kept aside, later saves simply replace the new file.
        ASSERT_TRUE(store.save({}));
        EXPECT_EQ(asideFiles(box).size(), 1);
    }
}
