/*
 * Turns presets into JSON and back, and holds the fixed list of built-in ones. Reading runs from
 * importFile through decode and fromJson to the local read(), which throws on bad input. fromJson
 * and decode turn those exceptions into a PresetRead, so callers test a result instead of
 * catching. Options read from JSON pass through sanitized() before they enter a Preset, while
 * toJson writes them as they stand. A single preset reports why it failed; a list is accepted
 * whole or not at all.
 */
#include "Preset.h"

#include "base/CoreText.h"

#include "base/Json.h"
#include "base/StoreFile.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace plumo {

namespace {

// This key is written by PresetOptions::toJson and looked up by read(), so both sides have to keep
// the same spelling.
const QString kType = QStringLiteral("type");

// A size or height below 1 means none.
std::optional<qint64> atLeastOne(std::optional<qint64> value) {
    if (value && *value < 1) return std::nullopt;
    return value;
}

}  // namespace

MediaKind PresetOptions::kind() const {
    if (image()) return MediaKind::image;
    if (video()) return MediaKind::video;
    // The variant has three alternatives, so what is neither image nor video is audio.
    return MediaKind::audio;
}

// Works on a copy of the payload and returns it through the implicit constructors, so the original
// keeps its values. Numbers that must exist are clamped, while optional ones that make no sense
// are dropped, which means "not set".
PresetOptions PresetOptions::sanitized() const {
    if (const ImageOptions* in = image()) {
        ImageOptions o = *in;
        o.quality = std::clamp<qint64>(o.quality, 1, 100);
        if (o.resize) {
            // Width and height are judged separately: 0 by 600 becomes no width and a height of
            // 600.
            o.resize->width = atLeastOne(o.resize->width);
            o.resize->height = atLeastOne(o.resize->height);
            // NaN, infinities, zero and negative scales are dropped, and larger ones are capped:
            // 2500 becomes 1000, while -5 leaves no scale at all. The finite test matters because
            // std::min alone would turn an infinity into 1000.
            if (const auto p = o.resize->scalePercent) {
                if (std::isfinite(*p) && *p > 0) o.resize->scalePercent = std::min(*p, 1000.0);
                else o.resize->scalePercent = std::nullopt;
            }
        }
        return o;
    }
    if (const VideoOptions* in = video()) {
        VideoOptions o = *in;
        o.maxHeight = atLeastOne(o.maxHeight);
        // A start of 0 is kept but an end of 0 is dropped, since a clip ending at 0 would be
        // empty.
        if (o.trimStart && (!std::isfinite(*o.trimStart) || *o.trimStart < 0)) o.trimStart = std::nullopt;
        if (o.trimEnd && (!std::isfinite(*o.trimEnd) || *o.trimEnd <= 0)) o.trimEnd = std::nullopt;
        // Runs after both bounds have been checked on their own, so the comparison never meets a
        // NaN. The start wins a conflict: start 10 with end 5 keeps the start and loses the end.
        if (o.trimStart && o.trimEnd && *o.trimEnd <= *o.trimStart) o.trimEnd = std::nullopt;
        o.gifFps = std::clamp<qint64>(o.gifFps, 1, 50);
        o.gifWidth = std::clamp<qint64>(o.gifWidth, 16, 4096);
        return o;
    }
    // Image and video have returned above, so this std::get cannot throw.
    AudioOptions o = std::get<AudioOptions>(value_);
    o.bitrate = std::clamp<qint64>(o.bitrate, 32, 320);
    return o;
}

QJsonObject PresetOptions::toJson() const {
    QJsonObject o = visit([](const auto& payload) { return payload.toJson(); });
    // Inserted after the payload's own keys: QJsonObject::insert replaces an existing entry, so
    // the kind has the last word on this key.
    o.insert(kType, rawValue(kind()));
    return o;
}

// The switch has no default, so that a compiler can warn when a new Case lacks its text; the
// return below it only serves values outside the enum.
QString Preset::Failure::message() const {
    switch (case_) {
        case Case::unknownType: return CoreText::tr("ce type de préréglage n’est pas connu de Plumo");
        case Case::newerVersion:
            return CoreText::tr("il vient d’une version plus récente de Plumo : mets Plumo à jour");
    }
    return {};
}

// updatedAt is copied from createdAt, which works because createdAt is declared first in the
// struct: members are initialized in declaration order, whatever the order written here.
Preset::Preset(QString id_, QString name_, PresetOptions options_, const QDateTime& now)
    : id(std::move(id_)), name(std::move(name_)), options(std::move(options_)),
      createdAt(dateText(now)), updatedAt(createdAt) {}

QString Preset::mediaType() const { return rawValue(options.kind()); }

std::optional<ImageOptions> Preset::image() const {
    if (const ImageOptions* i = options.image()) return *i;
    return std::nullopt;
}

// The conversion to UTC has to come first, because the Z is quoted literal text in the pattern:
// 08:00:00 at UTC+2 is written as 06:00:00Z. Milliseconds are lost.
QString Preset::dateText(const QDateTime& instant) {
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

const QString& Preset::distantPastText() {
    // Written by hand in the same layout as dateText; built-in presets carry it for both dates.
    static const QString text = QStringLiteral("0001-01-01T00:00:00Z");
    return text;
}

// Their names in the user's language, fixed when first asked for (a program speaks one).
const std::vector<Preset>& Preset::builtIn() {
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // the program's static objects are destroyed. The ids are what isBuiltInID compares, so
    // changing one frees the old id for user presets and breaks lookups by it.
    static const std::vector<Preset> list = [] {
        const QString past = distantPastText();
        // The names below are only marked for translation by QT_TRANSLATE_NOOP; the lookup itself
        // happens here, at run time.
        const auto preset = [&past](const char* id, const char* name, PresetOptions options) {
            return Preset(QString::fromUtf8(id), CoreText::tr(name), std::nullopt, std::move(options), past, past);
        };
        // One box shared by both web presets, 1920 on each side, so landscape and portrait
        // pictures get the same limit.
        const ResizeOptions web(ResizeMode::fit, 1920, 1920);
        const auto still = [](OutputFormat format, qint64 quality, std::optional<ResizeOptions> resize,
                              MetadataHandling metadata) {
            return ImageOptions(format, quality, false, std::move(resize), std::move(metadata));
        };
        VideoOptions gif(VideoFormat::gif, VideoCodec::h264, VideoQuality::medium);
        AudioOptions aac;
        aac.format = AudioFormat::aac;
        aac.bitrate = 192;
        AudioOptions flac;
        flac.format = AudioFormat::flac;
        flac.bitrate = 192;
        return std::vector<Preset>{
            preset("web-webp", QT_TRANSLATE_NOOP("Core", "Web (WebP 1920)"), still(OutputFormat::webp, 80, web, MetadataHandling::strip())),
            preset("web-jpeg", QT_TRANSLATE_NOOP("Core", "Web (JPEG 1920)"), still(OutputFormat::jpeg, 82, web, MetadataHandling::strip())),
            preset("avif", QT_TRANSLATE_NOOP("Core", "AVIF léger"), still(OutputFormat::avif, 60, std::nullopt, MetadataHandling::strip())),
            preset("print-tiff", QT_TRANSLATE_NOOP("Core", "Impression (TIFF)"),
                   still(OutputFormat::tiff, 80, std::nullopt, MetadataHandling::preserve())),
            preset("video-web", QT_TRANSLATE_NOOP("Core", "Vidéo web (MP4 1080p)"),
                   VideoOptions(VideoFormat::mp4, VideoCodec::h264, VideoQuality::medium, 1080)),
            preset("video-light", QT_TRANSLATE_NOOP("Core", "Vidéo légère (HEVC 720p)"),
                   VideoOptions(VideoFormat::mp4, VideoCodec::hevc, VideoQuality::light, 720)),
            preset("gif", QT_TRANSLATE_NOOP("Core", "GIF animé"), gif),
            preset("audio-aac", QT_TRANSLATE_NOOP("Core", "Son (AAC 192)"), aac),
            preset("audio-flac", QT_TRANSLATE_NOOP("Core", "Son sans perte (FLAC)"), flac),
        };
    }();
    return list;
}

// The comparison is exact, case included: "GIF" is not the built-in "gif".
bool Preset::isBuiltInID(const QString& id) {
    const auto& list = builtIn();
    return std::any_of(list.begin(), list.end(), [&id](const Preset& p) { return p.id == id; });
}

QJsonObject Preset::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("createdAt"), createdAt);
    // A preset without an icon still writes the key, with an explicit null.
    o.insert(QStringLiteral("icon"), icon ? QJsonValue(*icon) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("id"), id);
    // Written for whoever reads the file: read() ignores this key and takes the kind from the type
    // inside the options.
    o.insert(QStringLiteral("mediaType"), mediaType());
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("options"), options.toJson());
    o.insert(QStringLiteral("updatedAt"), updatedAt);
    o.insert(QStringLiteral("version"), formatVersion);
    return o;
}

namespace {

// Throws Preset::Failure or Json::Error.
Preset read(const QJsonValue& value) {
    const Json::Reader json = Json::Reader::of(value, CoreText::tr("préréglage"));
    // An object without a version is read as the current format.
    const qint64 version = json.optionalInteger(QStringLiteral("version")).value_or(Preset::formatVersion);
    // Checked before any other key is read, so that a newer layout is reported as newer rather
    // than as malformed.
    if (version > Preset::formatVersion) throw Preset::Failure::newerVersion(version);

    const Json::Reader options = json.object(QStringLiteral("options"));
    const QString type = options.string(kType);
    std::optional<PresetOptions> decoded;
    // Each branch fills decoded and the last one throws, so dereferencing it further down always
    // finds a value.
    if (type == QLatin1String("image")) decoded = PresetOptions(ImageOptions::fromJson(options));
    else if (type == QLatin1String("video")) decoded = PresetOptions(VideoOptions::fromJson(options));
    else if (type == QLatin1String("audio")) decoded = PresetOptions(AudioOptions::fromJson(options));
    else throw Preset::Failure::unknownType(type);

    // The id is taken as it is, even when empty or already in use; PresetLibrary::importFiles
    // settles that.
    const QString id = json.string(QStringLiteral("id"));
    QString name = json.string(QStringLiteral("name"));
    const std::optional<QString> icon = json.optionalString(QStringLiteral("icon"));
    // Dates are kept as text without being parsed, and a missing one becomes an empty string.
    const QString createdAt = json.optionalString(QStringLiteral("createdAt")).value_or(QString());
    const QString updatedAt = json.optionalString(QStringLiteral("updatedAt")).value_or(QString());
    // Only a blank name is replaced; any other keeps its surrounding spaces.
    if (name.trimmed().isEmpty()) name = CoreText::tr("Préréglage importé");
    return Preset(id, name, icon, decoded->sanitized(), createdAt, updatedAt);
}

}  // namespace

PresetRead Preset::fromJson(const QJsonValue& value) {
    try {
        // Each outcome fills one part of the result: the preset, the typed failure or the error
        // text.
        return {read(value), std::nullopt, {}};
    } catch (const Preset::Failure& failure) {
        return {std::nullopt, failure, {}};
    } catch (const Json::Error& error) {
        return {std::nullopt, std::nullopt, error.description()};
    }
}

QByteArray Preset::encode() const { return Json::encode(toJson()); }

PresetRead Preset::decode(const QByteArray& text) {
    try {
        // fromJson handles its own Json::Error, so the catch below only sees text that
        // Json::decode could not parse.
        return fromJson(Json::decode(text));
    } catch (const Json::Error& error) {
        return {std::nullopt, std::nullopt, error.description()};
    }
}

QByteArray Preset::encodeList(const std::vector<Preset>& presets) {
    QJsonArray array;
    for (const Preset& p : presets) array.append(p.toJson());
    return Json::encode(array);
}

// An empty array gives an empty list, which differs from no value. PresetStore::load relies on
// that to tell a user without presets from a damaged file.
std::optional<std::vector<Preset>> Preset::decodeList(const QByteArray& text) {
    QJsonValue value;
    try {
        value = Json::decode(text);
    } catch (const Json::Error&) {
        return std::nullopt;
    }
    if (!value.isArray()) return std::nullopt;
    std::vector<Preset> out;
    for (const QJsonValue& item : value.toArray()) {
        PresetRead r = fromJson(item);
        // One bad entry rejects the whole list: returning the others would let the next save drop
        // the bad one for good.
        if (!r.preset) return std::nullopt;
        out.push_back(std::move(*r.preset));
    }
    return out;
}

PresetRead Preset::importFile(const QString& path) {
    // The limit goes to the reader itself, so the size is judged there and not after decoding.
    StoreFile::ReadResult file = StoreFile::read(path, maxFileBytes);
    switch (file.status) {
        case StoreFile::ReadStatus::ok: return decode(file.bytes);
        case StoreFile::ReadStatus::missing: return {std::nullopt, std::nullopt, CoreText::tr("fichier introuvable")};
        case StoreFile::ReadStatus::notRegular:
            return {std::nullopt, std::nullopt, CoreText::tr("ce n’est pas un fichier ordinaire")};
        case StoreFile::ReadStatus::tooLarge:
            return {std::nullopt, std::nullopt, CoreText::tr("fichier trop gros pour un préréglage")};
        case StoreFile::ReadStatus::unreadable: break;
    }
    return {std::nullopt, std::nullopt, CoreText::tr("fichier illisible")};
}

bool Preset::exportFile(const QString& path, QString* error) const {
    return StoreFile::writeAtomically(path, encode(), error);
}

}  // namespace plumo
