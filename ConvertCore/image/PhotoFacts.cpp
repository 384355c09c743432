/*
 * Reads descriptive facts from an image through libvips: its colour model, the name in its ICC
 * profile, its MIME type and its header. openHeader yields the image that colorModel and
 * profileName inspect, while containerType works from the path alone and probes the file again. A
 * fact that cannot be told comes back as nullopt or "?", not as an error. Only openHeader starts
 * the image libraries here, so the other calls count on that having been done.
 */
#include "image/PhotoFacts.h"

#include "base/SourceFile.h"
#include "image/ImageLibraries.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

namespace plumo::PhotoFacts {

using vips::VImage;

QString colorModel(const VImage& image) {
    switch (image.interpretation()) {
        case VIPS_INTERPRETATION_sRGB:
        case VIPS_INTERPRETATION_RGB16:
        case VIPS_INTERPRETATION_scRGB:
        case VIPS_INTERPRETATION_RGB:
            return QStringLiteral("RGB");
        case VIPS_INTERPRETATION_B_W:
        case VIPS_INTERPRETATION_GREY16:
            return QStringLiteral("Gray");
        case VIPS_INTERPRETATION_CMYK:
            return QStringLiteral("CMYK");
        case VIPS_INTERPRETATION_LAB:
        case VIPS_INTERPRETATION_LABQ:
        case VIPS_INTERPRETATION_LABS:
            return QStringLiteral("Lab");
        default:
            return QStringLiteral("?");
    }
}

namespace {

// Gives 0 for a read outside the data. A truncated profile then looks like an empty table or a
// zero offset, which iccDescription refuses.
quint32 be32(const QByteArray& data, qsizetype at) {
    if (at < 0 || at + 4 > data.size()) return 0;
    return qFromBigEndian<quint32>(data.constData() + at);
}

// The 'desc' tag of an ICC profile: textDescriptionType (version 2) or multiLocalizedUnicodeType
// (version 4).
std::optional<QString> iccDescription(const QByteArray& icc) {
    // The tag count follows the 128-byte profile header. The cap keeps a corrupt count from
    // driving a very long loop.
    const quint32 count = be32(icc, 128);
    if (count > 1000) return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        // Each entry is 12 bytes (signature, offset, size) and the table starts at 132, so entry 2
        // is at 156.
        const qsizetype entry = 132 + static_cast<qsizetype>(i) * 12;
        if (be32(icc, entry) != 0x64657363u) continue;  // 'desc'
        const qsizetype offset = be32(icc, entry + 4);
        const qsizetype size = be32(icc, entry + 8);
        if (offset <= 0 || size < 12 || offset + size > icc.size()) return std::nullopt;
        const QByteArray tag = icc.mid(offset, size);
        const quint32 type = be32(tag, 0);
        if (type == 0x64657363u) {  // 'desc'
            const qsizetype length = be32(tag, 8);
            if (length <= 0 || 12 + length > tag.size()) return std::nullopt;
            // The stored length includes the closing NUL, which the loop below takes off.
            QString text = QString::fromLatin1(tag.constData() + 12, length);
            while (text.endsWith(QChar(0))) text.chop(1);
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        }
        if (type == 0x6D6C7563u) {  // 'mluc': the first record
            if (be32(tag, 8) == 0) return std::nullopt;
            // The first record starts at byte 16 with language and country codes, then its length
            // and offset. That offset counts from the start of the tag, not of the profile, so it
            // is checked against tag.size().
            const qsizetype length = be32(tag, 20);
            const qsizetype at = be32(tag, 24);
            if (at <= 0 || length <= 0 || at + length > tag.size()) return std::nullopt;
            QString text;
            // The text is big-endian UTF-16, two bytes to a unit; an odd last byte is ignored.
            for (qsizetype c = 0; c + 1 < length; c += 2)
                text.append(QChar(qFromBigEndian<quint16>(tag.constData() + at + c)));
            while (text.endsWith(QChar(0))) text.chop(1);
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> profileName(const VImage& image) {
    const auto icc = ImageLibraries::blob(image, VIPS_META_ICC_NAME);
    if (!icc) return std::nullopt;
    return iccDescription(*icc);
}

std::optional<QString> containerType(const QString& path) {
    QString loader;
    try {
        const vips::VSource source =
            vips::VSource::new_from_file(QFile::encodeName(path).constData());
        // An unknown format gives null instead of an exception but still leaves an error text in
        // libvips, so takeVipsError runs on both paths.
        if (const char* name = vips_foreign_find_load_source(source.get_source()))
            loader = QString::fromUtf8(name);
    } catch (const vips::VError&) {
    }
    ImageLibraries::takeVipsError();
    // An operation name such as "VipsForeignLoadJpegSource" or a nickname such as
    // "jpegload_source".
    loader = loader.toLower().remove(QLatin1String("vipsforeignload"));
    if (loader.isEmpty()) return std::nullopt;
    static const std::pair<const char*, const char*> types[] = {
        {"jpeg", "image/jpeg"},        {"png", "image/png"},   {"webp", "image/webp"},
        {"tiff", "image/tiff"},        {"gif", "image/gif"},   {"svg", "image/svg+xml"},
        {"jp2k", "image/jp2"},         {"jxl", "image/jxl"},   {"ppm", "image/x-portable-anymap"},
        {"rad", "image/vnd.radiance"}, {"fits", "image/fits"}, {"openexr", "image/x-exr"},
    };
    if (loader.startsWith(QLatin1String("heif"))) {
        // The ftyp box names the brand: AVIF files say "avif" (still) or "avis" (sequence).
        QFile file(path);
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
        // The box type is in bytes 4 to 7 and the brand in 8 to 11. Another brand, or a file too
        // short or unreadable, falls through to HEIC.
        if (head.mid(4, 4) == "ftyp" && (head.mid(8, 4) == "avif" || head.mid(8, 4) == "avis"))
            return QStringLiteral("image/avif");
        return QStringLiteral("image/heic");
    }
    for (const auto& [prefix, mime] : types) {
        // "VipsForeignLoadJpegSource" has become "jpegsource" by now, which contains "jpeg". The
        // first match in the table wins.
        if (loader.contains(QLatin1String(prefix))) return QString::fromLatin1(mime);
    }
    return std::nullopt;
}

std::optional<VImage> openHeader(const QString& path) {
    if (SourceFile::problem(path)) return std::nullopt;
    ImageLibraries::ensureStarted();
    try {
        VImage image = ImageLibraries::open(path, false);
        if (image.width() <= 0 || image.height() <= 0) return std::nullopt;
        return image;
    } catch (const vips::VError&) {
        ImageLibraries::takeVipsError();
        return std::nullopt;
    }
}

}  // namespace plumo::PhotoFacts
