#include "image/Converter.h"

#include "base/ChildProcess.h"
#include "base/FilePaths.h"
#include "base/SourceFile.h"
#include "base/SourceMark.h"
#include "base/WorkFolder.h"
#include "image/ImageHeader.h"
#include "image/ImageLibraries.h"
#include "image/LanczosReduce.h"
#include "media/ConversionSettings.h"

#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string_view>
#include <variant>

namespace plumo::Converter {

using vips::VError;
using vips::VImage;
using vips::VOption;

namespace {

qint64 clampedQuality(const ImageOptions& options) {
    return std::clamp<qint64>(options.quality, 1, 100);
}

// Libvips' quality setting for the lossy savers: the fraction 1.0 when lossless, else quality /
// 100.
int saverQuality(const ImageOptions& options) {
    return options.lossless ? 100 : static_cast<int>(clampedQuality(options));
}

bool isRGB(const VImage& image) {
    switch (image.interpretation()) {
        case VIPS_INTERPRETATION_sRGB:
        case VIPS_INTERPRETATION_RGB16:
            return image.bands() >= 3;
        default:
            return false;
    }
}

// The EXIF orientation, 1 for anything outside 1..8 (a damaged tag must not turn the photo).
int orientationOf(const VImage& image) {
    if (image.get_typeof(VIPS_META_ORIENTATION) == 0) return 1;
    const int value = image.get_int(VIPS_META_ORIENTATION);
    return value >= 1 && value <= 8 ? value : 1;
}

bool isJpeg(const VImage& header) {
    return header.get_typeof("vips-loader") != 0 &&
           std::string_view(header.get_string("vips-loader")) == "jpegload_source";
}

// Read whole, mapped: cheap beside decoding it.
bool jpegFileComplete(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    const uchar* bytes = size > 0 ? file.map(0, size) : nullptr;
    if (!bytes) return ImageHeader::jpegComplete(file.readAll());
    return ImageHeader::jpegComplete(
        QByteArrayView(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)));
}

int jpegShrink(const VImage& header, double widthFactor, double heightFactor) {
    if (!isJpeg(header)) return 1;
    return shrinkOnLoad(std::min(widthFactor, heightFactor));
}

VImage scaleImage(VImage image, QSize target, ResizeMode mode) {
    const double w = image.width();
    const double h = image.height();
    const double sx = target.width() / w;
    const double sy = target.height() / h;
    double horizontal = sx;
    double vertical = sy;
    if (mode == ResizeMode::fill || mode == ResizeMode::cover)
        horizontal = vertical = std::max(sx, sy);

    const bool alpha = image.has_alpha();
    const VipsBandFormat format = image.format();
    if (alpha) image = image.premultiply();
    if (LanczosReduce::takes(image, horizontal, vertical, vips_version(0), vips_version(1))) {
        image = LanczosReduce::reduce(image, horizontal, vertical);
    } else {
        image = image.resize(
            horizontal,
            VImage::option()->set("vscale", vertical)->set("kernel", VIPS_KERNEL_LANCZOS3));
    }
    if (alpha) image = image.unpremultiply().cast(format);

    // Rounding can leave a side one pixel short of its target: repeat the edge.
    if (image.width() < target.width() || image.height() < target.height()) {
        image = image.embed(0, 0, std::max(image.width(), target.width()),
                            std::max(image.height(), target.height()),
                            VImage::option()->set("extend", VIPS_EXTEND_COPY));
    }
    // Centre window; the odd pixel of the overflow goes to the right and to the top.
    constexpr double slack = 1e-9;
    const int left =
        std::clamp(static_cast<int>(std::floor((w * horizontal - target.width()) / 2 + slack)), 0,
                   image.width() - target.width());
    const int bottom =
        std::clamp(static_cast<int>(std::floor((h * vertical - target.height()) / 2 + slack)), 0,
                   image.height() - target.height());
    const int top = image.height() - target.height() - bottom;
    if (left == 0 && top == 0 && image.width() == target.width() &&
        image.height() == target.height())
        return image;
    return image.crop(left, top, target.width(), target.height());
}

// Into the output colour space, 8 bits per channel, RGB or RGBA.
VImage convertColours(VImage image, CMYKHandling handling) {
    const bool profile = image.get_typeof(VIPS_META_ICC_NAME) != 0;
    const bool keepOwnSpace = handling == CMYKHandling::automatic && isRGB(image);
    if (!keepOwnSpace) {
        if (profile || image.interpretation() == VIPS_INTERPRETATION_CMYK) {
            const char* fallback =
                image.interpretation() == VIPS_INTERPRETATION_CMYK ? "cmyk" : "srgb";
            image = image.icc_transform("srgb", VImage::option()
                                                    ->set("embedded", true)
                                                    ->set("input_profile", fallback)
                                                    ->set("depth", 8));
        }
    }
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR) {
        if (keepOwnSpace && image.format() == VIPS_FORMAT_USHORT) {
            // Same space, only fewer bits: the profile stays as it is.
            image = image.cast(VIPS_FORMAT_UCHAR, VImage::option()->set("shift", true))
                        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        } else {
            image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        }
    }
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    if (image.bands() > 4) image = image.extract_band(0, VImage::option()->set("n", 4));
    return image;
}

// The fields to drop before the metadata the output carries is set again.
bool isMetadataField(const std::string& name, bool keep) {
    if (name.rfind("png-comment-", 0) == 0) {
        // libvips keeps only the first word of "Raw profile type exif": a stale copy, never kept.
        return !keep || name.size() < 4 || name.compare(name.size() - 4, 4, "-Raw") == 0;
    }
    static const char* const prefixes[] = {"exif-", "heif-mime-"};
    if (name == VIPS_META_EXIF_NAME || name == VIPS_META_XMP_NAME || name == VIPS_META_IPTC_NAME ||
        name == VIPS_META_PHOTOSHOP_NAME || name == VIPS_META_ORIENTATION)
        return true;
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [&](const char* p) { return name.rfind(p, 0) == 0; });
}

// XMP may repeat the orientation and size (tiff:Orientation, exif:PixelXDimension): viewers that
// read it there would turn the upright pixels once more.
void updateXmp(ImageLibraries::Metadata& meta, int width, int height) {
    const std::pair<const char*, std::string> fixes[] = {
        {"Xmp.tiff.Orientation", "1"},
        {"Xmp.exif.PixelXDimension", std::to_string(width)},
        {"Xmp.exif.PixelYDimension", std::to_string(height)}};
    bool changed = false;
    for (const auto& [key, value] : fixes) {
        auto it = meta.xmp.findKey(Exiv2::XmpKey(key));
        if (it == meta.xmp.end() || it->toString() == value) continue;
        it->setValue(value);
        changed = true;
    }
    std::string packet;
    if (changed &&
        Exiv2::XmpParser::encode(packet, meta.xmp, Exiv2::XmpParser::useCompactFormat) == 0)
        meta.xmpPacket = packet;
}

// IPTC in its XMP form (IPTC Core and Dublin Core, as exiv2 converts it), for the formats that
// have no IPTC block. What the source's own XMP already says is kept as it is, never repeated.
void addIptcAsXmp(ImageLibraries::Metadata& meta) {
    if (meta.iptc.empty()) return;
    Exiv2::XmpData converted;
    Exiv2::copyIptcToXmp(meta.iptc, converted);
    bool added = false;
    for (const Exiv2::Xmpdatum& datum : converted) {
        if (meta.xmp.findKey(Exiv2::XmpKey(datum.key())) != meta.xmp.end()) continue;
        meta.xmp.add(datum);
        added = true;
    }
    std::string packet;
    if (added &&
        Exiv2::XmpParser::encode(packet, meta.xmp, Exiv2::XmpParser::useCompactFormat) == 0)
        meta.xmpPacket = packet;
}

// The EXIF the output carries: upright, with its own pixel size.
void updateExif(ImageLibraries::Metadata& meta, int width, int height) {
    if (meta.exif.empty()) return;
    meta.exif["Exif.Image.Orientation"] = static_cast<uint16_t>(1);
    meta.exif["Exif.Photo.PixelXDimension"] = static_cast<uint32_t>(width);
    meta.exif["Exif.Photo.PixelYDimension"] = static_cast<uint32_t>(height);
    // The source's thumbnail shows the old pixels, possibly turned.
    Exiv2::ExifThumb(meta.exif).erase();
}

// Sets the fields the savers write. Returns the parsed metadata for the formats that get it
// written afterwards with exiv2 (TIFF, and the PNG handed to cwebp).
ImageLibraries::Metadata prepareMetadata(VImage& image, bool keep, bool iptcAsXmp) {
    ImageLibraries::Metadata meta;
    image = image.copy();  // fields are set on a value of our own
    if (keep) {
        meta = ImageLibraries::readMetadata(image);
        try {
            updateExif(meta, image.width(), image.height());
        } catch (const ImageLibraries::Exiv2Error&) {
            meta.exif
                .clear();  // an EXIF block exiv2 cannot edit is left out rather than left wrong
        }
        try {
            updateXmp(meta, image.width(), image.height());
        } catch (const ImageLibraries::Exiv2Error&) {
            // The packet stays as the source had it.
        }
        if (iptcAsXmp) {
            try {
                addIptcAsXmp(meta);
            } catch (const ImageLibraries::Exiv2Error&) {
                // The source's own XMP goes on alone.
            }
        }
        if (!meta.xmpPacket.empty()) {
            ImageLibraries::setBlob(image, VIPS_META_XMP_NAME, meta.xmpPacket.data(),
                                    meta.xmpPacket.size());
        }
    }
    std::optional<QByteArray> xmp =
        keep ? ImageLibraries::blob(image, VIPS_META_XMP_NAME) : std::nullopt;
    std::optional<QByteArray> iptc =
        keep ? ImageLibraries::blob(image, VIPS_META_IPTC_NAME) : std::nullopt;
    for (const std::string& name : ImageLibraries::fieldNames(image)) {
        if (isMetadataField(name, keep)) image.remove(name.c_str());
    }
    if (!keep) return meta;
    if (!meta.exif.empty()) {
        try {
            const QByteArray exif = ImageLibraries::encodeExif(meta.exif, meta.byteOrder);
            ImageLibraries::setBlob(image, VIPS_META_EXIF_NAME, exif.constData(),
                                    static_cast<size_t>(exif.size()));
        } catch (const ImageLibraries::Exiv2Error&) {
            meta.exif.clear();
        }
    }

    if (xmp)
        ImageLibraries::setBlob(image, VIPS_META_XMP_NAME, xmp->constData(),
                                static_cast<size_t>(xmp->size()));
    if (iptc)
        ImageLibraries::setBlob(image, VIPS_META_IPTC_NAME, iptc->constData(),
                                static_cast<size_t>(iptc->size()));
    image.set(VIPS_META_ORIENTATION, 1);
    return meta;
}

// Writes EXIF, IPTC and XMP into a finished file, keeping what else it holds.
bool writeMetadataInto(const QString& path, const ImageLibraries::Metadata& meta, bool withIptc) {
    if (meta.exif.empty() && meta.xmpPacket.empty() && (!withIptc || meta.iptc.empty()))
        return true;
    try {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!file.get()) return false;
        file->readMetadata();
        if (!meta.exif.empty()) {
            Exiv2::ExifData exif = meta.exif;
            // The file's own structure (size, strips, compression) is the new file's, not the
            // source's.
            for (const char* key : {"Exif.Image.ImageWidth",
                                    "Exif.Image.ImageLength",
                                    "Exif.Image.BitsPerSample",
                                    "Exif.Image.Compression",
                                    "Exif.Image.PhotometricInterpretation",
                                    "Exif.Image.StripOffsets",
                                    "Exif.Image.SamplesPerPixel",
                                    "Exif.Image.RowsPerStrip",
                                    "Exif.Image.StripByteCounts",
                                    "Exif.Image.PlanarConfiguration",
                                    "Exif.Image.ExtraSamples",
                                    "Exif.Image.SampleFormat",
                                    "Exif.Image.TileWidth",
                                    "Exif.Image.TileLength",
                                    "Exif.Image.TileOffsets",
                                    "Exif.Image.TileByteCounts",
                                    "Exif.Image.InterColorProfile",
                                    "Exif.Image.XMLPacket",
                                    "Exif.Image.IPTCNAA",
                                    "Exif.Image.Predictor"}) {
                auto it = exif.findKey(Exiv2::ExifKey(key));
                if (it != exif.end()) exif.erase(it);
            }
            file->setExifData(exif);
        }
        if (withIptc && !meta.iptc.empty()) file->setIptcData(meta.iptc);
        if (!meta.xmpPacket.empty()) file->setXmpPacket(meta.xmpPacket);
        file->writeMetadata();
        return true;
    } catch (const ImageLibraries::Exiv2Error&) {
        return false;
    }
}

// libvips' JPEG writer always adds a small EXIF block of its own (orientation, resolution, size).
bool clearExif(const QString& path) {
    try {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!file.get()) return false;
        file->readMetadata();
        if (file->exifData().empty()) return true;
        file->clearExifData();
        file->writeMetadata();
        return true;
    } catch (const ImageLibraries::Exiv2Error&) {
        return false;
    }
}

// The picture handed to cwebp. A binary PPM when 8-bit RGB pixels are all there is to carry:
// cwebp reads it without PNG's inflating and checksums, which made the hand-over a tenth slower
// than libvips' own WebP writer. Else an uncompressed PNG, for the alpha, the profile, XMP and
// EXIF (appended as text, see appendPngText).
QString handOverName(const VImage& image, bool withExif) {
    const bool pixelsOnly = !withExif && image.format() == VIPS_FORMAT_UCHAR &&
                            image.bands() == 3 && image.get_typeof(VIPS_META_ICC_NAME) == 0 &&
                            image.get_typeof(VIPS_META_XMP_NAME) == 0;
    return pixelsOnly ? QStringLiteral("in.ppm") : QStringLiteral("in.png");
}

void save(const VImage& image, const QString& path, const ImageOptions& options) {
    const QByteArray file = QFile::encodeName(path);
    const auto saving = [&](VOption* more = VImage::option()) {
        return ImageLibraries::saverOptions(image, options.metadataHandling.keeps(), more);
    };
    switch (options.outputFormat) {
        case OutputFormat::jpeg:
            // Huffman tables made for the picture: the same pixels in fewer bytes.
            image.jpegsave(file.constData(), saving(VImage::option()
                                                        ->set("Q", saverQuality(options))
                                                        ->set("optimize_coding", true)));
            break;
        case OutputFormat::png:
            image.pngsave(file.constData(), saving());
            break;
        case OutputFormat::tiff:
            image.tiffsave(file.constData(), saving());
            break;
        case OutputFormat::heic:
            ImageLibraries::loadModule("heif");
            image.heifsave(file.constData(),
                           saving(VImage::option()
                                      ->set("Q", saverQuality(options))
                                      ->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC)));
            break;
        case OutputFormat::avif:
            ImageLibraries::loadModule("heif");
            image.heifsave(file.constData(),
                           saving(VImage::option()
                                      ->set("Q", saverQuality(options))
                                      ->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1)
                                      // libvips' default effort (4) is about 10x slower; effort 2
                                      // measured within 0.4 dB PSNR of it, in files 10 to 30 %
                                      // smaller.
                                      ->set("effort", 2)));
            break;
        case OutputFormat::webp:
            // Only a hand-over to cwebp (see handOverName): cheapest to write and to read.
            if (path.endsWith(u".ppm")) {
                image.ppmsave(file.constData());
            } else {
                image.pngsave(file.constData(),
                              saving(VImage::option()
                                         ->set("compression", 0)
                                         ->set("filter", VIPS_FOREIGN_PNG_FILTER_NONE)));
            }
            break;
    }
}

// "\n<name>\n<length>\n<hex, 36 bytes a line>\n", as ImageMagick and exiv2 write it.
QByteArray rawProfile(const char* name, const QByteArray& data) {
    QByteArray text = QByteArray("\n") + name + "\n" +
                      QByteArray::number(data.size()).rightJustified(8, ' ') + "\n";
    const QByteArray hex = data.toHex();
    for (qsizetype at = 0; at < hex.size(); at += 72) text += hex.mid(at, 72) + "\n";
    return text;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& body) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    const QByteArray typed = type + body;
    QByteArray crc(4, '\0');
    const auto sum =
        ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(typed.constData()),
                static_cast<uInt>(typed.size()));
    qToBigEndian<quint32>(static_cast<quint32>(sum), crc.data());
    return out + typed + crc;
}

// Adds a tEXt chunk just before IEND (text may follow the pixels), without rewriting the file.
Outcome appendPngText(const QString& path, const QByteArray& keyword, const QByteArray& text) {
    static const QByteArray iend = QByteArray::fromHex("0000000049454e44ae426082");
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return ConvertError::encode();
    const qint64 end = file.size() - iend.size();
    if (end < 8 || !file.seek(end) || file.read(iend.size()) != iend || !file.seek(end))
        return ConvertError::encode();
    const QByteArray tail = pngChunk("tEXt", keyword + '\0' + text) + iend;
    if (file.write(tail) != tail.size() || !file.flush()) return ConvertError::encode();
    return Outcome::success();
}

// Whether the source decodes in full; asked only after a failure, to tell a damaged source from
// a failing encoder.
bool sourceDecodes(const QString& source) {
    try {
        VImage image = ImageLibraries::open(source, true);
        (void)image.min();
        return true;
    } catch (const VError&) {
        ImageLibraries::takeVipsError();
        return false;
    }
}

// Whether the bytes are a whole WebP: cwebp's exit status alone once gave junk a success.
bool isWebP(const QByteArray& bytes) {
    return ImageHeader::looksLikeWebP(bytes.left(16), bytes.size());
}

// Whether libvips failed because the disk is full: its message carries the system's words for
// it, in glib's own spelling.
bool saysDiskFull(const QString& vipsError) {
    return vipsError.contains(QString::fromUtf8(g_strerror(ENOSPC))) ||
           vipsError.contains(QString::fromUtf8(g_strerror(EDQUOT)));
}

// A new file holding `bytes`, or the system's reason.
Outcome writeNewFile(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return ConvertError::fromErrno(errno);
    int failure = 0;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failure = errno;
            break;
        }
        done += n;
    }
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0) return Outcome::success();
    ::unlink(name.constData());
    return ConvertError::fromErrno(failure);
}

// cwebp writes to its standard output and the file is written here: on a full disk cwebp only
// exits 255 (printing "Error code: 0 (OK)"), where a write of our own says why. Its error stream
// goes nowhere: its words are English, and a failure is `encode` whatever it says.
Outcome runCwebp(const QString& tool, const QString& input, const QString& output,
                 const ImageOptions& options) {
    const ChildProcess::Result child = ChildProcess::run(
        tool, cwebpArguments(input, QStringLiteral("-"), options, ImageLibraries::threads()),
        ChildProcess::Stream::capture, ChildProcess::Stream::nullDevice);
    if (child.startError != 0) return ConvertError::fromErrno(child.startError);
    if (!child.exitedWithZero() || !isWebP(child.captured)) return ConvertError::encode();
    return writeNewFile(output, child.captured);
}

}  // namespace

std::optional<QSize> targetSize(double width, double height, const ResizeOptions& resize) {
    const auto round = [](double v) { return static_cast<int>(std::round(v)); };
    if (resize.scalePercent && *resize.scalePercent > 0) {
        const double p = *resize.scalePercent;
        return QSize(std::max(round(width * p / 100), 1), std::max(round(height * p / 100), 1));
    }
    const std::optional<qint64> W =
        resize.width && *resize.width >= 1 ? resize.width : std::nullopt;
    const std::optional<qint64> H =
        resize.height && *resize.height >= 1 ? resize.height : std::nullopt;
    if (!W && !H) return std::nullopt;

    double w = width;
    double h = height;
    double outW = 0;
    double outH = 0;
    if (resize.mode == ResizeMode::fit) {
        double factor = std::numeric_limits<double>::infinity();
        if (W) factor = std::min(factor, static_cast<double>(*W) / width);
        if (H) factor = std::min(factor, static_cast<double>(*H) / height);
        factor = std::min(factor, 1.0);
        outW = std::round(w * factor);
        outH = std::round(h * factor);
    } else if (W && H) {
        outW = static_cast<double>(*W);
        outH = static_cast<double>(*H);
    } else if (W) {
        outW = static_cast<double>(*W);
        outH = std::round(h * static_cast<double>(*W) / w);
    } else {
        outW = std::round(w * static_cast<double>(*H) / h);
        outH = static_cast<double>(*H);
    }
    outW = std::max(outW, 1.0);
    outH = std::max(outH, 1.0);
    if (outW == w && outH == h) return std::nullopt;
    return QSize(static_cast<int>(outW), static_cast<int>(outH));
}

int shrinkOnLoad(double reduction) {
    for (int shrink : {8, 4, 2}) {
        if (reduction >= 2.0 * shrink) return shrink;
    }
    return 1;
}

QStringList cwebpArguments(const QString& input, const QString& output, const ImageOptions& options,
                           int threads) {
    QStringList args{QStringLiteral("-quiet")};
    if (options.lossless) {
        args << QStringLiteral("-lossless");
    } else {
        args << QStringLiteral("-q") << QString::number(clampedQuality(options));
    }
    // A second thread for the analysis (lossy) or the trials (lossless): the same bytes, sooner.
    if (threads >= 2) args << QStringLiteral("-mt");
    args << QStringLiteral("-metadata")
         << (options.metadataHandling.keeps() ? QStringLiteral("all") : QStringLiteral("icc"));
    args << input << QStringLiteral("-o") << output;
    return args;
}

Outcome convert(const QString& source, const ImageOptions& options, const QString& to, bool replace,
                const std::optional<QString>& cwebp, WhenTaken whenTaken) {
    if (!replace && whenTaken != WhenTaken::nextFree && FilePaths::exists(to))
        return ConvertError::exists(to);
    // Replacing the source itself (by any name) would lose the original.
    if (SourceFile::same(source, to)) return ConvertError::exists(to);
    if (options.outputFormat == OutputFormat::webp && !cwebp) return ConvertError::noWebP();
    if (FilePaths::nameTooLong(to)) return ConvertError::fromErrno(ENAMETOOLONG);
    if (auto bad = SourceFile::problem(source)) return *bad;
    ImageLibraries::ensureStarted();

    VImage image;
    ImageLibraries::Metadata meta;
    QByteArray webpExif;
    const bool keep = options.metadataHandling.keeps();
    try {
        VImage header = ImageLibraries::open(source, false);
        if (isJpeg(header) && !jpegFileComplete(source)) return ConvertError::unreadable();
        const int orientation = orientationOf(header);
        const bool swapsSides = orientation >= 5;
        const double uprightWidth = swapsSides ? header.height() : header.width();
        const double uprightHeight = swapsSides ? header.width() : header.height();
        std::optional<QSize> target;
        if (options.resize) target = targetSize(uprightWidth, uprightHeight, *options.resize);
        const int shrink = target ? jpegShrink(header, uprightWidth / target->width(),
                                               uprightHeight / target->height())
                                  : 1;
        // The limit is on what is decoded: a big JPEG reduced in the DCT costs its reduction.
        const double pixels = ImageHeader::decodedPixels(header.width(), header.height(), shrink);
        if (pixels > ImageLibraries::kMaxPixels)
            return ConvertError::tooLarge(pixels / 1e6, ImageLibraries::kMaxPixels / 1e6);
        if (orientation == 1) {
            // Upright already: one pass from the top, nothing held in memory.
            image = ImageLibraries::open(source, true, shrink);
        } else {
            // Turning needs the whole picture; decode it once, here, so a damaged file fails now.
            const VImage whole = shrink > 1 ? ImageLibraries::open(source, false, shrink) : header;
            image = whole.copy_memory().autorot();
        }
        if (target) {
            const ResizeMode mode =
                options.resize->scalePercent ? ResizeMode::exact : options.resize->mode;
            image = scaleImage(image, *target, mode);
        }
        image = convertColours(image, options.cmykHandling);
        if (!keepsAlpha(options.outputFormat) && image.has_alpha()) {
            image = image.flatten(
                VImage::option()->set("background", std::vector<double>{255, 255, 255}));
            image = image.cast(VIPS_FORMAT_UCHAR);
        }
        const bool hasIptcBlock = options.outputFormat == OutputFormat::jpeg ||
                                  options.outputFormat == OutputFormat::tiff;
        meta = prepareMetadata(image, keep, !hasIptcBlock);
        if (options.outputFormat == OutputFormat::tiff) {
            // libvips' TIFF writer damages IPTC and writes no EXIF: exiv2 adds both afterwards.
            image.remove(VIPS_META_IPTC_NAME);
            image.remove(VIPS_META_EXIF_NAME);
        }
        if (options.outputFormat == OutputFormat::webp) {
            // cwebp ignores a PNG's eXIf chunk: EXIF goes in a text chunk after the pixels.
            if (auto exif = ImageLibraries::blob(image, VIPS_META_EXIF_NAME)) webpExif = *exif;
            image.remove(VIPS_META_EXIF_NAME);
            image.remove(VIPS_META_IPTC_NAME);
        }
    } catch (const VError&) {
        ImageLibraries::takeVipsError();
        return ConvertError::unreadable();
    } catch (const std::exception&) {
        return ConvertError::unreadable();
    }

    auto created = WorkFolder::create();
    if (auto* error = std::get_if<ConvertError>(&created)) return *error;
    const WorkFolder& work = std::get<WorkFolder>(created);
    const QString finished = work.fileFor(to);
    const QString encoded = options.outputFormat == OutputFormat::webp
                                ? work.file(handOverName(image, !webpExif.isEmpty()))
                                : finished;
    // An encoder that ran out of room says only that it failed.
    const auto writeFailure = [&work](const ConvertError& error) -> Outcome {
        return work.spaceProblem().value_or(error);
    };

    try {
        save(image, encoded, options);
    } catch (const VError&) {
        const QString said = ImageLibraries::takeVipsError();
        image = VImage();
        if (saysDiskFull(said)) return ConvertError::fromErrno(ENOSPC);
        if (auto full = work.spaceProblem()) return *full;
        if (!sourceDecodes(source)) return ConvertError::unreadable();
        return ConvertError::encode();
    } catch (const std::exception&) {
        return writeFailure(ConvertError::encode());
    }
    image = VImage();

    if (keep && options.outputFormat == OutputFormat::tiff &&
        !writeMetadataInto(encoded, meta, true))
        return writeFailure(ConvertError::encode());
    if (!keep && options.outputFormat == OutputFormat::jpeg && !clearExif(encoded))
        return writeFailure(ConvertError::encode());
    if (!webpExif.isEmpty()) {
        const Outcome appended =
            appendPngText(encoded, "Raw profile type exif", rawProfile("exif", webpExif));
        if (!appended.ok()) return writeFailure(appended.error());
    }
    if (options.outputFormat == OutputFormat::webp) {
        const Outcome encodedWebP = runCwebp(*cwebp, encoded, finished, options);
        if (!encodedWebP.ok()) return writeFailure(encodedWebP.error());
    }
    // Marked before it is in place: no one ever sees this output without its mark.
    if (const auto mark = SourceMark::of(source, fingerprint(options)))
        SourceMark::write(finished, *mark);
    return commitFile(finished, to, replace, whenTaken);
}

}  // namespace plumo::Converter
