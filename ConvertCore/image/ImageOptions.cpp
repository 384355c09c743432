/*
 * Turns the image conversion settings into display text, file names and JSON, and reads that JSON
 * back. The free functions answer questions about an output format or a resize mode. The toJson
 * and fromJson pairs nest: ImageOptions passes its resize and metadata parts on to ResizeOptions
 * and MetadataHandling. Both halves of a pair spell their keys out separately, so a key changed in
 * one must be changed in the other.
 */
#include "ImageOptions.h"

#include "base/CoreText.h"

namespace plumo {

QString label(OutputFormat format) {
    switch (format) {
        case OutputFormat::webp: return QStringLiteral("WebP");
        case OutputFormat::avif: return QStringLiteral("AVIF");
        case OutputFormat::png: return QStringLiteral("PNG");
        case OutputFormat::jpeg: return QStringLiteral("JPEG");
        case OutputFormat::heic: return QStringLiteral("HEIC");
        case OutputFormat::tiff: return QStringLiteral("TIFF");
    }
    // Reached only by a value outside the enum. As the switch has no default case, a compiler that
    // warns about unhandled enumerators can point out a newly added format.
    return {};
}

QString fileExtension(OutputFormat format) {
    // The stored text doubles as the extension except for JPEG: png gives "png", jpeg gives "jpg".
    // The result is therefore no substitute for the raw value when reading a format back.
    return format == OutputFormat::jpeg ? QStringLiteral("jpg") : rawValue(format);
}

QString mimeType(OutputFormat format) {
    switch (format) {
        case OutputFormat::webp: return QStringLiteral("image/webp");
        case OutputFormat::avif: return QStringLiteral("image/avif");
        case OutputFormat::png: return QStringLiteral("image/png");
        case OutputFormat::jpeg: return QStringLiteral("image/jpeg");
        case OutputFormat::heic: return QStringLiteral("image/heic");
        case OutputFormat::tiff: return QStringLiteral("image/tiff");
    }
    return {};
}

bool hasQuality(OutputFormat format) {
    // Defined by exclusion, so a format added to the enum counts as having a quality until it is
    // listed here.
    return format != OutputFormat::png && format != OutputFormat::tiff;
}

bool keepsAlpha(OutputFormat format) { return format != OutputFormat::jpeg; }

QString label(ResizeMode mode) {
    switch (mode) {
        // Unlike the format names above, these labels are translated.
        case ResizeMode::fit: return CoreText::tr("Tenir dedans");
        case ResizeMode::fill: return CoreText::tr("Remplir");
        case ResizeMode::cover: return CoreText::tr("Couvrir (recadré)");
        case ResizeMode::exact: return CoreText::tr("Taille exacte");
    }
    return {};
}

QJsonObject ResizeOptions::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("mode"), rawValue(mode));
    // An unset option leaves its key out instead of writing null: a resize with only a width of
    // 800 gives mode, width, lockAspectRatio and filter.
    if (width) o.insert(QStringLiteral("width"), *width);
    if (height) o.insert(QStringLiteral("height"), *height);
    if (scalePercent) o.insert(QStringLiteral("scalePercent"), *scalePercent);
    o.insert(QStringLiteral("lockAspectRatio"), lockAspectRatio);
    o.insert(QStringLiteral("filter"), filter);
    return o;
}

ResizeOptions ResizeOptions::fromJson(const Json::Reader& json) {
    ResizeOptions r;
    r.mode = json.enumeration<ResizeMode>(QStringLiteral("mode"));
    r.width = json.optionalInteger(QStringLiteral("width"));
    r.height = json.optionalInteger(QStringLiteral("height"));
    r.scalePercent = json.optionalNumber(QStringLiteral("scalePercent"));
    r.lockAspectRatio = json.boolean(QStringLiteral("lockAspectRatio"));
    r.filter = json.string(QStringLiteral("filter"));
    return r;
}

QJsonValue MetadataHandling::toJson() const {
    switch (kind_) {
        // Two kinds become a bare string, the third an object, because it has a list to carry:
        // {"selective": {"keepFields": ["Artist"]}}. An empty list is still written as an empty
        // array.
        case Kind::preserve: return QStringLiteral("preserve");
        case Kind::strip: return QStringLiteral("strip");
        case Kind::selective: {
            QJsonObject inner;
            inner.insert(QStringLiteral("keepFields"), QJsonArray::fromStringList(keepFields_));
            QJsonObject outer;
            outer.insert(QStringLiteral("selective"), inner);
            return outer;
        }
    }
    return {};
}

MetadataHandling MetadataHandling::fromJson(const QJsonValue& value) {
    if (value.isString()) {
        const QString text = value.toString();
        if (text == QLatin1String("preserve")) return preserve();
        if (text == QLatin1String("strip")) return strip();
        // Only the two words above are accepted as strings; "selective" on its own also ends here,
        // since that kind needs its object form.
        throw Json::Error(text);
    }
    const Json::Reader outer = Json::Reader::of(value, QStringLiteral("metadataHandling"));
    const Json::Reader inner = outer.object(QStringLiteral("selective"));
    return selective(inner.stringList(QStringLiteral("keepFields")));
}

QJsonObject ImageOptions::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("outputFormat"), rawValue(outputFormat));
    o.insert(QStringLiteral("quality"), quality);
    o.insert(QStringLiteral("lossless"), lossless);
    o.insert(QStringLiteral("cmykHandling"), rawValue(cmykHandling));
    o.insert(QStringLiteral("renderingIntent"), renderingIntent);
    if (resize) o.insert(QStringLiteral("resize"), resize->toJson());
    o.insert(QStringLiteral("metadataHandling"), metadataHandling.toJson());
    return o;
}

ImageOptions ImageOptions::fromJson(const Json::Reader& json) {
    ImageOptions o;
    o.outputFormat = json.enumeration<OutputFormat>(QStringLiteral("outputFormat"));
    o.quality = json.integer(QStringLiteral("quality"));
    o.lossless = json.boolean(QStringLiteral("lossless"));
    o.cmykHandling = json.enumeration<CMYKHandling>(QStringLiteral("cmykHandling"));
    o.renderingIntent = json.string(QStringLiteral("renderingIntent"));
    if (json.has(QStringLiteral("resize"))) {
        o.resize = ResizeOptions::fromJson(json.object(QStringLiteral("resize")));
    }
    // The value may be a string or an object, so it is fetched raw below. Its presence is tested
    // first, so that an absent key is reported under its own name.
    if (!json.json().contains(QStringLiteral("metadataHandling"))) {
        json.fail(QStringLiteral("metadataHandling"), CoreText::tr("clé manquante"));
    }
    o.metadataHandling = MetadataHandling::fromJson(json.raw(QStringLiteral("metadataHandling")));
    return o;
}

}  // namespace plumo
