/*
 * Checks the mark that ties an output file to its source and settings: its text form, the two
 * hashes it holds, and its storage in an extended attribute of the file. The source hash comes
 * from a file's resolved path, size and modification time; the settings hash comes from the
 * options for that kind of source. Tests that touch the disk work in a sandbox and set
 * modification times explicitly, because a rewrite would otherwise change size and time together.
 */
#include "base/SourceMark.h"
#include "media/ConversionSettings.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <utime.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// Sets access and modification time to the same whole second. ASSERT_EQ needs a function returning
// void, and a failure leaves this helper, not the test that called it.
void setModified(const QString& path, qint64 seconds) {
    const struct utimbuf times { seconds, seconds };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

}  // namespace

TEST(SourceMark, TheTextHoldsTwoShortHashesAndNothingElse) {
    const SourceMark::Mark mark{u"0123456789abcdef"_s, u"fedcba9876543210"_s};
    EXPECT_EQ(mark.text(), "source=0123456789abcdef;settings=fedcba9876543210");
    EXPECT_EQ(SourceMark::Mark::parse(mark.text()), mark);
    // The refused texts are an empty one, one with hashes of 4 digits instead of 16, one with an
    // extra field at the end, and one with capital hex digits.
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("source=0123;settings=fedc"),
          QByteArray("source=0123456789abcdef;settings=fedcba9876543210;path=/home"),
          QByteArray("source=0123456789ABCDEF;settings=fedcba9876543210")})
        EXPECT_FALSE(SourceMark::Mark::parse(bad)) << bad.toStdString();
}

TEST(SourceMark, TheSourceHashFollowsPathSizeAndTimeNotTheSpelling) {
    test::Sandbox box;
    const QString a = box.write(u"a.jpg"_s, "12345");
    const QString b = box.write(u"b.jpg"_s, "12345");
    // Both files have 5 bytes and get the same time, so the path is the one thing that tells them
    // apart.
    setModified(a, 1700000000);
    setModified(b, 1700000000);
    const auto first = SourceMark::sourceHash(a);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 16);
    EXPECT_FALSE(first->contains(u"a.jpg"_s));
    // The same file by another spelling or through a link is the same source.
    EXPECT_EQ(SourceMark::sourceHash(box.path(u"./a.jpg"_s)), first);
    ASSERT_TRUE(QFile::link(a, box.path(u"link.jpg"_s)));
    EXPECT_EQ(SourceMark::sourceHash(box.path(u"link.jpg"_s)), first);
    // Another path, a new time, a new size: another source.
    EXPECT_NE(SourceMark::sourceHash(b), first);
    setModified(a, 1700000001);
    EXPECT_NE(SourceMark::sourceHash(a), first);
    // Putting the old time back has to give the first hash again, which shows that it depends on
    // the file's present state and not on when it was computed.
    setModified(a, 1700000000);
    EXPECT_EQ(SourceMark::sourceHash(a), first);
    box.write(u"a.jpg"_s, "123456");
    // The rewrite took the size from 5 to 6 bytes and also touched the time. Restoring the time
    // leaves the size as the cause of the new hash.
    setModified(a, 1700000000);
    EXPECT_NE(SourceMark::sourceHash(a), first);
    // A file that is not there has no source hash, and so no mark can be made for it either.
    EXPECT_FALSE(SourceMark::sourceHash(box.path(u"gone.jpg"_s)));
    EXPECT_FALSE(SourceMark::of(box.path(u"gone.jpg"_s), u"0123456789abcdef"_s));
}

TEST(SourceMark, TheFingerprintIsThatOfTheSourcesKind) {
    ConversionSettings settings;
    // These paths need not exist: the kind is told from the name, here .jpg, .mov and .wav.
    const QString photo = u"/p/a.jpg"_s, clip = u"/p/a.mov"_s, song = u"/p/a.wav"_s;
    const QString image = settings.fingerprint(photo);
    const QString video = settings.fingerprint(clip);
    const QString audio = settings.fingerprint(song);
    EXPECT_EQ(image.size(), 16);
    EXPECT_NE(image, video);
    EXPECT_NE(video, audio);
    EXPECT_EQ(image, fingerprint(settings.image));

    ConversionSettings other = settings;
    other.image.quality = 60;
    EXPECT_NE(other.fingerprint(photo), image);
    EXPECT_EQ(other.fingerprint(clip), video);  // a photo option leaves videos alone
    // Starts again from the original settings before each change, so that a single option differs
    // at a time.
    other = settings;
    other.video.trimEnd = 2.5;
    EXPECT_NE(other.fingerprint(clip), video);
    other = settings;
    other.audio.bitrate = 128;
    EXPECT_NE(other.fingerprint(song), audio);
    EXPECT_EQ(ConversionSettings(settings).fingerprint(photo), image);
}

TEST(SourceMark, WrittenAndReadOnTheFileItselfNeverThroughALink) {
    test::Sandbox box;
    const QString out = box.write(u"a.webp"_s, "x");
    const SourceMark::Mark mark{u"0123456789abcdef"_s, u"fedcba9876543210"_s};
    EXPECT_FALSE(SourceMark::marked(out));
    ASSERT_TRUE(SourceMark::write(out, mark));
    EXPECT_EQ(SourceMark::read(out), mark);
    ASSERT_TRUE(QFile::link(out, box.path(u"link.webp"_s)));
    // The target does carry a mark, yet asking through the link must not find it.
    EXPECT_FALSE(SourceMark::marked(box.path(u"link.webp"_s)));
    // Someone else's text in the attribute is no mark.
    ASSERT_EQ(::setxattr(QFile::encodeName(out).constData(), SourceMark::kAttribute, "junk", 4, 0),
              0);
    EXPECT_FALSE(SourceMark::read(out));
}

TEST(SourceMark, AFileSystemWithoutUserAttributesTakesNothingAndSaysSoQuietly) {
    test::Sandbox box;
    const QString disk = test::makeDiskWithoutUserAttributes(box, u"fat"_s);
    if (disk.isEmpty()) GTEST_SKIP() << "cannot mount a file system without user attributes";
    QFile f(disk + u"/a.webp"_s);
    // The file has to exist first; otherwise the write below could fail for want of a file and not
    // for want of attributes.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(SourceMark::write(f.fileName(), {u"0123456789abcdef"_s, u"fedcba9876543210"_s}));
    EXPECT_FALSE(SourceMark::marked(f.fileName()));
}
