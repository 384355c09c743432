/*
 * Declares the settings of one image conversion as plain values that can be compared, written to
 * JSON and read back. ImageOptions is the root and holds the format, the encoding choices, an
 * optional resize and a metadata policy. Each enum has an EnumTraits table with the text that
 * stands for it in JSON, while the label functions give the text for display.
 */
#pragma once

#include "base/EnumText.h"
#include "base/Json.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace plumo {

enum class OutputFormat { webp, avif, png, jpeg, heic, tiff };

template <>
struct EnumTraits<OutputFormat> {
    // These texts end up in stored JSON and, except for jpeg, in file extensions, so changing one
    // affects both. The array takes its length from the pairs, so an enumerator left out here
    // causes no error at this point.
    static constexpr std::array values{
        std::pair{OutputFormat::webp, "webp"}, std::pair{OutputFormat::avif, "avif"},
        std::pair{OutputFormat::png, "png"},   std::pair{OutputFormat::jpeg, "jpeg"},
        std::pair{OutputFormat::heic, "heic"}, std::pair{OutputFormat::tiff, "tiff"}};
};

QString label(OutputFormat format);
QString fileExtension(OutputFormat format);
// The container's type identifier (a MIME type here).
QString mimeType(OutputFormat format);
bool hasQuality(OutputFormat format);
bool keepsAlpha(OutputFormat format);

enum class ResizeMode { fit, fill, cover, exact };

template <>
struct EnumTraits<ResizeMode> {
    static constexpr std::array values{
        std::pair{ResizeMode::fit, "fit"}, std::pair{ResizeMode::fill, "fill"},
        std::pair{ResizeMode::cover, "cover"}, std::pair{ResizeMode::exact, "exact"}};
};

QString label(ResizeMode mode);

enum class CMYKHandling { automatic, forceSrgb };

template <>
struct EnumTraits<CMYKHandling> {
    // The first text differs from its enumerator because auto is a C++ keyword and cannot name
    // one.
    static constexpr std::array values{std::pair{CMYKHandling::automatic, "auto"},
                                       std::pair{CMYKHandling::forceSrgb, "force_srgb"}};
};

struct ResizeOptions {
    ResizeMode mode = ResizeMode::fit;
    // Empty means not given, and the key is then left out of the JSON. A 0 is a value like any
    // other and is written.
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<double> scalePercent;
    bool lockAspectRatio = true;
    QString filter = QStringLiteral("lanczos3");

    ResizeOptions() = default;
    // Leaves lockAspectRatio at true and filter at "lanczos3"; a caller wanting others sets them
    // afterwards.
    ResizeOptions(ResizeMode m, std::optional<qint64> w, std::optional<qint64> h,
                  std::optional<double> scale = std::nullopt)
        : mode(m), width(w), height(h), scalePercent(scale) {}

    bool operator==(const ResizeOptions&) const = default;

    QJsonObject toJson() const;
    static ResizeOptions fromJson(const Json::Reader& json);
};

// The constructor is private, so a value comes from the three factories, fromJson included, and
// preserve and strip carry an empty field list. Equality compares the lists in order: the same
// fields in another order make a different value.
class MetadataHandling {
public:
    enum class Kind { preserve, strip, selective };

    static MetadataHandling preserve() { return MetadataHandling(Kind::preserve, {}); }
    static MetadataHandling strip() { return MetadataHandling(Kind::strip, {}); }
    static MetadataHandling selective(QStringList keepFields) {
        return MetadataHandling(Kind::selective, std::move(keepFields));
    }

    Kind kind() const { return kind_; }
    const QStringList& keepFields() const { return keepFields_; }
    // False only for `strip`: `selective` keeps everything, as `preserve` does.
    bool keeps() const { return kind_ != Kind::strip; }

    bool operator==(const MetadataHandling&) const = default;

    QJsonValue toJson() const;
    static MetadataHandling fromJson(const QJsonValue& value);

private:
    MetadataHandling(Kind kind, QStringList fields) : kind_(kind), keepFields_(std::move(fields)) {}

    Kind kind_ = Kind::preserve;
    QStringList keepFields_;
};

struct ImageOptions {
    OutputFormat outputFormat = OutputFormat::webp;
    // Kept and written to JSON for every format, including those for which hasQuality is false.
    qint64 quality = 80;
    bool lossless = false;
    CMYKHandling cmykHandling = CMYKHandling::automatic;
    QString renderingIntent = QStringLiteral("perceptual");
    // Empty means that no resize was asked for, which differs from a ResizeOptions with no sizes
    // set: that one is still written.
    std::optional<ResizeOptions> resize;
    MetadataHandling metadataHandling = MetadataHandling::preserve();

    ImageOptions() = default;
    ImageOptions(OutputFormat format, qint64 q, bool lossless_, std::optional<ResizeOptions> resize_,
                 MetadataHandling metadata, CMYKHandling cmyk = CMYKHandling::automatic)
        : outputFormat(format),
          quality(q),
          lossless(lossless_),
          cmykHandling(cmyk),
          resize(std::move(resize_)),
          metadataHandling(std::move(metadata)) {}

    bool operator==(const ImageOptions&) const = default;

    // Camel-case keys; the preset coder turns them into snake case.
    QJsonObject toJson() const;
    static ImageOptions fromJson(const Json::Reader& json);
};

}  // namespace plumo
