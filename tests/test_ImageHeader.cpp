/*
 * Checks the ImageHeader functions that judge an image from its bytes or its dimensions. JPEG and
 * WebP samples are encoded into a sandbox, read back as bytes, and then cut, padded or altered to
 * see whether the verdict changes. The pixel count is checked by arithmetic alone.
 */
#include "image/ImageHeader.h"

#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;
using vips::VImage;

namespace {

// Encodes to a file in the sandbox and returns its bytes. The save call consumes the options, so
// each call needs a fresh set.
QByteArray jpegBytes(const test::Sandbox& box, const QString& name, VImage image,
                     vips::VOption* options) {
    const QString path = box.path(name);
    image.jpegsave(QFile::encodeName(path).constData(), options);
    return test::contents(path);
}

}  // namespace

TEST(ImageHeader, AJPEGIsCompleteOnlyUpToItsEndMarker) {
    test::Sandbox box;
    // Noise compresses badly, which leaves a long stretch of compressed data for the cuts below to
    // land in.
    const VImage noise = (VImage::gaussnoise(300, 200, VImage::option()->set("sigma", 40.0)) + 128)
                             .cast(VIPS_FORMAT_UCHAR);
    const struct {
        const char* name;
        QByteArray bytes;
    } encodings[] = {
        {"baseline", jpegBytes(box, u"b.jpg"_s, noise, VImage::option()->set("Q", 90))},
        {"progressive",
         jpegBytes(box, u"p.jpg"_s, noise, VImage::option()->set("interlace", true))},
        {"restart markers",
         jpegBytes(box, u"r.jpg"_s, noise, VImage::option()->set("restart_interval", 2))},
        {"with EXIF and its thumbnail", test::contents(test::cameraPhoto(box.path(u"c.jpg"_s)))},
    };
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.name);
        ASSERT_GT(e.bytes.size(), 100);
        EXPECT_TRUE(ImageHeader::jpegComplete(e.bytes));
        // Bytes after the end (some cameras pad their files) change nothing.
        EXPECT_TRUE(ImageHeader::jpegComplete(e.bytes + QByteArray(64, '\0')));
        // A 1000-byte file cut at 99 percent keeps 990 bytes: even a small missing tail must count
        // as incomplete.
        for (int percent : {10, 50, 90, 99})
            EXPECT_FALSE(ImageHeader::jpegComplete(e.bytes.left(e.bytes.size() * percent / 100)))
                << percent;
        EXPECT_FALSE(ImageHeader::jpegComplete(e.bytes.chopped(2)));  // the end marker alone
    }
    for (const QByteArray& junk : {QByteArray(), QByteArray("\xff\xd8"), QByteArray("\xff\xd8\xff"),
                                   QByteArray("\xff\xd8\xff\xe0\x00\x01"), QByteArray("GIF89a")})
        EXPECT_FALSE(ImageHeader::jpegComplete(junk)) << junk.toHex().toStdString();
}

TEST(ImageHeader, AWebPIsKnownByItsHeaderAndSize) {
    test::Sandbox box;
    const QString path = box.path(u"real.webp"_s);
    test::gradient(40, 30).webpsave(QFile::encodeName(path).constData());
    const QByteArray real = test::contents(path);
    EXPECT_TRUE(ImageHeader::looksLikeWebP(real.left(16), real.size()));
    // The RIFF header stores the file's length, so a size that is off by one either way
    // contradicts it.
    EXPECT_FALSE(ImageHeader::looksLikeWebP(real.left(16), real.size() - 1));  // cut
    EXPECT_FALSE(ImageHeader::looksLikeWebP(real.left(16), real.size() + 1));
    QByteArray chunk = real;
    // Bytes 12 to 15 name the first chunk and are the last four of the 16 passed. One byte fewer,
    // as tested below, is refused.
    chunk.replace(12, 4, "JUNK");
    EXPECT_FALSE(ImageHeader::looksLikeWebP(chunk.left(16), chunk.size()));
    EXPECT_FALSE(ImageHeader::looksLikeWebP("junk\n", 5));
    EXPECT_FALSE(ImageHeader::looksLikeWebP(real.left(15), real.size()));
}

TEST(ImageHeader, DecodedPixelsFollowTheReduction) {
    EXPECT_DOUBLE_EQ(ImageHeader::decodedPixels(20000, 14000, 1), 280e6);
    // 20000 / 8 = 2500 and 14000 / 8 = 1750, so both sides shrink, not just the total.
    EXPECT_DOUBLE_EQ(ImageHeader::decodedPixels(20000, 14000, 8), 2500.0 * 1750.0);
    // Each side is rounded up, as the DCT reduction does.
    EXPECT_DOUBLE_EQ(ImageHeader::decodedPixels(1001, 601, 2), 501.0 * 301.0);
    // A reduction of 0 counts as none: 7 × 7 = 49.
    EXPECT_DOUBLE_EQ(ImageHeader::decodedPixels(7, 7, 0), 49.0);
}
