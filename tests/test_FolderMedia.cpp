/*
 * Checks which files a walk of a folder tree returns: media only, as sorted paths relative to the
 * root. The rules passed in add folders to skip, while files carrying a source mark are left out
 * with or without them.
 */
#include "batch/FolderMedia.h"

#include "base/SourceMark.h"
#include "watch/Watch.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// Makes the parent folders first, then a one-byte file; the names alone tell media from other
// files here.
QString make(const test::Sandbox& box, const QString& relative) {
    QDir().mkpath(QFileInfo(box.path(relative)).absolutePath());
    return box.write(relative, "x");
}

const SourceMark::Mark kMark{u"0123456789abcdef"_s, u"fedcba9876543210"_s};

}  // namespace

TEST(FolderMedia, GivesTheMediaOfATreeInNameOrder) {
    test::Sandbox box;
    for (const char* name : {"t/b.jpg", "t/a.png", "t/notes.txt", "t/.hidden.jpg", "t/.cache/c.jpg",
                             "t/day/clip.mov", "t/day/z/song.flac"})
        make(box, QString::fromUtf8(name));
    // The link points back to the root of the tree, so a walk that followed it would list the same
    // files again under "day/back".
    ASSERT_TRUE(QFile::link(box.path(u"t"_s), box.path(u"t/day/back"_s)));
    EXPECT_EQ(FolderMedia::walk(box.path(u"t"_s)),
              (QStringList{u"a.png"_s, u"b.jpg"_s, u"day/clip.mov"_s, u"day/z/song.flac"_s}));
}

TEST(FolderMedia, LeavesOutPlumosOwnOutputsAndTheFoldersToSkip) {
    test::Sandbox box;
    make(box, u"t/a.png"_s);
    ASSERT_TRUE(SourceMark::write(make(box, u"t/a.webp"_s), kMark));
    make(box, u"t/out/old.jpg"_s);
    make(box, u"t/Convertis/b.jpg"_s);
    // A file of the same name that Plumo did not write is a source like any other.
    make(box, u"t/b.webp"_s);
    WatchedFolder watched;
    watched.path = box.path(u"t"_s);
    FolderMedia::Rules rules{Watch::outputFolders({watched})};
    // a.webp is left out for its mark and Convertis/b.jpg for its folder, which the watched
    // folder's output rules name.
    EXPECT_EQ(FolderMedia::walk(box.path(u"t"_s), rules),
              (QStringList{u"a.png"_s, u"b.webp"_s, u"out/old.jpg"_s}));
    rules.skipFolders.insert(box.path(u"t/out"_s));
    // The trailing slash on the root must not change the relative names.
    EXPECT_EQ(FolderMedia::walk(box.path(u"t/"_s), rules), (QStringList{u"a.png"_s, u"b.webp"_s}));
    // The "Convertis" of a folder that is not watched is an ordinary folder.
    EXPECT_EQ(FolderMedia::walk(box.path(u"t"_s)).size(), 4);
}
