/*
 * Builds test pictures in memory with libvips, writes them to disk, and reads pixels and metadata
 * back for checking. Metadata goes through exiftool, which edits a file already saved, so pixels
 * come first and tags second. One PNG is instead put together byte by byte, because its header has
 * to disagree with its data.
 */
#include "support/ImageFixtures.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <gtest/gtest.h>

namespace plumo::test {

using vips::VImage;
using vips::VOption;

VImage gradient(int width, int height) {
    VImage xy = VImage::xyz(width, height);
    // The divisor is at least 1, so a picture one pixel wide does not divide by zero. At width 256
    // the factor is 1 and red equals x.
    VImage red = (xy[0] * (255.0 / std::max(width - 1, 1))).cast(VIPS_FORMAT_UCHAR);
    VImage green = (xy[1] * (255.0 / std::max(height - 1, 1))).cast(VIPS_FORMAT_UCHAR);
    VImage blue = (red * 0 + 128).cast(VIPS_FORMAT_UCHAR);
    // The joined bands come from a coordinate image, so the colour space has to be set explicitly.
    return red.bandjoin(green).bandjoin(blue).copy(
        VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage withAlphaHalves(const VImage& image) {
    VImage x = VImage::xyz(image.width(), image.height())[0];
    // Integer division puts the middle column of an odd width on the opaque side: at width 5,
    // columns 0 and 1 are transparent and 2 to 4 opaque.
    VImage alpha = (x >= image.width() / 2).ifthenelse(255, 0).cast(VIPS_FORMAT_UCHAR);
    return image.bandjoin(alpha).copy(
        VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QString save(const VImage& image, const QString& path) {
    // Only the metadata the fixture holds: libvips 8.15 and later would add an EXIF block.
    VOption* options = VImage::option();
#if VIPS_MAJOR_VERSION > 8 || (VIPS_MAJOR_VERSION == 8 && VIPS_MINOR_VERSION >= 15)
    // An image that does carry EXIF keeps it, since the option is set only when there is none.
    if (image.get_typeof(VIPS_META_EXIF_NAME) == 0)
        options->set("keep", VIPS_FOREIGN_KEEP_ALL & ~VIPS_FOREIGN_KEEP_EXIF);
#endif
    image.write_to_file(QFile::encodeName(path).constData(), options);
    return path;
}

bool exiftool(const QStringList& arguments) {
    // Without -overwrite_original, exiftool would leave a backup copy beside the fixture.
    return run(QStringLiteral("exiftool"),
               QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")} +
                   arguments) == 0;
}

QString cameraPhoto(const QString& path, int width, int height, int orientation) {
    // The gradient has no embedded profile, so sRGB is named as the source of the conversion.
    VImage p3 =
        gradient(width, height)
            .icc_transform("p3",
                           VImage::option()->set("input_profile", "srgb")->set("embedded", false));
    save(p3, path);
    // The "#" after Orientation makes exiftool take the raw number instead of a description, and
    // the repeated Keywords argument adds a second keyword. A failure is recorded but the path is
    // still returned.
    EXPECT_TRUE(
        exiftool({QStringLiteral("-Make=Canon"), QStringLiteral("-Model=EOS R5"),
                  QStringLiteral("-DateTimeOriginal=2024:05:01 10:00:00"),
                  QStringLiteral("-GPSLatitude=48.8584"), QStringLiteral("-GPSLatitudeRef=N"),
                  QStringLiteral("-GPSLongitude=2.2945"), QStringLiteral("-GPSLongitudeRef=E"),
                  QStringLiteral("-XMP-dc:Title=Tour Eiffel"),
                  QStringLiteral("-IPTC:Keywords=paris"), QStringLiteral("-IPTC:Keywords=tour"),
                  QStringLiteral("-Orientation#=%1").arg(orientation), path}));
    return path;
}

QJsonObject tags(const QString& path) {
    QByteArray out;
    run(QStringLiteral("exiftool"),
        {QStringLiteral("-j"), QStringLiteral("-G1"), QStringLiteral("-n"), path}, &out);
    // exiftool prints an array with one object per file; output that does not parse ends as an
    // empty object.
    const QJsonArray array = QJsonDocument::fromJson(out).array();
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

VImage load(const QString& path) {
    // libvips opens files lazily. Copying to memory decodes every pixel now, so decoding errors it
    // raises appear here and not at a later pixel read.
    return VImage::new_from_file(QFile::encodeName(path).constData()).copy_memory();
}

std::vector<double> pixel(const VImage& image, int x, int y) { return image.getpoint(x, y); }

namespace {

quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        // The cast stops a byte above 0x7F from being sign-extended into the upper 24 bits.
        crc ^= static_cast<quint8>(ch);
        // The subtraction gives all ones when the low bit is set and zero otherwise, which applies
        // the polynomial without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const char* type, const QByteArray& body) {
    QByteArray out(4, '\0');
    // The length counts the body alone, while the checksum below covers the type and the body. An
    // empty IEND therefore takes 12 bytes.
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    const QByteArray typed = QByteArray(type) + body;
    out += typed;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(typed), crc.data());
    return out + crc;
}

}  // namespace

// The checksums are correct, so a reader gets as far as the claimed size. The file is 68 bytes
// long whatever width and height say.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(width, ihdr.data());
    qToBigEndian<quint32>(height, ihdr.data() + 4);
    ihdr[8] = 8;  // bit depth
    ihdr[9] = 2;  // RGB
    // A zlib stream of one empty stored block: far too short for the claimed rows.
    const QByteArray idat = QByteArray::fromHex("7801010000ffff00000001");
    return QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", ihdr) + chunk("IDAT", idat) +
           chunk("IEND", {});
}

}  // namespace plumo::test
