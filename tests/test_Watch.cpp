/*
 * Checks which files a watched folder accepts and which files count as having no local contents.
 * The acceptance rules run as a table of cases against real files in a sandbox, and again through
 * symbolic links, because the answer depends on where a path leads as well as on its text. The
 * placeholder rule is tested first on bare numbers, then through a real sparse file that has to
 * pass as local.
 */
#include "watch/Watch.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// The id stays as WatchedFolder makes it, since no check in these tests reads it.
WatchedFolder folderAt(const QString& path) {
    WatchedFolder folder;
    folder.path = path;
    folder.presetID = u"web-webp"_s;
    return folder;
}

}  // namespace

TEST(WatchedFolderPaths, OutputFolderAndDisplayName) {
    // The trailing slash is deliberate. url() has to drop it, and without that the display name
    // would be cut after the last slash and the output folder could get a double one.
    const WatchedFolder folder = folderAt(u"/home/a/Téléchargements/"_s);
    EXPECT_EQ(folder.url(), u"/home/a/Téléchargements"_s);
    EXPECT_EQ(folder.outputFolder(), u"/home/a/Téléchargements/Convertis"_s);
    EXPECT_EQ(folder.displayName(), u"Téléchargements"_s);
    EXPECT_EQ(Watch::outputName(), u"Convertis"_s);
}

TEST(WatchWants, FollowsTheRulesInOrder) {
    test::Sandbox box;
    const QString in = box.path(u"In"_s);
    QDir().mkpath(in);
    QDir().mkpath(box.path(u"Input"_s));
    const WatchedFolder folder = folderAt(in);
    struct Case {
        QString relative;
        MediaKind kind;
        bool wanted;
    };
    // film.mp4 is listed twice with only the kind changed, refused for image and accepted for
    // video. The folder and its preset are the same in both rows, so it is the kind passed in that
    // decides.
    const std::vector<Case> cases = {
        {u"In/photo.jpg"_s, MediaKind::image, true},
        {u"In/sub/deeper/photo.png"_s, MediaKind::image, true},
        {u"In/Convertis/photo.webp"_s, MediaKind::image, false},
        // Only the first level is the output folder.
        {u"In/sub/Convertis/photo.jpg"_s, MediaKind::image, true},
        {u"In/.cache/photo.jpg"_s, MediaKind::image, false},
        {u"In/.photo.jpg"_s, MediaKind::image, false},
        {u"In/sub/.hidden/photo.jpg"_s, MediaKind::image, false},
        {u"In/film.mp4.crdownload"_s, MediaKind::video, false},
        {u"In/image.PART"_s, MediaKind::image, false},
        {u"In/x.tmp"_s, MediaKind::image, false},
        {u"In/photo.jpg.download"_s, MediaKind::image, false},
        {u"In/song.partial"_s, MediaKind::audio, false},
        // The prefix test includes the slash.
        {u"Input/photo.jpg"_s, MediaKind::image, false},
        {u"In/film.mp4"_s, MediaKind::image, false},
        {u"In/film.mp4"_s, MediaKind::video, true},
        {u"In/song.flac"_s, MediaKind::audio, true},
        {u"In/notes.txt"_s, MediaKind::image, false},
        // The case of "Convertis" matters, as the rule compares text.
        {u"In/convertis/photo.jpg"_s, MediaKind::image, true},
    };
    // Each file holds the single byte "x", which is no valid picture or film, yet some are wanted:
    // the decision does not look at the contents.
    for (const Case& c : cases) {
        const QString path = box.write(c.relative, "x");
        EXPECT_EQ(Watch::wants(path, folder, c.kind), c.wanted) << c.relative.toStdString();
    }
}

TEST(WatchWants, ResolvesSymbolicLinksOnBothSides) {
    test::Sandbox box;
    const QString real = box.path(u"real"_s);
    QDir().mkpath(real);
    // An assertion, because without the link the paths below would lead nowhere and their results
    // would mean nothing.
    ASSERT_TRUE(QFile::link(real, box.path(u"link"_s)));
    const QString photo = box.write(u"real/photo.jpg"_s, "x");
    // The folder chosen through the link, the file reported under the real path, and the reverse.
    EXPECT_TRUE(Watch::wants(photo, folderAt(box.path(u"link"_s)), MediaKind::image));
    EXPECT_TRUE(Watch::wants(box.path(u"link/photo.jpg"_s), folderAt(real), MediaKind::image));
    // A file that has gone is still judged by its name.
    EXPECT_TRUE(Watch::wants(box.path(u"link/gone.jpg"_s), folderAt(real), MediaKind::image));
    // A link inside the folder to a file elsewhere is judged where it leads.
    const QString outside = box.write(u"outside/photo.jpg"_s, "x");
    ASSERT_TRUE(QFile::link(outside, box.path(u"real/elsewhere.jpg"_s)));
    EXPECT_FALSE(Watch::wants(box.path(u"real/elsewhere.jpg"_s), folderAt(real), MediaKind::image));
}

TEST(WatchPlaceholders, OnlyAFuseFileWithoutBlocksIsRemote) {
    constexpr qint64 fuse = 0x65735546;
    constexpr qint64 ext4 = 0xEF53;
    constexpr qint64 zfs = 0x2FC12FC1;
    struct Case {
        qint64 size, blocks, type;
        bool remote;
    };
    // Three conditions must hold together: a size above zero, no blocks, and the FUSE type.
    // Starting from {4096, 0, fuse}, changing any one of them makes the file local. An empty file
    // needs no blocks, so having none says nothing about it.
    const std::vector<Case> cases = {
        {4096, 0, fuse, true},  {4096, 8, fuse, false}, {0, 0, fuse, false},
        {4096, 0, ext4, false}, {4096, 0, zfs, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Watch::isPlaceholder(c.size, c.blocks, c.type), c.remote)
            << c.size << " " << c.blocks << " " << c.type;
    }
}

TEST(WatchPlaceholders, ASparseLocalFileIsLocal) {
    test::Sandbox box;
    const QString path = box.path(u"In/sparse.jpg"_s);
    QDir().mkpath(box.path(u"In"_s));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Growing the file without writing gives it a size of 1,048,576 bytes and, where the file
    // system supports holes, no data blocks. It then looks like a placeholder in everything but
    // the file system type.
    ASSERT_TRUE(file.resize(1 << 20));
    file.close();
    EXPECT_FALSE(Watch::contentsNotLocal(path));
    EXPECT_TRUE(Watch::wants(path, folderAt(box.path(u"In"_s)), MediaKind::image));
}
