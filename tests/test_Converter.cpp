/*
 * Drives an image converter end to end: fixtures build small pictures in a temporary sandbox,
 * Converter::convert writes an output file, and the tests reopen that file to check its pixels and
 * tags. A few tests call the converter's pure helpers directly, with tables of expected sizes,
 * decode reductions and cwebp argument lists. WebP output goes through an external cwebp program,
 * which many tests replace by a shell script that records, fails, chatters or fills the disk.
 * Failure cases compare the exact error and also check that neither a destination nor temporary
 * files remain. Some tests change process-wide state, such as TMPDIR, the libvips thread count or
 * the standard descriptors, so they must not run side by side in one process.
 */
#include "base/SourceMark.h"
#include "image/Converter.h"
#include "image/ImageLibraries.h"
#include "media/ConversionSettings.h"

#include "base/FilePaths.h"
#include "support/ImageFixtures.h"
#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;
using namespace plumo;
using namespace plumo::test;
using vips::VImage;

namespace {

// Optional because convert takes the tool that way: std::nullopt stands for a machine without
// cwebp and is what the noWebP check passes. Tests that build wrapper scripts dereference it, so
// it has to keep a value.
const std::optional<QString> kCwebp = u"/usr/bin/cwebp"_s;

// The most pixels a picture may decode to, in megapixels (2^28 pixels).
constexpr double kLimitMegapixels = 268.435456;

// Fields not set here keep the defaults of ImageOptions, quality included, so expectations built
// on this helper also depend on those defaults.
ImageOptions optionsFor(OutputFormat format,
                        MetadataHandling metadata = MetadataHandling::preserve()) {
    ImageOptions o;
    o.outputFormat = format;
    o.metadataHandling = metadata;
    return o;
}

// PNG is the default because it is lossless: pixel comparisons then measure the scaling and not
// the loss of an encoder.
ImageOptions resized(ResizeOptions resize, OutputFormat format = OutputFormat::png) {
    ImageOptions o = optionsFor(format);
    o.resize = resize;
    return o;
}

// A file that can't be opened reads as empty, the same as a file with no bytes. Callers that
// compare contents therefore check separately that the conversion succeeded.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keys carry the group before the tag, as in "GPS:GPSLatitude", so the same tag in another group
// does not count. Presence is enough, whatever the value.
bool has(const QJsonObject& t, const char* key) { return t.contains(QLatin1String(key)); }

// A fake cwebp: a shell script with the given body.
QString fakeTool(const Sandbox& box, const QString& name, const QByteArray& body) {
    // The body goes in as it stands, so callers quote the paths they put into it. The execute bit
    // is set afterwards because the converter starts the path as a program.
    const QString path = box.write(name, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// What the process writes on its standard output and error while `body` runs.
QByteArray printedDuring(const std::function<void()>& body) {
    // Text still buffered from before must leave now, or it would be flushed into the capture and
    // counted as printed by the body.
    std::fflush(stdout);
    std::fflush(stderr);
    QTemporaryFile file;
    // Without a capture file the body is not run, and the non-empty text makes a caller that
    // expects silence fail instead of passing by accident.
    if (!file.open()) return "(no capture)";
    // The redirection works on descriptors 1 and 2 rather than on the C++ streams, because child
    // processes inherit descriptors. That is how the words of a cwebp script are caught too.
    const int savedOut = ::dup(STDOUT_FILENO);
    const int savedErr = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDOUT_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    // The body must not throw: the lines that put the two descriptors back are plain statements,
    // which an exception would skip.
    body();
    // This second flush has to come before the descriptors are restored, otherwise what the body
    // left in the stdio buffers would go to the real output and be missing from the capture.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, STDOUT_FILENO);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedOut);
    ::close(savedErr);
    // The duplicated descriptors share one file offset, which now stands after the last byte
    // written, so reading starts with a rewind.
    file.seek(0);
    return file.readAll();
}

// A noisy photo-like JPEG, big enough that its decoder reads ahead on several threads.
QString noisyJpeg(const QString& path, int width, int height) {
    // Called once for each channel, so red, green and blue get separate noise instead of three
    // copies of one plane.
    const auto plane = [&] {
        return (VImage::gaussnoise(width, height, VImage::option()->set("sigma", 30.0)) + 128)
            .cast(VIPS_FORMAT_UCHAR);
    };
    // The planes are generated numbers joined band by band, so the colour space is stated by hand
    // for the JPEG saver to treat them as sRGB.
    VImage rgb = plane().bandjoin(plane()).bandjoin(plane()).copy(
        VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    rgb.jpegsave(QFile::encodeName(path).constData(), VImage::option()->set("Q", 90));
    return path;
}

// A photo-like JPEG: soft shapes under fine grain, the detail a reduction can alias.
QString grainyPhoto(const QString& path, int width, int height) {
    // The two frequencies differ from channel to channel, which gives each colour its own shapes
    // and makes the luma of the result vary in several directions.
    const auto plane = [&](double hfreq, double vfreq) {
        const VImage shapes = VImage::sines(
            width, height, VImage::option()->set("hfreq", hfreq)->set("vfreq", vfreq));
        const VImage grain =
            VImage::gaussnoise(width, height, VImage::option()->set("sigma", 22.0));
        return (shapes * 70 + 128 + grain).cast(VIPS_FORMAT_UCHAR);
    };
    const VImage rgb = plane(3, 2)
                           .bandjoin(plane(5, 3))
                           .bandjoin(plane(2, 7))
                           .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    rgb.jpegsave(QFile::encodeName(path).constData(), VImage::option()->set("Q", 90));
    return path;
}

// The mean SSIM of the luma (BT.601 weights) of two images of one size, Gaussian window of
// sigma 1.5, as Wang et al. define it.
double ssimY(const VImage& a, const VImage& b) {
    // Reads bands 0 to 2, so both images need at least three; a fourth band is ignored. The
    // weights add up to 1, which keeps the luma within 0 to 255 for 8-bit input.
    const auto luma = [](const VImage& image) {
        const VImage rgb = image.cast(VIPS_FORMAT_FLOAT);
        return rgb[0] * 0.299 + rgb[1] * 0.587 + rgb[2] * 0.114;
    };
    const auto blur = [](const VImage& image) { return image.gaussblur(1.5); };
    const VImage x = luma(a);
    const VImage y = luma(b);
    // The two constants, 6.5025 and 58.5225 for a range of 255, keep the division below defined
    // where both images are flat and black and the means and variances are all 0.
    const double c1 = (0.01 * 255) * (0.01 * 255);
    const double c2 = (0.03 * 255) * (0.03 * 255);
    const VImage mx = blur(x);
    const VImage my = blur(y);
    // Variance is taken as the mean of the squares minus the square of the mean, under the same
    // Gaussian window. A flat patch of value 10 gives 100 - 100 = 0.
    const VImage vx = blur(x * x) - mx * mx;
    const VImage vy = blur(y * y) - my * my;
    // The covariance follows the same pattern. When both images are the same it equals the two
    // variances, so numerator and denominator of the map agree and the score is 1.
    const VImage cxy = blur(x * y) - mx * my;
    const VImage map =
        ((mx * my * 2 + c1) * (cxy * 2 + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2));
    return map.avg();
}

}  // namespace

// --- target size and scaling ----------------------------------------------------------------

struct SizeCase {
    // Printed when a row fails, since the loop reports the same source line for every row.
    const char* name;
    double w, h;
    ResizeOptions resize;
    // An empty value means that no scaling is to happen, which differs from a size equal to the
    // source: scale 100 expects 640 x 480 for a 640 x 480 picture, whereas exact 800 x 600 on an
    // 800 x 600 picture expects nothing.
    std::optional<QSize> expected;
};

// Fit takes the smaller factor: 1920 / 3000 is 0.64 and 1920 / 4000 is 0.48, so 3000 x 4000
// becomes 1440 x 1920. A positive scale is a percentage that wins over mode and sides, and 50 % of
// 1001 x 601 is 500.5 x 300.5, rounded to 501 x 301. A side that would round to 0 is held at 1:
// the 10000 x 10 strip at factor 0.01 has a height of 0.1.
TEST(ConverterTargetSize, FollowsTheRulesOfEachMode) {
    const std::vector<SizeCase> cases = {
        {"fit shrinks by the smaller factor",
         3000,
         4000,
         {ResizeMode::fit, 1920, 1920},
         QSize(1440, 1920)},
        {"fit never enlarges", 800, 600, {ResizeMode::fit, 1920, 1920}, std::nullopt},
        {"fit with one side", 4000, 3000, {ResizeMode::fit, 1000, std::nullopt}, QSize(1000, 750)},
        {"exact stretches", 800, 600, {ResizeMode::exact, 1920, 1920}, QSize(1920, 1920)},
        {"cover takes both sides", 3000, 2000, {ResizeMode::cover, 1000, 1000}, QSize(1000, 1000)},
        {"fill with only a width",
         3000,
         2000,
         {ResizeMode::fill, 1500, std::nullopt},
         QSize(1500, 1000)},
        {"cover with only a height may enlarge",
         300,
         200,
         {ResizeMode::cover, std::nullopt, 400},
         QSize(600, 400)},
        {"width 0 counts as absent", 800, 600, {ResizeMode::fit, 0, std::nullopt}, std::nullopt},
        {"negative height counts as absent",
         800,
         600,
         {ResizeMode::exact, std::nullopt, -5},
         std::nullopt},
        {"scale rounds halves away from zero",
         1001,
         601,
         {ResizeMode::fit, std::nullopt, std::nullopt, 50.0},
         QSize(501, 301)},
        {"scale 100 still resamples",
         640,
         480,
         {ResizeMode::fit, std::nullopt, std::nullopt, 100.0},
         QSize(640, 480)},
        {"scale overrides width and mode",
         1000,
         500,
         {ResizeMode::cover, 10, 10, 10.0},
         QSize(100, 50)},
        {"scale keeps at least one pixel",
         10,
         10,
         {ResizeMode::fit, std::nullopt, std::nullopt, 0.1},
         QSize(1, 1)},
        {"scale 0 is ignored for the size",
         800,
         600,
         {ResizeMode::fit, 400, std::nullopt, 0.0},
         QSize(400, 300)},
        {"negative scale is ignored",
         800,
         600,
         {ResizeMode::fit, std::nullopt, std::nullopt, -20.0},
         std::nullopt},
        {"same size gives no scaling", 800, 600, {ResizeMode::exact, 800, 600}, std::nullopt},
        {"a thin strip keeps one pixel",
         10000,
         10,
         {ResizeMode::fit, 100, std::nullopt},
         QSize(100, 1)},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(Converter::targetSize(c.w, c.h, c.resize), c.expected) << c.name;
    }
}

// The box is square, so the factor is 0.48 whichever way the photo lies. What tells the order is
// which side is longer: fitting the stored pixels without turning them would give 192 x 144.
TEST(ConverterScaling, FitTurnsTheCameraPhotoUprightFirst) {
    Sandbox box;
    // 400 x 300 stored, orientation 6: upright it is 300 x 400; fit 192 gives 144 x 192.
    const QString src = cameraPhoto(box.path(u"turned-src.jpg"_s), 400, 300, 6);
    // The loop mixes formats that take different writing routes, with WebP going through cwebp,
    // because each has to carry the corrected tags in its own way.
    for (OutputFormat format :
         {OutputFormat::jpeg, OutputFormat::webp, OutputFormat::tiff, OutputFormat::heic}) {
        ImageOptions o = resized({ResizeMode::fit, 192, 192}, format);
        const QString to = box.path(u"turned."_s + fileExtension(format));
        EXPECT_SUCCEEDS(Converter::convert(src, o, to, false, kCwebp));
        const VImage out = load(to);
        EXPECT_EQ(out.width(), 144) << fileExtension(format).toStdString();
        EXPECT_EQ(out.height(), 192);
        // The pixels are already upright, so the tag must say 1: a 6 left in place would make
        // viewers turn the picture a second time. The EXIF pixel sizes have to describe the new
        // picture, not the 400 x 300 of the source.
        const QJsonObject t = tags(to);
        EXPECT_EQ(t.value(u"IFD0:Orientation"_s).toInt(), 1) << fileExtension(format).toStdString();
        EXPECT_EQ(t.value(u"ExifIFD:ExifImageWidth"_s).toInt(), 144)
            << fileExtension(format).toStdString();
        EXPECT_EQ(t.value(u"ExifIFD:ExifImageHeight"_s).toInt(), 192)
            << fileExtension(format).toStdString();
    }
}

TEST(ConverterScaling, TurnsTheRightWay) {
    Sandbox box;
    // Red rises to the right in the stored pixels. Orientation 6 turns the picture a quarter
    // clockwise, so the stored left column becomes the top row: red then rises downwards.
    const QString src = save(gradient(80, 60), box.path(u"r.jpg"_s));
    // The # makes exiftool take the raw number instead of looking for a description such as
    // "Rotate 90 CW".
    ASSERT_TRUE(exiftool({u"-Orientation#=6"_s, src}));
    const QString to = box.path(u"r.png"_s);
    EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(OutputFormat::png), to, false, kCwebp));
    const VImage out = load(to);
    ASSERT_EQ(out.width(), 60);
    ASSERT_EQ(out.height(), 80);
    // Row 2 of 80 has a red of about 255 * 2 / 79 = 6 and row 77 about 249. A turn the other way
    // gives the same 60 x 80 size with these two exchanged, so the sizes alone would not notice
    // it.
    EXPECT_LT(pixel(out, 30, 2)[0], 20);
    EXPECT_GT(pixel(out, 30, 77)[0], 235);
}

TEST(ConverterScaling, OrientationOutsideOneToEightIsUpright) {
    Sandbox box;
    // The values just below and just above the valid range, and the largest one a 16-bit tag can
    // hold.
    for (int value : {0, 9, 65535}) {
        const QString src = save(gradient(64, 48), box.path(u"o%1.jpg"_s.arg(value)));
        ASSERT_TRUE(exiftool({u"-Orientation#=%1"_s.arg(value), src}));
        const QString to = box.path(u"o%1.jpg.png"_s.arg(value));
        EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(OutputFormat::png), to, false, kCwebp));
        const VImage out = load(to);
        EXPECT_EQ(out.width(), 64) << value;
        EXPECT_EQ(out.height(), 48) << value;
        // The sizes rule out a quarter turn, but a mirror or a half turn keeps 64 x 48. Red near
        // the left edge, about 255 / 63 = 4, rules those out.
        EXPECT_LT(pixel(out, 1, 24)[0], 20) << value;
    }
}

// The 50 spare columns are split into 25 and 25, so the red at the two edges has to be the same
// distance from the two ends of the gradient.
TEST(ConverterScaling, CoverCutsTheOverflowEquallyOnBothSides) {
    Sandbox box;
    // 300 x 200 covered by 100 x 100: scaled by 0.5 to 150 x 100, window 25 from the left.
    const QString src = save(gradient(300, 200), box.path(u"wide.png"_s));
    const QString to = box.path(u"wide-out.png"_s);
    EXPECT_SUCCEEDS(
        Converter::convert(src, resized({ResizeMode::cover, 100, 100}), to, false, kCwebp));
    const VImage out = load(to);
    ASSERT_EQ(out.width(), 100);
    ASSERT_EQ(out.height(), 100);
    // Output column 0 is scaled column 25, source column ~50: red 255 * 50.5 / 299.
    EXPECT_NEAR(pixel(out, 0, 50)[0], 43, 4);
    // Output column 99 is scaled column 124, source column about 248.5, so its red is 255 * 248.5
    // / 299, or 212.
    EXPECT_NEAR(pixel(out, 99, 50)[0], 212, 4);
    // Nothing cut vertically.
    EXPECT_NEAR(pixel(out, 50, 0)[1], 0, 4);
    // The full range of green from the first to the last row shows that the whole height is kept.
    EXPECT_NEAR(pixel(out, 50, 99)[1], 255, 4);
}

// Each threshold is twice the factor it allows. A reduction of 3.99 decoded at one half would
// leave 1.995 for Lanczos, so it is decoded whole, while 4.0 leaves exactly 2. Beyond 16 the
// answer stays 8, the strongest reduction of the JPEG decoder, and 40 leaves 5 for the resampler.
TEST(ConverterScaling, JPEGIsDecodedSmallerOnlyWhereLanczosStillHalvesIt) {
    // Reduction (source side / target side) to the DCT's reduction: what stays for the Lanczos
    // step is never below 2.
    const struct {
        double reduction;
        int shrink;
    } cases[] = {
        {0.5, 1},  {1.0, 1}, {1.99, 1}, {2.0, 1}, {2.08, 1},  // 4000 to 1920: decoded whole
        {3.99, 1}, {4.0, 2}, {7.99, 2}, {8.0, 4}, {15.9, 4}, {16.0, 8}, {40.0, 8}, {1000.0, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Converter::shrinkOnLoad(c.reduction), c.shrink) << c.reduction;
}

// A relative test: the limits are not absolute scores but what libvips reaches on the same source,
// so they follow the versions of the libraries installed.
TEST(ConverterScaling, ResizedPhotosAreAsGoodAsLibvipsThumbnails) {
    if (!QFile::exists(*kCwebp)) PLUMO_SKIP_MISSING("needs cwebp");
    Sandbox box;
    // Against a Lanczos reduction of the whole decoded picture, each output is as close as
    // libvips' thumbnail saved at the same quality and effort, in a file no larger.
    const struct {
        OutputFormat format;
        int quality;
        // A libvips file suffix: the extension chooses the saver, and the bracketed part gives it
        // its options.
        const char* peerSaver;
    } formats[] = {
        {OutputFormat::jpeg, 82, "jpg[Q=82]"},
        {OutputFormat::webp, 80, "webp[Q=80]"},
        {OutputFormat::avif, 60, "avif[Q=60,compression=av1,effort=2]"},
    };
    // Reductions of about 2.08 and 1.04, both under 4, so neither picture is decoded smaller first
    // and the comparison is about the resampling itself.
    for (const QSize size : {QSize(4000, 3000), QSize(2000, 1500)}) {
        const QString tag = u"%1x%2"_s.arg(size.width()).arg(size.height());
        const QString src = grainyPhoto(box.path(tag + u".jpg"_s), size.width(), size.height());
        // 1920 / 4000 = 0.48 and 1920 / 2000 = 0.96 both lead to 1920 x 1440, the size that
        // fitting into 1920 x 1920 gives. SSIM compares pixel by pixel and needs that match.
        const VImage reference = VImage::new_from_file(QFile::encodeName(src).constData())
                                     .resize(1920.0 / size.width(),
                                             VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
        ASSERT_EQ(reference.width(), 1920);
        for (const auto& f : formats) {
            const QString name = tag + u" "_s + label(f.format);
            ImageOptions o = resized({ResizeMode::fit, 1920, 1920}, f.format);
            o.quality = f.quality;
            // Keeps copied metadata out of the file size compared below.
            o.metadataHandling = MetadataHandling::strip();
            const QString ours = box.path(tag + u"-ours."_s + fileExtension(f.format));
            EXPECT_SUCCEEDS(Converter::convert(src, o, ours, false, kCwebp));
            // EXPECT does not stop the test, and loading a file that isn't there would throw and
            // end the remaining formats too.
            if (!QFile::exists(ours)) continue;
            const QString peer = box.path(tag + u"-peer."_s + QString::fromLatin1(f.peerSaver));
            // Width and height together form the same 1920 x 1920 box as the fit above, so both
            // sides aim for the same size.
            VImage::thumbnail(QFile::encodeName(src).constData(), 1920,
                              VImage::option()->set("height", 1920))
                .write_to_file(QFile::encodeName(peer).constData());
            // The saver consumes the bracketed options, so the file on disk is named without them.
            // The cut is made at the first bracket, which means that nothing earlier in the path
            // may contain one.
            const QString peerFile = peer.left(peer.indexOf(u'['));

            const double ourSsim = ssimY(load(ours), reference);
            const double peerSsim = ssimY(load(peerFile), reference);
            // Both bounds leave a little room: 0.002 of SSIM and 2 % of size, so 102000 bytes pass
            // against 100000. They must hold together, since quality could otherwise be bought
            // with bytes.
            EXPECT_GE(ourSsim, peerSsim - 0.002) << name.toStdString();
            EXPECT_LE(FilePaths::size(ours), FilePaths::size(peerFile) * 1.02)
                << name.toStdString();
        }
    }
}

// The expected picture is built here from its parts, a resize and then a crop, so both the scale
// factors and the position of the window are checked.
TEST(ConverterScaling, CropsAndStretchesShowLibvipsResizeOfTheWholePicture) {
    Sandbox box;
    // Whichever resampler libvips' version calls for, a cut or stretched output is libvips'
    // Lanczos resize of the picture, at the window the centre rule gives.
    const QString src = grainyPhoto(box.path(u"p.jpg"_s), 1000, 700);
    // Decoded once into memory, because all three cases resize the same pixels.
    const VImage whole = VImage::new_from_file(QFile::encodeName(src).constData()).copy_memory();
    const struct {
        ResizeOptions resize;
        // The factors expected before the cut, taken from the 1000 x 700 source. Cover and fill
        // use the larger of the two: for 300 x 500 these are 0.3 and 5 / 7, so the picture becomes
        // 714 x 500 and loses columns. Exact uses one factor per axis.
        double hscale, vscale;
        int width, height;
    } cases[] = {
        {{ResizeMode::cover, 400, 400}, 0.4 / 0.7, 0.4 / 0.7, 400, 400},  // sides cut
        {{ResizeMode::fill, 300, 500}, 5.0 / 7, 5.0 / 7, 300, 500},
        {{ResizeMode::exact, 333, 250}, 0.333, 2.5 / 7, 333, 250},
    };
    for (const auto& c : cases) {
        const QString to = box.path(u"p-%1x%2.png"_s.arg(c.width).arg(c.height));
        EXPECT_SUCCEEDS(Converter::convert(src, resized(c.resize), to, false, kCwebp));
        const VImage out = load(to);
        ASSERT_EQ(out.width(), c.width);
        ASSERT_EQ(out.height(), c.height);
        const VImage scaled = whole.resize(
            c.hscale,
            VImage::option()->set("vscale", c.vscale)->set("kernel", VIPS_KERNEL_LANCZOS3));
        // With an odd number of spare columns the left side loses the smaller half: 571 - 400 =
        // 171 gives 85 on the left and 86 on the right.
        const int left = (scaled.width() - c.width) / 2;
        // Vertically the larger half goes from the top: 5 spare rows would give 5 - 2 = 3. In
        // these cases the height already matches, so the result is 0.
        const int top = scaled.height() - c.height - (scaled.height() - c.height) / 2;
        const VImage expected = scaled.crop(left, top, c.width, c.height);
        // Signed integers hold the negative differences until abs folds them.
        const VImage difference =
            (out.cast(VIPS_FORMAT_INT) - expected.cast(VIPS_FORMAT_INT)).abs();
        // No sample may be off by more than one level, and on average by no more than a quarter,
        // which leaves room for rounding but not for a window shifted by one pixel on this grain.
        EXPECT_LE(difference.avg(), 0.25) << c.width << "x" << c.height;
        EXPECT_LE(difference.max(), 1) << c.width << "x" << c.height;
    }
}

// The table covers the decode factors 1, 2, 4 and 8. When the picture is stretched, the axis that
// is reduced less sets the factor: 2000 / 250 = 8 and 1500 / 100 = 15 give 8, thus a decode at one
// quarter.
TEST(ConverterScaling, ReducedJPEGDecodeKeepsTheExactSizeAndPicture) {
    Sandbox box;
    // Big reductions decode the JPEG at a fraction of its size first; the result must still be
    // the exact target, cropped at the same place, and look like the full-size reduction.
    const QString src = save(gradient(2000, 1500), box.path(u"big.jpg"_s));
    const struct {
        ResizeOptions resize;
        int width, height;
    } cases[] = {
        {{ResizeMode::fit, 400, 400}, 400, 300},          // factor 5: decoded at 1/2
        {{ResizeMode::cover, 300, 300}, 300, 300},        // factor 5 on the short side
        {{ResizeMode::exact, 250, 100}, 250, 100},        // stretched; factor 8 by width only: 1/4
        {{ResizeMode::fit, 100, std::nullopt}, 100, 75},  // factor 20: 1/8
        {{ResizeMode::fit, 1000, std::nullopt}, 1000, 750},  // factor 2: decoded whole
    };
    for (const auto& c : cases) {
        const QString to = box.path(u"big-%1x%2.png"_s.arg(c.width).arg(c.height));
        EXPECT_SUCCEEDS(Converter::convert(src, resized(c.resize), to, false, kCwebp));
        const VImage out = load(to);
        ASSERT_EQ(out.width(), c.width);
        ASSERT_EQ(out.height(), c.height);
        // Red rises left to right, green top to bottom, over the part kept.
        const double left = c.resize.mode == ResizeMode::cover ? 255.0 * 250 / 2000 : 0;
        // Cover scales 2000 x 1500 by 0.2 to 400 x 300 and drops 50 columns on each side, 250 in
        // the source. The first red is then about 255 * 250 / 2000 = 32 and the last about 223;
        // the other modes keep the full range.
        EXPECT_NEAR(pixel(out, 0, c.height / 2)[0], left, 8);
        EXPECT_NEAR(pixel(out, c.width - 1, c.height / 2)[0], 255 - left, 8);
        EXPECT_NEAR(pixel(out, c.width / 2, 0)[1], 0, 8);
        EXPECT_NEAR(pixel(out, c.width / 2, c.height - 1)[1], 255, 8);
    }
}

// Combines the two steps that the tests above take one by one. The long side goes from 1600 to
// 300, a reduction of 5.3, so the JPEG is decoded at one half, and the target has to be worked out
// on the upright sides.
TEST(ConverterScaling, ReducedJPEGDecodeOfATurnedPhoto) {
    Sandbox box;
    // Stored 1600 x 1200 with orientation 6: upright 1200 x 1600, fit 300 gives 225 x 300.
    const QString src = cameraPhoto(box.path(u"turned-big.jpg"_s), 1600, 1200, 6);
    const QString to = box.path(u"turned-big.jpg.jpg"_s);
    EXPECT_SUCCEEDS(Converter::convert(
        src, resized({ResizeMode::fit, 300, 300}, OutputFormat::jpeg), to, false, kCwebp));
    const VImage out = load(to);
    EXPECT_EQ(out.width(), 225);
    EXPECT_EQ(out.height(), 300);
    const QJsonObject t = tags(to);
    // The tags must give the final size, neither the stored one nor that of the reduced decode.
    EXPECT_EQ(t.value(u"ExifIFD:ExifImageWidth"_s).toInt(), 225);
    EXPECT_EQ(t.value(u"ExifIFD:ExifImageHeight"_s).toInt(), 300);
}

TEST(ConverterScaling, ExactStretchesAndScaleZeroMeansExact) {
    Sandbox box;
    const QString src = save(gradient(80, 60), box.path(u"s.png"_s));
    const QString stretched = box.path(u"stretched.png"_s);
    // One axis grows by 2.5 while the other shrinks to 5 / 6, so the factors have to be
    // independent.
    EXPECT_SUCCEEDS(
        Converter::convert(src, resized({ResizeMode::exact, 200, 50}), stretched, false, kCwebp));
    EXPECT_EQ(load(stretched).width(), 200);
    EXPECT_EQ(load(stretched).height(), 50);
    // A present scale of 0 leaves the size to width and height, but the scaling is exact:
    // cover would have cut the picture; exact keeps both corners.
    const QString zero = box.path(u"zero.png"_s);
    EXPECT_SUCCEEDS(
        Converter::convert(src, resized({ResizeMode::cover, 40, 40, 0.0}), zero, false, kCwebp));
    const VImage out = load(zero);
    ASSERT_EQ(out.width(), 40);
    ASSERT_EQ(out.height(), 40);
    // Exact keeps source column 0, whose red is close to 0. Cover would scale 80 x 60 to about 53
    // x 40 and cut nearly 7 columns on each side, so the first red would be about 32 and miss the
    // bound of 12.
    EXPECT_LT(pixel(out, 0, 20)[0], 12);
    EXPECT_GT(pixel(out, 39, 20)[0], 243);
}

// --- colours, alpha, bit depth --------------------------------------------------------------

TEST(ConverterColour, DisplayP3StaysUnlessForcedToSRGB) {
    // Each format is converted twice from one Display P3 photo, once with default options and once
    // forced to sRGB, and the embedded profile is checked together with the pixel numbers.
    Sandbox box;
    const QString src = cameraPhoto(box.path(u"p3.jpg"_s));
    const VImage source = load(src);
    for (OutputFormat format :
         {OutputFormat::jpeg, OutputFormat::png, OutputFormat::webp, OutputFormat::avif}) {
        const QString kept = box.path(u"kept."_s + fileExtension(format));
        EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(format), kept, false, kCwebp));
        EXPECT_EQ(tags(kept).value(u"ICC_Profile:ProfileDescription"_s).toString(), u"sP3C"_s)
            << fileExtension(format).toStdString();
        // Same space: the numbers are the source's.
        EXPECT_NEAR(pixel(load(kept), 150, 75)[0], pixel(source, 150, 75)[0], 8);

        ImageOptions force = optionsFor(format);
        // The option applies to more than CMYK sources: here it converts an RGB photo with a
        // wide-gamut profile.
        force.cmykHandling = CMYKHandling::forceSrgb;
        const QString srgb = box.path(u"srgb."_s + fileExtension(format));
        EXPECT_SUCCEEDS(Converter::convert(src, force, srgb, false, kCwebp));
        EXPECT_EQ(tags(srgb).value(u"ICC_Profile:ProfileDescription"_s).toString(), u"sRGB"_s)
            << fileExtension(format).toStdString();
    }
    // The gradient's saturated red lies outside P3's numbers for it in sRGB: converting moves it.
    const QString srgb = box.path(u"srgb.png"_s);
    // Reads the PNG written in the loop, as it adds no loss of its own. The corner at column 199
    // of row 0 has the most red and the least green, where the two colour spaces differ clearly.
    // Without this check, swapping the profile while leaving the pixels alone would pass.
    EXPECT_GT(std::abs(pixel(load(srgb), 199, 0)[0] - pixel(source, 199, 0)[0]) +
                  std::abs(pixel(load(srgb), 199, 0)[1] - pixel(source, 199, 0)[1]),
              5);
}

TEST(ConverterColour, CMYKAndGreyBecomeSRGB) {
    Sandbox box;
    const VImage rgb = gradient(64, 48);
    // "cmyk" and "srgb" name profiles built into libvips, so the test needs no profile files.
    const QString cmyk =
        save(rgb.icc_transform("cmyk", VImage::option()->set("input_profile", "srgb")),
             box.path(u"cmyk.jpg"_s));
    // Makes sure that the fixture really is CMYK on disk; otherwise the conversion below would
    // prove nothing.
    ASSERT_EQ(load(cmyk).interpretation(), VIPS_INTERPRETATION_CMYK);
    // One band taken from the gradient and marked as black and white, so that the saver writes a
    // greyscale PNG.
    const QString grey =
        save(rgb[1].copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W)),
             box.path(u"grey.png"_s));
    for (const QString& src : {cmyk, grey}) {
        // Appended to the whole name, which gives cmyk.jpg.jpg and keeps the output apart from a
        // source that already ends in .jpg.
        const QString to = src + u".jpg"_s;
        EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(OutputFormat::jpeg), to, false, kCwebp));
        const VImage out = load(to);
        EXPECT_EQ(out.bands(), 3) << src.toStdString();
        EXPECT_EQ(out.interpretation(), VIPS_INTERPRETATION_sRGB);
    }
    // The CMYK picture comes back near its original colours.
    const VImage back = load(cmyk + u".jpg"_s);
    // The tolerance is wide because the trip to CMYK and back, with two JPEG encodings, moves
    // colours. It still catches inverted or unconverted inks.
    EXPECT_NEAR(pixel(back, 60, 24)[0], pixel(rgb, 60, 24)[0], 30);
    EXPECT_EQ(tags(cmyk + u".jpg"_s).value(u"ICC_Profile:ProfileDescription"_s).toString(),
              u"sRGB"_s);
}

TEST(ConverterColour, OutputIsEightBitsPerChannel) {
    Sandbox box;
    // Multiplying by 257 maps 0 to 255 onto the full 16-bit range, as 255 * 257 = 65535, so the
    // 8-bit output should give the original numbers back. libvips widens the product, hence the
    // second cast to 16 bits.
    const VImage deep =
        (gradient(64, 48).cast(VIPS_FORMAT_USHORT) * 257)
            .cast(VIPS_FORMAT_USHORT)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    const QString src16 = save(deep, box.path(u"deep.png"_s));
    ASSERT_EQ(load(src16).format(), VIPS_FORMAT_USHORT);
    // Grey with a constant alpha of 200, a value that is neither end of the range, so an alpha
    // dropped or reset to opaque shows.
    const VImage greyAlpha =
        gradient(64, 48)[1]
            .bandjoin(VImage::black(64, 48) + 200)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
    const QString srcGA = save(greyAlpha, box.path(u"ga.png"_s));
    // Confirms two bands after the round trip through PNG, so that the four bands expected below
    // come from the converter.
    ASSERT_EQ(load(srcGA).bands(), 2);

    for (OutputFormat format : {OutputFormat::png, OutputFormat::tiff, OutputFormat::webp}) {
        const QString to16 = box.path(u"deep-out."_s + fileExtension(format));
        ImageOptions lossless = optionsFor(format);
        lossless.lossless = true;  // exact numbers to compare, WebP included
        EXPECT_SUCCEEDS(Converter::convert(src16, lossless, to16, false, kCwebp));
        const VImage out16 = load(to16);
        EXPECT_EQ(out16.format(), VIPS_FORMAT_UCHAR) << fileExtension(format).toStdString();
        EXPECT_NEAR(pixel(out16, 63, 0)[0], 255, 2);
        // Halfway through the gradient, a wrong divisor or a clipped high byte would show, while
        // the full value at column 63 could hide clipping.
        EXPECT_NEAR(pixel(out16, 32, 0)[0], pixel(gradient(64, 48), 32, 0)[0], 2);

        const QString toGA = box.path(u"ga-out."_s + fileExtension(format));
        EXPECT_SUCCEEDS(Converter::convert(srcGA, optionsFor(format), toGA, false, kCwebp));
        const VImage outGA = load(toGA);
        // Grey with alpha is expected as RGB with alpha, in three formats that could have stored
        // the source differently.
        EXPECT_EQ(outGA.bands(), 4) << fileExtension(format).toStdString();
        EXPECT_EQ(outGA.format(), VIPS_FORMAT_UCHAR);
        EXPECT_NEAR(pixel(outGA, 10, 10)[3], 200, 2);
    }
}

TEST(ConverterColour, JPEGIsFlattenedOnWhiteOthersKeepTransparency) {
    Sandbox box;
    // The left half is transparent and the right half opaque, so one picture checks both the
    // flattening and the pixels that it must leave alone.
    const QString src = save(withAlphaHalves(gradient(64, 48)), box.path(u"alpha.png"_s));
    const QString jpg = box.path(u"alpha.jpg"_s);
    EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(OutputFormat::jpeg), jpg, false, kCwebp));
    const VImage flat = load(jpg);
    EXPECT_EQ(flat.bands(), 3);
    // All three channels have to be white: the colour stored under transparent pixels must not
    // show through.
    for (double v : pixel(flat, 5, 24)) EXPECT_NEAR(v, 255, 4);
    EXPECT_NEAR(pixel(flat, 60, 24)[2], 128, 6);  // the opaque half is untouched

    for (OutputFormat format : {OutputFormat::png, OutputFormat::webp, OutputFormat::heic,
                                OutputFormat::avif, OutputFormat::tiff}) {
        const QString to = box.path(u"alpha-out."_s + fileExtension(format));
        EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(format), to, false, kCwebp));
        const VImage out = load(to);
        ASSERT_EQ(out.bands(), 4) << fileExtension(format).toStdString();
        // Small tolerances, because some of these formats are written with loss.
        EXPECT_NEAR(pixel(out, 5, 24)[3], 0, 4) << fileExtension(format).toStdString();
        EXPECT_NEAR(pixel(out, 60, 24)[3], 255, 4) << fileExtension(format).toStdString();
    }
}

TEST(ConverterColour, AnimatedGIFGivesItsFirstFrame) {
    Sandbox box;
    // Two 32 x 32 frames stacked: the first red, the second blue.
    const VImage red =
        (VImage::black(32, 32, VImage::option()->set("bands", 3)) + std::vector<double>{255, 0, 0})
            .cast(VIPS_FORMAT_UCHAR);
    const VImage blue =
        (VImage::black(32, 32, VImage::option()->set("bands", 3)) + std::vector<double>{0, 0, 255})
            .cast(VIPS_FORMAT_UCHAR);
    VImage frames = red.join(blue, VIPS_DIRECTION_VERTICAL)
                        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // Tells the GIF saver that the 32 x 64 strip holds two pages of 32 rows; without it the file
    // would be a single tall picture.
    frames.set("page-height", 32);
    frames.set("delay", std::vector<int>{100, 100});
    const QString src = save(frames, box.path(u"anim.gif"_s));
    const QString to = box.path(u"anim.png"_s);
    EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(OutputFormat::png), to, false, kCwebp));
    const VImage out = load(to);
    EXPECT_EQ(out.width(), 32);
    EXPECT_EQ(out.height(), 32);
    // The height rules out a stacked strip, and red with little blue rules out the second frame or
    // a mix of both.
    EXPECT_GT(pixel(out, 16, 16)[0], 200);
    EXPECT_LT(pixel(out, 16, 16)[2], 60);
}

// --- metadata --------------------------------------------------------------------------------

TEST(ConverterMetadata, PreserveKeepsEveryBlockEachFormatCanHold) {
    // Each of the metadata blocks is represented by at least one tag: EXIF, GPS, XMP, the colour
    // profile and IPTC. Copying one block and losing another therefore fails by name.
    Sandbox box;
    const QString src = cameraPhoto(box.path(u"cam-src.jpg"_s));
    for (OutputFormat format : {OutputFormat::webp, OutputFormat::jpeg, OutputFormat::png,
                                OutputFormat::tiff, OutputFormat::heic, OutputFormat::avif}) {
        const std::string name = fileExtension(format).toStdString();
        const QString to = box.path(u"cam."_s + fileExtension(format));
        EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(format), to, false, kCwebp));
        const QJsonObject t = tags(to);
        EXPECT_EQ(t.value(u"IFD0:Make"_s).toString(), u"Canon"_s) << name;
        EXPECT_EQ(t.value(u"ExifIFD:DateTimeOriginal"_s).toString(), u"2024:05:01 10:00:00"_s)
            << name;
        // GPS coordinates are stored as fractions, so the decimal value is compared with a
        // tolerance.
        EXPECT_NEAR(t.value(u"GPS:GPSLatitude"_s).toDouble(), 48.8584, 1e-3) << name;
        EXPECT_EQ(t.value(u"XMP-dc:Title"_s).toString(), u"Tour Eiffel"_s) << name;
        EXPECT_EQ(t.value(u"ICC_Profile:ProfileDescription"_s).toString(), u"sP3C"_s) << name;
        EXPECT_EQ(t.value(u"IFD0:Orientation"_s).toInt(), 1) << name;
        EXPECT_EQ(t.value(u"ExifIFD:ExifImageWidth"_s).toInt(), 200) << name;
        // The other formats are not expected to hold IPTC; what becomes of it there is the subject
        // of the next test.
        if (format == OutputFormat::jpeg || format == OutputFormat::tiff) {
            EXPECT_TRUE(has(t, "IPTC:Keywords")) << name;
        }
    }
    // A TIFF stays a TIFF that opens, with its own size.
    EXPECT_EQ(load(box.path(u"cam.tiff"_s)).width(), 200);
}

TEST(ConverterMetadata, IPTCTravelsAsXMPWhereTheFormatHasNoIPTC) {
    Sandbox box;
    const QString src = save(gradient(64, 48), box.path(u"iptc.jpg"_s));
    // The source's XMP already holds the keywords: they must not come twice.
    ASSERT_TRUE(exiftool({u"-IPTC:Keywords=mer"_s, u"-IPTC:Keywords=phare"_s,
                          u"-IPTC:Caption-Abstract=Le phare au soir"_s,
                          u"-IPTC:By-line=Anne Dupont"_s, u"-XMP-dc:Subject=mer"_s,
                          u"-XMP-dc:Subject=phare"_s, u"-XMP-dc:Title=Ouessant"_s, src}));
    // Compared as an ordered array, so a duplicate, a missing word or a changed order all fail. If
    // IPTC were simply added to the XMP keywords there would be four entries.
    const QJsonArray keywords{u"mer"_s, u"phare"_s};
    for (OutputFormat format : {OutputFormat::webp, OutputFormat::jpeg, OutputFormat::png,
                                OutputFormat::tiff, OutputFormat::heic, OutputFormat::avif}) {
        const std::string name = fileExtension(format).toStdString();
        const QString to = box.path(u"iptc-out."_s + fileExtension(format));
        EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(format), to, false, kCwebp));
        const QJsonObject t = tags(to);
        if (format == OutputFormat::jpeg || format == OutputFormat::tiff) {
            EXPECT_EQ(t.value(u"IPTC:Keywords"_s).toArray(), keywords) << name;
            EXPECT_EQ(t.value(u"IPTC:Caption-Abstract"_s).toString(), u"Le phare au soir"_s)
                << name;
            EXPECT_EQ(t.value(u"IPTC:By-line"_s).toString(), u"Anne Dupont"_s) << name;
        } else {
            // Caption and author exist in the source as IPTC alone, so finding them under XMP
            // shows that they were translated and not just copied.
            EXPECT_EQ(t.value(u"XMP-dc:Description"_s).toString(), u"Le phare au soir"_s) << name;
            EXPECT_EQ(t.value(u"XMP-dc:Creator"_s).toString(), u"Anne Dupont"_s) << name;
        }
        EXPECT_EQ(t.value(u"XMP-dc:Subject"_s).toArray(), keywords) << name;
        EXPECT_EQ(t.value(u"XMP-dc:Title"_s).toString(), u"Ouessant"_s) << name;
    }
}

// Naming one tag in the selection does not narrow the result: the position and the title, which
// are not in the list, are expected as well.
TEST(ConverterMetadata, SelectiveKeepsEverythingLikePreserve) {
    Sandbox box;
    const QString src = cameraPhoto(box.path(u"sel.jpg"_s));
    const QString to = box.path(u"sel.webp"_s);
    EXPECT_SUCCEEDS(Converter::convert(
        src, optionsFor(OutputFormat::webp, MetadataHandling::selective({u"Make"_s})), to, false,
        kCwebp));
    const QJsonObject t = tags(to);
    EXPECT_TRUE(has(t, "GPS:GPSLatitude"));
    EXPECT_TRUE(has(t, "XMP-dc:Title"));
}

// The profile has to survive because the pixels keep their Display P3 numbers; without it a viewer
// would read them as sRGB and show other colours.
TEST(ConverterMetadata, StripRemovesEverythingButTheProfile) {
    Sandbox box;
    const QString src = cameraPhoto(box.path(u"strip-src.jpg"_s));
    for (OutputFormat format : {OutputFormat::webp, OutputFormat::jpeg, OutputFormat::png,
                                OutputFormat::tiff, OutputFormat::heic, OutputFormat::avif}) {
        const std::string name = fileExtension(format).toStdString();
        const QString to = box.path(u"strip."_s + fileExtension(format));
        EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(format, MetadataHandling::strip()), to,
                                           false, kCwebp));
        const QJsonObject t = tags(to);
        EXPECT_FALSE(has(t, "IFD0:Make")) << name;
        EXPECT_FALSE(has(t, "ExifIFD:DateTimeOriginal")) << name;
        EXPECT_FALSE(has(t, "GPS:GPSLatitude")) << name;
        EXPECT_FALSE(has(t, "XMP-dc:Title")) << name;
        EXPECT_FALSE(has(t, "IPTC:Keywords")) << name;
        EXPECT_EQ(t.value(u"ICC_Profile:ProfileDescription"_s).toString(), u"sP3C"_s) << name;
        // No EXIF block at all, except the technical one libheif files get from libvips
        // (orientation, resolution, pixel size: nothing of the source's).
        if (format != OutputFormat::heic && format != OutputFormat::avif) {
            // Walks over all keys instead of a list of known tags, so that a tag nobody thought of
            // also fails. HEIC and AVIF are left out because libvips writes an EXIF block of its
            // own there.
            for (const QString& key : t.keys()) {
                // A TIFF's IFD0 is its own structure; its EXIF would live under ExifIFD.
                const bool exif = key.startsWith(u"ExifIFD:"_s) ||
                                  (format != OutputFormat::tiff && key.startsWith(u"IFD0:"_s));
                EXPECT_FALSE(exif) << name << " " << key.toStdString();
            }
        }
    }
}

// --- quality and cwebp -------------------------------------------------------------------

TEST(ConverterQuality, IsClampedAndLosslessMeansBest) {
    Sandbox box;
    const QString src = save(gradient(96, 64), box.path(u"q.png"_s));
    // Strips the metadata and returns the whole file, so that two settings can be compared byte
    // for byte.
    const auto encode = [&](qint64 quality, bool lossless, const QString& name) {
        ImageOptions o = optionsFor(OutputFormat::jpeg, MetadataHandling::strip());
        o.quality = quality;
        o.lossless = lossless;
        const QString to = box.path(name);
        EXPECT_SUCCEEDS(Converter::convert(src, o, to, false, kCwebp));
        return readAll(to);
    };
    // Quality is limited to 1 to 100: 0 must give the same bytes as 1, and 250 the same as 100.
    EXPECT_EQ(encode(0, false, u"q0.jpg"_s), encode(1, false, u"q1.jpg"_s));
    EXPECT_EQ(encode(250, false, u"q250.jpg"_s), encode(100, false, u"q100.jpg"_s));
    // JPEG has no lossless mode here, so the flag overrides the quality of 10 and stands for 100.
    EXPECT_EQ(encode(10, true, u"lossless.jpg"_s), encode(100, false, u"q100b.jpg"_s));
    // Guards the equalities above, which would also hold for an encoder that ignored the quality
    // altogether.
    EXPECT_LT(encode(1, false, u"small.jpg"_s).size(), encode(100, false, u"big.jpg"_s).size());
}

// Size is the evidence: Huffman tables fitted to the picture change no pixel but make the file
// smaller.
TEST(ConverterQuality, JPEGHuffmanTablesAreMadeForThePicture) {
    Sandbox box;
    // PNG to JPEG at full size: the pixels reach the encoder as they are, so libvips' own
    // encoder with and without optimized tables gives the two sizes to compare with.
    const VImage noise = (VImage::gaussnoise(320, 240, VImage::option()->set("sigma", 40.0)) + 128)
                             .cast(VIPS_FORMAT_UCHAR);
    const VImage rgb = noise.bandjoin(noise.rot180())
                           .bandjoin(noise)
                           .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const QString src = save(rgb, box.path(u"noise.png"_s));
    const QString to = box.path(u"noise.jpg"_s);
    EXPECT_SUCCEEDS(Converter::convert(
        src, optionsFor(OutputFormat::jpeg, MetadataHandling::strip()), to, false, kCwebp));
    const auto encoded = [&](bool optimize) {
        const QString path = box.path(optimize ? u"opt.jpg"_s : u"plain.jpg"_s);
        // Q is fixed at 80, whereas the conversion above uses the default quality of the options,
        // so changing that default shifts this comparison.
        rgb.jpegsave(
            QFile::encodeName(path).constData(),
            VImage::option()->set("Q", 80)->set("optimize_coding", optimize)->set("strip", true));
        return FilePaths::size(path);
    };
    const qint64 plain = encoded(false);
    const qint64 optimized = encoded(true);
    // The picture must be one on which optimized tables gain something; otherwise the bound below
    // could not tell the two encoders apart.
    ASSERT_LT(optimized, plain);
    // The 64 bytes leave room for small differences between the headers of two files with the same
    // picture data.
    EXPECT_LE(FilePaths::size(to), optimized + 64) << plain;
}

// The argument list is built without touching the disk, so these paths need not exist. Arguments
// are passed as a list and never through a shell, thus spaces and quotes stay as they are.
TEST(ConverterCwebp, ArgumentListIsExact) {
    const QString in = u"/tmp/a dir/in.png"_s;
    const QString out = u"/tmp/a dir/\"quoted\" 'x'.webp"_s;
    struct Case {
        qint64 quality;
        bool lossless;
        MetadataHandling metadata;
        int threads;  // the file's libvips threads: from two, cwebp gets a second one
        QStringList expected;
    };
    // Lossless leaves out the quality altogether, even when it is out of range. Otherwise 0
    // becomes 1 and 250 becomes 100. "-mt" appears at 2 and 8 threads but not at 1 or 0, and
    // stripping still asks cwebp for the colour profile.
    const std::vector<Case> cases = {
        {80,
         true,
         MetadataHandling::preserve(),
         1,
         {u"-quiet"_s, u"-lossless"_s, u"-metadata"_s, u"all"_s, in, u"-o"_s, out}},
        {75,
         false,
         MetadataHandling::strip(),
         2,
         {u"-quiet"_s, u"-q"_s, u"75"_s, u"-mt"_s, u"-metadata"_s, u"icc"_s, in, u"-o"_s, out}},
        {0,
         false,
         MetadataHandling::selective({}),
         1,
         {u"-quiet"_s, u"-q"_s, u"1"_s, u"-metadata"_s, u"all"_s, in, u"-o"_s, out}},
        {250,
         true,
         MetadataHandling::preserve(),
         8,
         {u"-quiet"_s, u"-lossless"_s, u"-mt"_s, u"-metadata"_s, u"all"_s, in, u"-o"_s, out}},
        {250,
         false,
         MetadataHandling::preserve(),
         0,
         {u"-quiet"_s, u"-q"_s, u"100"_s, u"-metadata"_s, u"all"_s, in, u"-o"_s, out}},
    };
    for (const Case& c : cases) {
        ImageOptions o;
        o.quality = c.quality;
        o.lossless = c.lossless;
        o.metadataHandling = c.metadata;
        EXPECT_EQ(Converter::cwebpArguments(in, out, o, c.threads), c.expected);
        // Without a thread count, the plain list of a one-thread file.
        if (c.threads == 1) {
            EXPECT_EQ(Converter::cwebpArguments(in, out, o), c.expected);
        }
    }
}

TEST(ConverterCwebp, PathsReachTheToolAsSingleArguments) {
    Sandbox box;
    // The script puts this path between single quotes, so the sandbox path itself must not contain
    // one.
    const QString args = box.path(u"args.txt"_s);
    // Records each argument on its own line, then writes the output like cwebp would.
    const QString tool =
        fakeTool(box, u"record-cwebp"_s,
                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + QFile::encodeName(args) +
                     "'; done\nexec " + QFile::encodeName(*kCwebp) + " \"$@\"");
    QDir().mkpath(box.path(u"dir with 'quotes' and \"more\""_s));
    const QString src =
        save(gradient(16, 16), box.path(u"dir with 'quotes' and \"more\"/a b.png"_s));
    const QString to = box.path(u"dir with 'quotes' and \"more\"/a b.webp"_s);
    // The wrapper hands over to the real cwebp with "$@", so the conversion also has to succeed
    // and not just pass the expected words.
    EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(OutputFormat::webp), to, false, tool));
    QList<QByteArray> lines = readAll(args).split('\n');
    ASSERT_GE(lines.size(), 4);
    lines.removeLast();  // what follows the last newline
    // The tool reads an intermediate in.png and not the user's file, so the quotes in the user's
    // path never reach its command line.
    EXPECT_TRUE(lines[lines.size() - 3].endsWith("/in.png"));
    EXPECT_EQ(lines[lines.size() - 2], "-o");
    EXPECT_EQ(lines.last(), "-");  // its standard output: the converter writes the file
    EXPECT_EQ(load(to).width(), 16);
    EXPECT_TRUE(box.leftovers().isEmpty());
}

// The libvips threads the conversion has decide "-mt".
TEST(ConverterCwebp, GetsASecondThreadWhenTheFileHasTwo) {
    // The thread count is set through ImageLibraries rather than passed in, so this covers the
    // link between that setting and the argument list, which the table test above bypasses.
    Sandbox box;
    const QString src = save(gradient(16, 16), box.path(u"t.png"_s));
    const QString seen = box.path(u"seen.txt"_s);
    // A single > replaces the record at each run, so every round of the loop reads the arguments
    // of its own conversion.
    const QString tool = fakeTool(box, u"args-cwebp"_s,
                                  "printf '%s' \"$*\" > '" + QFile::encodeName(seen) + "'\nexec " +
                                      QFile::encodeName(*kCwebp) + " \"$@\"");
    // The thread count belongs to the whole process. It is saved here and put back at the end, so
    // that later tests run with the value they started with.
    const int threadsBefore = ImageLibraries::threads();
    for (const auto& [threads, secondThread] : {std::pair{1, false}, {2, true}, {6, true}}) {
        SCOPED_TRACE(threads);
        ImageLibraries::setThreads(threads);
        const QString to = box.path(u"t%1.webp"_s.arg(threads));
        EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(OutputFormat::webp), to, false, tool));
        // Splitting at spaces looks for the whole word, so a path that happens to contain "-mt"
        // would not count.
        EXPECT_EQ(readAll(seen).split(' ').contains("-mt"), secondThread)
            << readAll(seen).constData();
        EXPECT_EQ(load(to).width(), 16);
    }
    ImageLibraries::setThreads(threadsBefore);
}

// Neither sign is enough alone: a status of 0 with no output or a broken one fails, and so does a
// complete WebP followed by status 1.
TEST(ConverterCwebp, ExitStatusAndWhatItWroteDecide) {
    Sandbox box;
    const QString src = save(gradient(16, 16), box.path(u"c.png"_s));
    struct Case {
        const char* name;
        QByteArray body;
    };
    // In the RIFF case, octal 377 makes the header announce 255 bytes after the first 8, while
    // only 8 follow. The output has to be checked against its own header, since the status is 0.
    const std::vector<Case> cases = {
        {"exits 0 without writing", "exit 0"},
        {"writes then fails", "echo x\nexit 255"},
        {"is killed", "kill -9 $$"},
        {"exits 0 after writing junk", "echo junk"},
        {"writes a RIFF header of the wrong size", "printf 'RIFF\\377\\0\\0\\0WEBPVP8 '"},
        {"writes a whole WebP, then fails", QFile::encodeName(*kCwebp) + " \"$@\"\nexit 1"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The increment happens here, so the output below is numbered one higher than its tool:
        // tool0 writes c1.webp. Names still don't repeat, which matters because an output left by
        // one case would make the next fail for the wrong reason.
        const QString tool = fakeTool(box, u"tool%1"_s.arg(i++), c.body);
        const QString to = box.path(u"c%1.webp"_s.arg(i));
        EXPECT_FAILS_WITH(Converter::convert(src, optionsFor(OutputFormat::webp), to, false, tool),
                          ConvertError::encode());
        EXPECT_FALSE(FilePaths::exists(to)) << c.name;
    }
    // A tool that is not there: the system's own reason.
    EXPECT_FAILS_WITH(
        Converter::convert(src, optionsFor(OutputFormat::webp), box.path(u"none.webp"_s), false,
                           box.path(u"no-such-cwebp"_s)),
        ConvertError::fromErrno(ENOENT));
    EXPECT_TRUE(box.leftovers().isEmpty());
}

// Two halves: a successful run stays silent although the tool chatters, and a failing run reports
// the converter's own error instead of the tool's text.
TEST(ConverterCwebp, ItsWordsNeverReachTheUser) {
    Sandbox box;
    const QString src = save(gradient(16, 16), box.path(u"w.png"_s));
    // Chatters on its error stream, then encodes for real.
    const QString chatty =
        fakeTool(box, u"chatty"_s,
                 "echo 'libpng warning: iCCP: known incorrect sRGB profile' >&2\n"
                 "echo 'Saving file' >&2\nexec " +
                     QFile::encodeName(*kCwebp) + " \"$@\"");
    // An expectation that fails inside the body prints into the capture as well, so it would also
    // show up in the comparison below.
    const QByteArray printed = printedDuring([&] {
        EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(OutputFormat::webp),
                                           box.path(u"w.webp"_s), false, chatty));
    });
    EXPECT_EQ(printed, QByteArray());
    // Its English says nothing the user can act on: the failure is the format's sentence.
    const QString failing =
        fakeTool(box, u"failing"_s, "echo 'Error! Cannot read input' >&2\nexit 1");
    EXPECT_FAILS_WITH(Converter::convert(src, optionsFor(OutputFormat::webp), box.path(u"f.webp"_s),
                                         false, failing),
                      ConvertError::encode());
    EXPECT_TRUE(box.leftovers().isEmpty());
}

// The disk fills while cwebp runs. Writing its file itself, cwebp would only exit 255 (printing
// "Error code: 0 (OK)"), and a neighbour that frees room before anyone looks hid why: the
// converter writes the file and hears the system's reason.
TEST(ConverterCwebp, ADiskThatFillsMeanwhileIsSaidSo) {
    // The script fills the disk before it encodes, so the converter has written its input by then
    // and runs out of room while saving what cwebp sends.
    Sandbox box;
    const QString src = save(gradient(64, 64), box.path(u"d.png"_s));
    const QString tiny = makeTinyDisk(box, u"tiny-tmp"_s, 512);
    // Mounting a disk depends on the rights and the system of the machine, so the test is skipped
    // there instead of failing.
    if (tiny.isEmpty()) GTEST_SKIP() << "no tiny disk can be mounted here";
    // Sends the converter's temporary files to the tiny disk, while the source and the destination
    // stay in the sandbox where there is room.
    qputenv("TMPDIR", QFile::encodeName(tiny));
    const QByteArray filler = QFile::encodeName(tiny + u"/filler"_s);
    // cat stops by itself when no space is left, and its message is discarded so that it does not
    // mix with the output under test.
    const QByteArray fill = "cat /dev/zero > '" + filler + "' 2>/dev/null\n";
    const QByteArray cwebp = QFile::encodeName(*kCwebp) + " \"$@\"";
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<ConvertError> error;  // none: success
    };
    // In the second case cwebp runs without exec, because the shell has to go on and delete the
    // filler afterwards. The status is kept in rc first, or the exit would report that of rm.
    const std::vector<Case> cases{
        {"full to the end", fill + "exec " + cwebp, ConvertError::fromErrno(ENOSPC)},
        {"room again as it ends", fill + cwebp + "\nrc=$?\nrm -f '" + filler + "'\nexit $rc",
         std::nullopt},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tool = fakeTool(box, u"filling%1"_s.arg(i), c.body);
        const QString to = box.path(u"d%1.webp"_s.arg(i++));
        // The outcome is stored so that the filler can be removed before anything is checked; the
        // next case then starts with an empty disk whatever this one gave.
        const Outcome o = Converter::convert(src, optionsFor(OutputFormat::webp), to, false, tool);
        QFile::remove(QFile::decodeName(filler));
        // A disk that was full for a while is no error in itself: once there is room again the
        // picture must arrive whole, and only a disk that stays full gives ENOSPC.
        if (c.error) {
            EXPECT_FAILS_WITH(o, *c.error);
            EXPECT_FALSE(FilePaths::exists(to));
        } else {
            EXPECT_SUCCEEDS(o);
            EXPECT_EQ(load(to).width(), 64);
        }
    }
    // The temporary folder was moved, so leftovers are looked for on the tiny disk under the
    // prefix of the converter's own entries.
    EXPECT_TRUE(QDir(tiny).entryList({u"plumo-*"_s}, QDir::AllEntries).isEmpty());
}

TEST(ConverterCwebp, RealToolGivesAWebPOfTheRightSize) {
    Sandbox box;
    const QString src = save(gradient(120, 80), box.path(u"real.png"_s));
    const QString to = box.path(u"real.webp"_s);
    // With a width alone the height follows: 60 / 120 = 0.5, so 80 becomes 40.
    ImageOptions o = resized({ResizeMode::fit, 60, std::nullopt}, OutputFormat::webp);
    EXPECT_SUCCEEDS(Converter::convert(src, o, to, false, kCwebp));
    const VImage out = load(to);
    EXPECT_EQ(out.width(), 60);
    EXPECT_EQ(out.height(), 40);
    EXPECT_NEAR(pixel(out, 30, 20)[2], 128, 8);
}

// --- bad input and files ----------------------------------------------------------------------

TEST(ConverterInput, BadFilesAreRefusedAsUnreadable) {
    // Covers files whose kind can't be recognised at all as well as pictures that start well and
    // then stop.
    Sandbox box;
    // Noise hardly compresses, so the halved files end in the middle of picture data and not in a
    // trailer.
    const QByteArray jpeg =
        readAll(save(VImage::gaussnoise(400, 300).cast(VIPS_FORMAT_UCHAR), box.path(u"n.jpg"_s)));
    const QByteArray png =
        readAll(save(VImage::gaussnoise(400, 300).cast(VIPS_FORMAT_UCHAR), box.path(u"n.png"_s)));
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"zero bytes", u"empty.jpg"_s, {}},
        {"text", u"notes.png"_s, "hello, this is no picture"},
        {"truncated JPEG", u"cut.jpg"_s, jpeg.left(jpeg.size() / 2)},
        {"truncated PNG", u"cut.png"_s, png.left(png.size() / 2)},
    };
    for (const Case& c : cases) {
        const QString src = box.write(c.file, c.bytes);
        // JPEG is written through libvips and WebP through cwebp, so a damaged source has to be
        // noticed on both routes and give the same error.
        for (OutputFormat format : {OutputFormat::jpeg, OutputFormat::webp}) {
            const QString to = box.path(u"bad-"_s + c.file + u"."_s + fileExtension(format));
            EXPECT_FAILS_WITH(Converter::convert(src, optionsFor(format), to, false, kCwebp),
                              ConvertError::unreadable());
            EXPECT_FALSE(FilePaths::exists(to)) << c.name;
        }
    }
    // Gone: said as such, not as a damaged picture.
    EXPECT_FAILS_WITH(Converter::convert(box.path(u"missing.jpg"_s), optionsFor(OutputFormat::jpeg),
                                         box.path(u"missing-out.jpg"_s), false, kCwebp),
                      ConvertError::fromErrno(ENOENT));
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(ConverterInput, APictureCutShortFailsCleanlyWhileBeingResized) {
    Sandbox box;
    // The header reads; the missing rows show only once the resize asks for them (the JPEG's
    // missing end is seen before).
    const QByteArray jpeg = readAll(noisyJpeg(box.path(u"n.jpg"_s), 1200, 900));
    // Made from the same noisy picture, so both formats hold enough data for the cut to fall among
    // the rows.
    const QByteArray png = readAll(save(load(box.path(u"n.jpg"_s)), box.path(u"n.png"_s)));
    const struct {
        QString file;
        QByteArray bytes;
    } cases[] = {
        {u"cut.jpg"_s, jpeg.left(jpeg.size() / 2)},
        {u"cut.png"_s, png.left(png.size() * 3 / 5)},
    };
    for (const auto& c : cases) {
        const QString src = box.write(c.file, c.bytes);
        for (OutputFormat format : {OutputFormat::jpeg, OutputFormat::webp, OutputFormat::png}) {
            const QString to = box.path(u"out-"_s + c.file + u"."_s + fileExtension(format));
            // Fitting 1200 x 900 into 500 is a reduction of 2.4, so the JPEG is decoded whole and
            // the resize is what pulls in the missing rows. The error must still be the one for
            // unreadable files and not an encoding failure.
            EXPECT_FAILS_WITH(Converter::convert(src, resized({ResizeMode::fit, 500, 500}, format),
                                                 to, false, kCwebp),
                              ConvertError::unreadable());
            EXPECT_FALSE(FilePaths::exists(to));
        }
    }
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(ConverterInput, WhatIsNotARegularFileIsRefusedBeforeOpening) {
    Sandbox box;
    // The names end like pictures on purpose, so an extension check would let them through.
    const QString fifo = makeFifo(box, u"x.jpg"_s);
    const QString zero = makeEndlessLink(box, u"a.png"_s);
    const QString folder = box.path(u"d.png"_s);
    QDir().mkpath(folder);
    // Opening the FIFO would block for ever and reading /dev/zero would never end.
    const std::pair<QString, ConvertError> cases[] = {
        {fifo, ConvertError::notRegularFile()},
        {zero, ConvertError::notRegularFile()},
        {folder, ConvertError::fromErrno(EISDIR)},
    };
    // A folder gets the system's own error, the other two the converter's. A check made after
    // opening would not fail here but hang.
    for (const auto& [source, error] : cases) {
        for (OutputFormat format : {OutputFormat::jpeg, OutputFormat::webp}) {
            const QString to =
                box.path(u"out-"_s + FilePaths::fileName(source) + u"."_s + fileExtension(format));
            EXPECT_FAILS_WITH(Converter::convert(source, optionsFor(format), to, false, kCwebp),
                              error);
            EXPECT_FALSE(FilePaths::exists(to));
        }
    }
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(ConverterInput, ACutJPEGIsRefusedEveryTime) {
    Sandbox box;
    const QByteArray whole = readAll(noisyJpeg(box.path(u"whole.jpg"_s), 2400, 1800));
    // Nine tenths are kept, so the header and most rows are fine and the damage lies near the end,
    // where a decoder working ahead meets it last.
    const QString cut = box.write(u"cut.jpg"_s, whole.left(whole.size() * 9 / 10));
    // Reduced in the DCT, the decoder once finished the picture before it noticed the cut.
    for (int i = 0; i < 8; ++i) {
        // Repeated eight times with a new destination each, because the result once depended on
        // how the decoder's threads were timed; a single pass would prove little.
        const QString to = box.path(u"cut%1.png"_s.arg(i));
        EXPECT_FAILS_WITH(
            Converter::convert(cut, resized({ResizeMode::fit, 300, 300}), to, false, kCwebp),
            ConvertError::unreadable());
        EXPECT_FALSE(FilePaths::exists(to));
    }
    // The control: the uncut file goes through the same reduction and succeeds, so the refusals
    // come from the cut and not from the size or the options.
    EXPECT_SUCCEEDS(Converter::convert(box.path(u"whole.jpg"_s),
                                       resized({ResizeMode::fit, 300, 300}),
                                       box.path(u"whole.png"_s), false, kCwebp));
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(ConverterInput, ThePixelLimitIsOnWhatIsDecoded) {
    Sandbox box;
    // 280 megapixels, over the limit whole, 4.4 once reduced by 8 in the DCT.
    const QString big = box.path(u"big.jpg"_s);
    // A uniform picture keeps the file small despite its 20000 x 14000 pixels, as it compresses
    // extremely well.
    VImage::black(20000, 14000).jpegsave(QFile::encodeName(big).constData());
    const QString small = box.path(u"big-small.jpg"_s);
    // Here 20000 / 1920 is a reduction of about 10.4, which is enough for the JPEG decoder to
    // shrink the picture while loading it and stay below the limit.
    EXPECT_SUCCEEDS(Converter::convert(
        big, resized({ResizeMode::fit, 1920, 1920}, OutputFormat::jpeg), small, false, kCwebp));
    EXPECT_EQ(load(small).width(), 1920);
    // The same file at full size has to be refused, and the error names both numbers: 280
    // megapixels found and the limit.
    EXPECT_FAILS_WITH(Converter::convert(big, optionsFor(OutputFormat::jpeg),
                                         box.path(u"whole.jpg"_s), false, kCwebp),
                      ConvertError::tooLarge(280.0, kLimitMegapixels));
    // A PNG has no reduction on load: its header alone decides, before any decoding.
    const QString claim = box.write(u"huge.png"_s, pngClaiming(100000, 100000));
    // The header claims 100000 x 100000, which is 10000 megapixels. A small target does not help,
    // because this format has to be decoded whole.
    EXPECT_FAILS_WITH(Converter::convert(claim, resized({ResizeMode::fit, 100, 100}),
                                         box.path(u"huge-out.png"_s), false, kCwebp),
                      ConvertError::tooLarge(10000.0, kLimitMegapixels));
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(ConverterInput, ContentDecidesNotTheExtension) {
    Sandbox box;
    const QString png = save(gradient(32, 24), box.path(u"real.png"_s));
    const QString lying = box.path(u"lying.jpg"_s);
    // The PNG bytes now carry a .jpg name. Were the decoder chosen by extension, the JPEG reader
    // would refuse them.
    ASSERT_TRUE(QFile::rename(png, lying));
    const QString to = box.path(u"lying-out.jpg"_s);
    EXPECT_SUCCEEDS(Converter::convert(lying, optionsFor(OutputFormat::jpeg), to, false, kCwebp));
    EXPECT_EQ(load(to).width(), 32);
}

// Fixes the order of the checks: the destination first, then the tool for WebP, and the source
// after both. The missing source serves as a probe, since ENOENT would appear if it were looked at
// earlier.
TEST(ConverterFiles, ExistingDestinationAndReplace) {
    Sandbox box;
    const QString src = save(gradient(32, 24), box.path(u"f.png"_s));
    const QString to = box.write(u"f.jpg"_s, "old");
    // Refused before the source is even read: a missing source still says "exists".
    EXPECT_FAILS_WITH(Converter::convert(box.path(u"nothing.png"_s), optionsFor(OutputFormat::jpeg),
                                         to, false, kCwebp),
                      ConvertError::exists(to));
    // A refusal must leave the existing file with its old content.
    EXPECT_EQ(readAll(to), "old");
    // The one difference is the replace flag, now true, which allows the same destination to be
    // overwritten.
    EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(OutputFormat::jpeg), to, true, kCwebp));
    EXPECT_EQ(load(to).width(), 32);
    // WebP without the tool is refused first, even for an unreadable file.
    EXPECT_FAILS_WITH(Converter::convert(box.path(u"nothing.png"_s), optionsFor(OutputFormat::webp),
                                         box.path(u"x.webp"_s), false, std::nullopt),
                      ConvertError::noWebP());
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(ConverterFiles, TheOutputCarriesTheMarkOfItsSourceAndOptions) {
    Sandbox box;
    const QString src = save(gradient(32, 24), box.path(u"f.png"_s));
    const ImageOptions options = optionsFor(OutputFormat::jpeg);
    const QString to = box.path(u"f.jpg"_s);
    EXPECT_SUCCEEDS(Converter::convert(src, options, to, false, kCwebp));
    // The mark depends on the source and on a fingerprint of the options, so both calls have to
    // use the same options object; a changed field would give another mark.
    EXPECT_EQ(SourceMark::read(to), SourceMark::of(src, fingerprint(options)));
    // The conversion must not write its mark onto the file it reads.
    EXPECT_FALSE(SourceMark::marked(src));
}

// Replacing is allowed in these calls, and still the answer is "exists": overwriting the source
// would destroy the original.
TEST(ConverterFiles, NeverReplacesItsOwnSource) {
    Sandbox box;
    const QString src = save(gradient(32, 24), box.path(u"own.png"_s));
    const QByteArray before = readAll(src);
    const QString alias = box.path(u"alias.png"_s);
    ASSERT_TRUE(QFile::link(src, alias));
    const QString hard = box.path(u"hard.png"_s);
    // QFile::link makes a symbolic link, so the hard link needs the system call.
    ASSERT_EQ(::link(QFile::encodeName(src).constData(), QFile::encodeName(hard).constData()), 0);
    // Four ways to name one file: its path, a symbolic link, a hard link and a spelling with "./".
    // Comparing path strings would catch the first alone, and resolving links would still miss the
    // hard one.
    for (const QString& to : {src, alias, hard, box.path(u"./own.png"_s)})
        EXPECT_FAILS_WITH(Converter::convert(src, optionsFor(OutputFormat::png), to, true, kCwebp),
                          ConvertError::exists(to));
    EXPECT_EQ(readAll(src), before);
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(ConverterFiles, FullTemporaryFolderAndLongNamesSayWhy) {
    Sandbox box;
    // Noise barely compresses, so the intermediate files stay large enough to fill the tiny disk
    // further down.
    const QString src =
        save(VImage::gaussnoise(600, 600).cast(VIPS_FORMAT_UCHAR), box.path(u"noise.png"_s));
    // 254 characters, one less than the 255 bytes that Linux file systems usually allow. A
    // temporary name made by adding to this one would be too long, so the conversion has to name
    // its work files independently.
    const QString name = QString(250, u'n') + u".png"_s;
    // With 256 characters before the extension the name can't exist in any format, and the error
    // must be the system's own reason rather than a failed encoding.
    for (OutputFormat format : {OutputFormat::png, OutputFormat::jpeg, OutputFormat::webp})
        EXPECT_FAILS_WITH(
            Converter::convert(src, optionsFor(format),
                               box.path(QString(256, u'n') + u"."_s + fileExtension(format)), false,
                               kCwebp),
            ConvertError::fromErrno(ENAMETOOLONG));
    EXPECT_SUCCEEDS(
        Converter::convert(src, optionsFor(OutputFormat::png), box.path(name), false, kCwebp));
    const QString tiny = makeTinyDisk(box, u"tiny-tmp"_s, 128);
    // The checks on names have already run by now; what is skipped is the part about the full
    // disk.
    if (tiny.isEmpty()) GTEST_SKIP() << "no tiny disk can be mounted here";
    qputenv("TMPDIR", QFile::encodeName(tiny));
    // The destination has room, so ENOSPC can come from the temporary folder alone. It has to be
    // passed on for files written by libvips and for the input prepared for cwebp.
    for (OutputFormat format : {OutputFormat::png, OutputFormat::tiff, OutputFormat::webp}) {
        const QString to = box.path(u"full."_s + fileExtension(format));
        EXPECT_FAILS_WITH(Converter::convert(src, optionsFor(format), to, false, kCwebp),
                          ConvertError::fromErrno(ENOSPC));
        EXPECT_FALSE(FilePaths::exists(to));
    }
    EXPECT_TRUE(QDir(tiny).entryList({u"plumo-*"_s}, QDir::AllEntries).isEmpty());
}

// Brackets matter most here: libvips reads a bracketed end of a file name as options, so "ends in
// [x]" would be opened under another name if passed on unchanged.
TEST(ConverterFiles, OddPathsWork) {
    Sandbox box;
    for (const QString& name : {u"with space.png"_s, u"it's \"quoted\".png"_s, u"line\nbreak.png"_s,
                                u"brackets[1].png"_s, u"ends in [x]"_s}) {
        // Saved under a plain name and then renamed, so that only the conversion has to cope with
        // the odd one.
        const QString src = save(gradient(24, 16), box.path(u"src.png"_s));
        const QString odd = box.path(name);
        ASSERT_TRUE(QFile::rename(src, odd));
        for (OutputFormat format : {OutputFormat::webp, OutputFormat::tiff}) {
            const QString to = Converter::outputURL(odd, format, std::nullopt);
            EXPECT_SUCCEEDS(Converter::convert(odd, optionsFor(format), to, false, kCwebp));
            EXPECT_EQ(load(to).width(), 24) << name.toStdString();
        }
    }
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(ConverterFiles, ReadOnlyOrFullDestinationLeavesNothing) {
    Sandbox box;
    const QString src =
        save(VImage::gaussnoise(300, 300).cast(VIPS_FORMAT_UCHAR), box.path(u"big.png"_s));
    const QString readOnly = makeReadOnlyFolder(box, u"ro"_s);
    // The two halves are independent, and each runs where the machine can provide its folder.
    if (!readOnly.isEmpty()) {
        const QString to = readOnly + u"/big.jpg"_s;
        // Kept in a variable because two errors are acceptable, and the macro compares with one.
        const Outcome outcome =
            Converter::convert(src, optionsFor(OutputFormat::jpeg), to, false, kCwebp);
        ASSERT_FALSE(outcome.ok());
        // The system answers EROFS for a file system mounted read-only and EACCES for a folder
        // without write permission; which one comes depends on how the folder could be made.
        EXPECT_TRUE(outcome.error() == ConvertError::fromErrno(EROFS) ||
                    outcome.error() == ConvertError::fromErrno(EACCES))
            << outcome.error().description().toStdString();
        EXPECT_FALSE(FilePaths::exists(to));
    }
    const QString tiny = makeTinyDisk(box, u"tiny"_s, 64);
    if (!tiny.isEmpty()) {
        const QString to = tiny + u"/big.tiff"_s;
        EXPECT_FAILS_WITH(
            Converter::convert(src, optionsFor(OutputFormat::tiff), to, false, kCwebp),
            ConvertError::fromErrno(ENOSPC));
        // Hidden entries are listed too, so a half-written temporary file beside the destination
        // would be found.
        EXPECT_TRUE(
            QDir(tiny).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
    // Skipped when neither place could be made, since nothing has been checked in that case; one
    // of them is enough for a real result.
    if (readOnly.isEmpty() && tiny.isEmpty())
        GTEST_SKIP() << "no read-only folder or tiny disk on this machine";
    EXPECT_TRUE(box.leftovers().isEmpty());
}

// libvips keeps recent operations in a cache keyed by their arguments, the file name among them. A
// second load of the same path could therefore return the first picture, 32 wide.
TEST(ConverterFiles, ASourceRewrittenInPlaceIsReadAgain) {
    Sandbox box;
    const QString src = box.path(u"same.png"_s);
    save(gradient(32, 24), src);
    EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(OutputFormat::png), box.path(u"one.png"_s),
                                       false, kCwebp));
    // Same path, other sizes: a width of 48 in the second output can come only from reading the
    // file again.
    save(gradient(48, 40), src);
    EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(OutputFormat::png), box.path(u"two.png"_s),
                                       false, kCwebp));
    EXPECT_EQ(load(box.path(u"two.png"_s)).width(), 48);
}

TEST(ConverterMetadata, HEICSourceXMPTravels) {
    Sandbox box;
    const QString heic = box.path(u"cam.heic"_s);
    // The HEIC source is made by the converter itself, so if this step loses the title the checks
    // below fail too. The test is about reading the tags back out of HEIC.
    EXPECT_SUCCEEDS(Converter::convert(cameraPhoto(box.path(u"cam-src.jpg"_s)),
                                       optionsFor(OutputFormat::heic), heic, false, kCwebp));
    for (OutputFormat format : {OutputFormat::jpeg, OutputFormat::webp, OutputFormat::tiff}) {
        const QString to = box.path(u"from-heic."_s + fileExtension(format));
        EXPECT_SUCCEEDS(Converter::convert(heic, optionsFor(format), to, false, kCwebp));
        const QJsonObject t = tags(to);
        EXPECT_EQ(t.value(u"XMP-dc:Title"_s).toString(), u"Tour Eiffel"_s)
            << fileExtension(format).toStdString();
        EXPECT_EQ(t.value(u"IFD0:Make"_s).toString(), u"Canon"_s)
            << fileExtension(format).toStdString();
    }
}

// All conversions read one source at the same moment, each writing its own file, so shared names
// for temporary files or unprotected shared state would show as failures or mixed results.
TEST(ConverterFiles, SeveralConversionsAtOnce) {
    Sandbox box;
    const QString src = cameraPhoto(box.path(u"many-src.jpg"_s), 120, 90, 6);
    // WebP and TIFF appear twice, so the same route also runs against itself.
    const std::vector<OutputFormat> formats = {OutputFormat::webp, OutputFormat::tiff,
                                               OutputFormat::jpeg, OutputFormat::png,
                                               OutputFormat::webp, OutputFormat::tiff};
    // Sized before the threads start: each one writes its own element, the vector never moves, and
    // no lock is needed.
    std::vector<Outcome> outcomes(formats.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < formats.size(); ++i) {
        // The index is captured by value because the loop changes it while threads are running.
        // The rest is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            outcomes[i] = Converter::convert(
                src, optionsFor(formats[i]),
                box.path(u"many%1."_s.arg(i) + fileExtension(formats[i])), false, kCwebp);
        });
    }
    // Joining comes before any result is read; until then the outcomes may still be written.
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < formats.size(); ++i) {
        EXPECT_SUCCEEDS(outcomes[i]);
        const QString to = box.path(u"many%1."_s.arg(i) + fileExtension(formats[i]));
        // Stored as 120 x 90 with orientation 6, so the upright width is 90.
        EXPECT_EQ(load(to).width(), 90);
        EXPECT_EQ(tags(to).value(u"XMP-dc:Title"_s).toString(), u"Tour Eiffel"_s);
    }
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(ConverterMetadata, XMPOrientationFollowsTheUprightPixels) {
    Sandbox box;
    const QString src = cameraPhoto(box.path(u"xmp-src.jpg"_s), 80, 60, 6);
    // XMP has its own copies of the orientation and the width. They are set to the stored values
    // on purpose, so that a block copied unchanged would contradict the turned pixels.
    ASSERT_TRUE(exiftool({u"-XMP-tiff:Orientation#=6"_s, u"-XMP-exif:ExifImageWidth=80"_s, src}));
    for (OutputFormat format : {OutputFormat::jpeg, OutputFormat::webp, OutputFormat::tiff}) {
        const QString to = box.path(u"xmp."_s + fileExtension(format));
        EXPECT_SUCCEEDS(Converter::convert(src, optionsFor(format), to, false, kCwebp));
        const QJsonObject t = tags(to);
        EXPECT_EQ(t.value(u"XMP-tiff:Orientation"_s).toInt(), 1)
            << fileExtension(format).toStdString();
        // The picture stored as 80 x 60 is 60 wide once upright. The title checked below shows
        // that the block was corrected and not dropped.
        EXPECT_EQ(t.value(u"XMP-exif:ExifImageWidth"_s).toInt(), 60)
            << fileExtension(format).toStdString();
        EXPECT_EQ(t.value(u"XMP-dc:Title"_s).toString(), u"Tour Eiffel"_s);
    }
}
