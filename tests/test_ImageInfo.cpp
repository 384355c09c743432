/*
 * Checks what ImageInfo::read reports about an image file: its size, colour model, alpha and MIME
 * type. One test saves small generated images in several formats and compares each field; the
 * other feeds it files that are not images, and a PNG header with huge dimensions.
 */
#include "image/ImageInfo.h"

#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;
using namespace plumo;
using namespace plumo::test;
using vips::VImage;

TEST(ImageInfo, ReadsSizeModelAlphaAndContainer) {
    Sandbox box;
    const VImage rgb = gradient(40, 30);
    struct Case {
        QString file;
        VImage image;
        ImageInfo expected;
    };
    // The expected values run width, height, colour model, alpha, type. The grey case takes a
    // single band and marks it as black and white, so that it is read as "Gray" and not as RGB.
    const std::vector<Case> cases = {
        {u"a.jpg"_s, rgb, {40, 30, u"RGB"_s, false, u"image/jpeg"_s}},
        {u"b.png"_s, withAlphaHalves(rgb), {40, 30, u"RGB"_s, true, u"image/png"_s}},
        {u"c.tiff"_s,
         rgb.icc_transform("cmyk", VImage::option()->set("input_profile", "srgb")),
         {40, 30, u"CMYK"_s, false, u"image/tiff"_s}},
        {u"d.png"_s,
         rgb[0].copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W)),
         {40, 30, u"Gray"_s, false, u"image/png"_s}},
        {u"e.heic"_s, rgb, {40, 30, u"RGB"_s, false, u"image/heic"_s}},
        {u"f.avif"_s, rgb, {40, 30, u"RGB"_s, false, u"image/avif"_s}},
        {u"g.webp"_s, withAlphaHalves(rgb), {40, 30, u"RGB"_s, true, u"image/webp"_s}},
        {u"h.gif"_s, rgb, {40, 30, u"RGB"_s, false, u"image/gif"_s}},
    };
    for (const Case& c : cases) {
        const auto info = ImageInfo::read(save(c.image, box.path(c.file)));
        // This has to be an ASSERT, because info is dereferenced just below.
        ASSERT_TRUE(info) << c.file.toStdString();
        EXPECT_EQ(info->width, c.expected.width) << c.file.toStdString();
        EXPECT_EQ(info->height, c.expected.height) << c.file.toStdString();
        EXPECT_EQ(info->colorModel, c.expected.colorModel) << c.file.toStdString();
        EXPECT_EQ(info->hasAlpha, c.expected.hasAlpha) << c.file.toStdString();
        EXPECT_EQ(info->type, c.expected.type) << c.file.toStdString();
    }
}

TEST(ImageInfo, NothingForWhatIsNotAnImage) {
    Sandbox box;
    // The .jpg name does not help: plain text gives no result, and neither does an empty or a
    // missing file.
    EXPECT_FALSE(ImageInfo::read(box.write(u"x.jpg"_s, "plain text")));
    EXPECT_FALSE(ImageInfo::read(box.write(u"y.png"_s, {})));
    EXPECT_FALSE(ImageInfo::read(box.path(u"missing.png"_s)));
    // A header alone is enough: the file is not decoded.
    const auto huge = ImageInfo::read(box.write(u"huge.png"_s, pngClaiming(100000, 100000)));
    // These dimensions claim 10 billion pixels, far more than a test could decode.
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->width, 100000);
}
