/*
 * Checks the conversion settings and their JSON form. The first tests pin the raw values, labels
 * and order of the enums, since the raw values are what the JSON holds. The others write options
 * out, read them back through the helpers below, and compare. Reading is strict about missing
 * keys, unknown values and wrong types, yet accepts two spellings of the keys and does not check
 * number ranges.
 */
#include "image/ImageOptions.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// Goes all the way to encoded bytes and back, so a value that the encoder or decoder alters shows
// up as a difference.
ImageOptions roundTrip(const ImageOptions& o) {
    return ImageOptions::fromJson(Json::Reader::of(Json::decode(Json::encode(o.toJson()))));
}

// Lets Json::Error through to the caller, which StrictReading relies on.
ImageOptions read(const char* json) {
    return ImageOptions::fromJson(Json::Reader::of(Json::decode(QByteArray(json))));
}

// Returns the error's description, or the marker "(decoded)" when reading succeeds, so that a
// wrongly accepted input shows up as a plain string mismatch.
QString decodeError(const char* json) {
    try {
        read(json);
    } catch (const Json::Error& e) {
        return e.description();
    }
    return u"(decoded)"_s;
}

}  // namespace

TEST(OutputFormat, TableOfIdentities) {
    const struct {
        OutputFormat f;
        const char *raw, *label, *ext;
        bool quality, alpha;
    } rows[] = {
        {OutputFormat::webp, "webp", "WebP", "webp", true, true},
        {OutputFormat::avif, "avif", "AVIF", "avif", true, true},
        {OutputFormat::png, "png", "PNG", "png", false, true},
        {OutputFormat::jpeg, "jpeg", "JPEG", "jpg", true, false},
        {OutputFormat::heic, "heic", "HEIC", "heic", true, true},
        {OutputFormat::tiff, "tiff", "TIFF", "tiff", false, true},
    };
    // Collected from the rows so that the table's order can be compared with allCases: moving a
    // row or an enumerator makes the test fail.
    std::vector<OutputFormat> order;
    for (const auto& r : rows) {
        order.push_back(r.f);
        EXPECT_EQ(rawValue(r.f), QString::fromLatin1(r.raw));
        EXPECT_EQ(fromRawValue<OutputFormat>(QString::fromLatin1(r.raw)), r.f);
        EXPECT_EQ(label(r.f), QString::fromLatin1(r.label));
        EXPECT_EQ(fileExtension(r.f), QString::fromLatin1(r.ext));
        EXPECT_EQ(hasQuality(r.f), r.quality);
        EXPECT_EQ(keepsAlpha(r.f), r.alpha);
    }
    EXPECT_EQ(allCases<OutputFormat>(), order);
    // "jpg" is the extension of jpeg, whose raw value is "jpeg"; the two are not interchangeable.
    EXPECT_EQ(fromRawValue<OutputFormat>(u"jpg"_s), std::nullopt);
}

TEST(ResizeMode, LabelsAndOrder) {
    EXPECT_EQ(allCases<ResizeMode>(), (std::vector{ResizeMode::fit, ResizeMode::fill, ResizeMode::cover, ResizeMode::exact}));
    EXPECT_EQ(label(ResizeMode::cover), u"Couvrir (recadré)"_s);
    EXPECT_EQ(label(ResizeMode::fill), u"Remplir"_s);
    // The raw value is in snake case, unlike the enumerator's name.
    EXPECT_EQ(rawValue(CMYKHandling::forceSrgb), u"force_srgb"_s);
}

TEST(ImageOptions, DefaultsWriteEveryRequiredKeyAndNoResize) {
    const QJsonObject o = Json::decodePlain(Json::encode(ImageOptions().toJson())).toObject();
    EXPECT_EQ(o.value(u"output_format"_s), u"webp"_s);
    EXPECT_EQ(o.value(u"quality"_s), 80);
    EXPECT_EQ(o.value(u"lossless"_s), false);
    EXPECT_EQ(o.value(u"cmyk_handling"_s), u"auto"_s);
    EXPECT_EQ(o.value(u"rendering_intent"_s), u"perceptual"_s);
    EXPECT_EQ(o.value(u"metadata_handling"_s), u"preserve"_s);
    EXPECT_FALSE(o.contains(u"resize"_s));
    // The six keys checked above are all there is, and resize is left out altogether, not written
    // as null.
    EXPECT_EQ(o.size(), 6);
}

TEST(ImageOptions, ResizeWritesOnlyPresentSides) {
    ImageOptions opts;
    opts.resize = ResizeOptions(ResizeMode::fit, 1920, std::nullopt);
    const QJsonObject r = Json::decodePlain(Json::encode(opts.toJson())).toObject().value(u"resize"_s).toObject();
    // QJsonObject returns its keys sorted. The height and the scale are unset here and leave no
    // key, while the filter and the aspect lock are written with their defaults.
    EXPECT_EQ(r.keys(), (QStringList{u"filter"_s, u"lock_aspect_ratio"_s, u"mode"_s, u"width"_s}));
    EXPECT_EQ(roundTrip(opts), opts);
}

TEST(ImageOptions, RoundTripsEveryField) {
    // The values differ from the defaults (heic for webp, 55 for 80, true for false), so a field
    // lost on the way cannot pass by falling back to its default.
    ImageOptions o(OutputFormat::heic, 55, true, ResizeOptions(ResizeMode::cover, 10, 20, 33.5),
                   MetadataHandling::selective({u"GPS"_s, u"EXIF"_s}), CMYKHandling::forceSrgb);
    o.renderingIntent = u"relative"_s;
    o.resize->lockAspectRatio = false;
    o.resize->filter = u"cubic"_s;
    EXPECT_EQ(roundTrip(o), o);
    EXPECT_EQ(roundTrip(ImageOptions()), ImageOptions());
}

TEST(ImageOptions, MetadataHandlingForms) {
    // The error's description is the unknown value itself, here "keep".
    EXPECT_EQ(decodeError(R"({"output_format":"png","quality":80,"lossless":false,"cmyk_handling":"auto",
        "rendering_intent":"perceptual","metadata_handling":"keep"})"), u"keep"_s);
    const ImageOptions sel = read(R"({"output_format":"png","quality":80,"lossless":false,"cmyk_handling":"auto",
        "rendering_intent":"perceptual","metadata_handling":{"selective":{"keep_fields":[]}}})");
    EXPECT_EQ(sel.metadataHandling, MetadataHandling::selective({}));
    // A selective choice counts as keeping metadata even when its list of fields is empty; it is
    // not the same as strip().
    EXPECT_TRUE(sel.metadataHandling.keeps());
    EXPECT_FALSE(MetadataHandling::strip().keeps());
    const QJsonValue written = MetadataHandling::selective({u"a"_s}).toJson();
    // Both sides are parsed before they are compared, so spacing and key order do not matter.
    EXPECT_EQ(Json::decodePlain(Json::encode(written.toObject())).toObject(),
              Json::decodePlain(R"({"selective":{"keep_fields":["a"]}})").toObject());
}

TEST(ImageOptions, StrictReading) {
    // The entries with no note of their own are an unknown cmyk_handling, a selective without
    // keep_fields, and a missing metadata_handling.
    const char* bad[] = {
        // no rendering_intent: no default is filled in
        R"({"output_format":"png","quality":80,"lossless":false,"cmyk_handling":"auto","metadata_handling":"strip"})",
        // "jpg" is an extension, not a raw value
        R"({"output_format":"jpg","quality":80,"lossless":false,"cmyk_handling":"auto","rendering_intent":"p","metadata_handling":"strip"})",
        // a fraction for an integer
        R"({"output_format":"png","quality":80.5,"lossless":false,"cmyk_handling":"auto","rendering_intent":"p","metadata_handling":"strip"})",
        // a string for a boolean
        R"({"output_format":"png","quality":80,"lossless":"no","cmyk_handling":"auto","rendering_intent":"p","metadata_handling":"strip"})",
        R"({"output_format":"png","quality":80,"lossless":false,"cmyk_handling":"cmyk","rendering_intent":"p","metadata_handling":"strip"})",
        // resize without its required keys
        R"({"output_format":"png","quality":80,"lossless":false,"cmyk_handling":"auto","rendering_intent":"p","metadata_handling":"strip","resize":{"mode":"fit"}})",
        R"({"output_format":"png","quality":80,"lossless":false,"cmyk_handling":"auto","rendering_intent":"p","metadata_handling":{"selective":{}}})",
        R"({"output_format":"png","quality":80,"lossless":false,"cmyk_handling":"auto","rendering_intent":"p"})",
    };
    for (const char* json : bad) EXPECT_THROW(read(json), Json::Error) << json;
}

TEST(ImageOptions, CamelCaseKeysReadTheSame) {
    // Only the keys have two spellings: the value "force_srgb" is the same in both texts. The
    // height is absent from both and may be, as one side is enough.
    const ImageOptions a = read(R"({"outputFormat":"avif","quality":0,"lossless":false,"cmykHandling":"force_srgb",
        "renderingIntent":"perceptual","metadataHandling":"strip","resize":{"mode":"exact","width":-4,"scalePercent":50,"lockAspectRatio":true,"filter":"lanczos3"}})");
    const ImageOptions b = read(R"({"output_format":"avif","quality":0,"lossless":false,"cmyk_handling":"force_srgb",
        "rendering_intent":"perceptual","metadata_handling":"strip","resize":{"mode":"exact","width":-4,"scale_percent":50,"lock_aspect_ratio":true,"filter":"lanczos3"}})");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.quality, 0);          // not range-checked when read
    EXPECT_EQ(a.resize->width, -4);
}
