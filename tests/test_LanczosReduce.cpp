/*
 * Compares LanczosReduce with libvips' own Lanczos3 resize and checks when it may stand in for it.
 * Synthetic images go through both paths and are compared pixel by pixel, with a tolerance that
 * depends on the libvips in use. Flat images check that the weights neither brighten nor darken.
 * The last test covers the decision itself, with the version passed as numbers so the installed
 * library does not matter.
 */
#include "image/LanczosReduce.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace plumo;
using vips::VImage;

namespace {

// Soft shapes under fine grain in every band, held in memory so both sides read the same pixels.
VImage photoLike(int width, int height, int bands) {
    VImage image;
    for (int b = 0; b < bands; ++b) {
        // Sines run from -1 to 1, so the shapes span 38 to 218 before the grain is added. The
        // frequencies differ by band, so mixed-up bands would show as a difference.
        const VImage shapes = VImage::sines(
            width, height, VImage::option()->set("hfreq", 2.0 + b)->set("vfreq", 3.0 + 2 * b));
        const VImage grain =
            VImage::gaussnoise(width, height, VImage::option()->set("sigma", 25.0));
        const VImage band = (shapes * 90 + 128 + grain).cast(VIPS_FORMAT_UCHAR);
        // The first band replaces the empty image, which has nothing to join to.
        image = b == 0 ? band : image.bandjoin(band);
    }
    return image.copy_memory();
}

VImage libvipsResize(const VImage& image, double hscale, double vscale) {
    return image.resize(
        hscale, VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_LANCZOS3));
}

}  // namespace

TEST(LanczosReduce, GivesTheSamePixelsAsLibvips814Resize) {
    // Before 8.15 the pixels are libvips' own; later ones compute each output's weights apart
    // (the step is not used with them), a level away at most.
    const bool copied = vips_version(0) == 8 && vips_version(1) < 15;
    const double meanDifference = copied ? 0 : 0.25;
    const double largestDifference = copied ? 0 : 1;
    // At 0.4 a Lanczos3 kernel spans 6 / 0.4 = 15 source pixels, so the image 5 wide has each
    // output reading past both edges. The one-column and one-row cases leave an axis at 1.0.
    const struct {
        const char* name;
        int width, height, bands;
        double hscale, vscale;
    } cases[] = {
        {"photo fit 4000 to 1920", 1000, 750, 3, 0.48, 0.48},
        {"odd sizes", 333, 217, 3, 0.37, 0.37},
        {"one column", 1, 400, 3, 1.0, 0.3},
        {"one row", 400, 1, 3, 0.3, 1.0},
        {"alpha band", 301, 199, 4, 0.5, 0.5},
        {"grey, axes apart", 250, 250, 1, 0.77, 0.41},
        {"barely smaller", 500, 300, 3, 0.96, 0.96},
        {"close to a quarter", 640, 480, 3, 0.26, 0.26},
        {"narrower than the kernel", 5, 7, 3, 0.4, 0.6},
        {"cover, one side cut", 999, 601, 3, 1.0 / 3, 1.0 / 3},
    };
    for (const auto& c : cases) {
        const VImage source = photoLike(c.width, c.height, c.bands);
        // Rendering to memory runs the pipeline once, before the several measurements below.
        const VImage ours = LanczosReduce::reduce(source, c.hscale, c.vscale).copy_memory();
        const VImage theirs = libvipsResize(source, c.hscale, c.vscale).copy_memory();
        // The sizes must agree before a pixel-by-pixel difference means anything, so a mismatch
        // ends the test.
        ASSERT_EQ(ours.width(), theirs.width()) << c.name;
        ASSERT_EQ(ours.height(), theirs.height()) << c.name;
        ASSERT_EQ(ours.bands(), c.bands) << c.name;
        EXPECT_EQ(ours.format(), VIPS_FORMAT_UCHAR) << c.name;
        const VImage difference = (ours.cast(VIPS_FORMAT_INT) - theirs.cast(VIPS_FORMAT_INT)).abs();
        EXPECT_LE(difference.avg(), meanDifference) << c.name;
        EXPECT_LE(difference.max(), largestDifference) << c.name;
    }
}

TEST(LanczosReduce, FlatAreasKeepTheirExactLevel) {
    // Whatever the weights, edges included, a flat area stays at its level.
    for (const int level : {0, 1, 128, 254, 255}) {
        // Adding the level leaves the byte format, hence the cast back. Weights summing to
        // slightly less than one would turn 255 into 254.
        const VImage flat = (VImage::black(123, 77, VImage::option()->set("bands", 3)) + level)
                                .cast(VIPS_FORMAT_UCHAR);
        const VImage out = LanczosReduce::reduce(flat, 0.31, 0.55);
        // Minimum and maximum both at the level prove it for each pixel and band.
        EXPECT_EQ(out.min(), level);
        EXPECT_EQ(out.max(), level);
    }
}

TEST(LanczosReduce, TakesOnlyWhatLibvipsDoesSlowerAndTheSame) {
    const VImage rgb = photoLike(64, 48, 3);
    // One axis at 0.25 is enough to refuse, while 0.2501 is taken. A scale of 1.0 is accepted but
    // 1.2 is not, and two bands are refused where one, three and four pass.
    const struct {
        const char* name;
        VImage image;
        double hscale, vscale;
        int major, minor;
        bool taken;
    } cases[] = {
        {"8.14, photo fit", rgb, 0.48, 0.48, 8, 14, true},
        {"8.14, one axis", rgb, 0.5, 1.0, 8, 14, true},
        {"8.14, just above a quarter", rgb, 0.2501, 0.3, 8, 14, true},
        {"8.14, a quarter: libvips shrinks first", rgb, 0.25, 0.5, 8, 14, false},
        {"8.14, enlarged on one axis", rgb, 0.5, 1.2, 8, 14, false},
        {"8.15, vectorised already", rgb, 0.48, 0.48, 8, 15, false},
        {"9.0", rgb, 0.48, 0.48, 9, 0, false},
        {"16 bits", rgb.cast(VIPS_FORMAT_USHORT), 0.48, 0.48, 8, 14, false},
        {"float, as premultiplied", rgb.cast(VIPS_FORMAT_FLOAT), 0.48, 0.48, 8, 14, false},
        {"grey", rgb.extract_band(0), 0.48, 0.48, 8, 14, true},
        {"grey and alpha", rgb.extract_band(0, VImage::option()->set("n", 2)), 0.48, 0.48, 8, 14,
         false},
        {"four bands", rgb.bandjoin(rgb.extract_band(0)), 0.48, 0.48, 8, 14, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanczosReduce::takes(c.image, c.hscale, c.vscale, c.major, c.minor), c.taken)
            << c.name;
}
