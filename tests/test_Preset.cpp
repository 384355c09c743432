/*
 * Checks how a preset travels from JSON text to a value and back, and what becomes of text that is
 * malformed, out of range or too new. Many tests splice members into the shared option texts or
 * alter one value there, then call Preset::decode, which gives a preset, a typed failure or a
 * plain error text. Option values of the right type but outside their limits are corrected during
 * the read, while a wrong type makes the read fail. The last three tests use real files in a
 * sandbox folder. The tests share constants but no changing state, so they can run in any order.
 */
#include "presets/Preset.h"

#include "base/Json.h"
#include "base/StoreFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// A whole preset file around an options object, in the file's own (snake-case) words.
QByteArray presetText(const QByteArray& options, const QByteArray& extra = {}) {
    // extra lands between two members, so it must be empty or end with its own comma, as in
    // "version": 2, followed by a space. Without that comma the result is not JSON, and a test
    // expecting a failure would pass for the wrong reason.
    return R"({"id": "p1", "name": "Essai", )" + extra + R"("options": )" + options + "}";
}

// The tests edit these texts with QByteArray::replace, which changes every match, so a token they
// replace, such as 70 here or 12, 480 and 192 below, must occur once in its text. Adding a member
// that repeats those digits would quietly alter two values.
const QByteArray kImage =
    R"({"type": "image", "output_format": "jpeg", "quality": 70, "lossless": false,
        "cmyk_handling": "auto", "rendering_intent": "perceptual", "metadata_handling": "strip"})";
const QByteArray kVideo =
    R"({"type": "video", "format": "mp4", "codec": "h264", "quality": "medium",
        "keep_audio": true, "gif_fps": 12, "gif_width": 480})";
const QByteArray kAudio = R"({"type": "audio", "format": "aac", "bitrate": 192})";

// An options object with more members.
QByteArray with(const QByteArray& options, const QByteArray& members) {
    // The last byte after trimming must be the closing brace, because chop removes it blindly, and
    // the object needs at least one member for the added comma to be valid. {"a": 1} with "b": 2
    // becomes {"a": 1, "b": 2}.
    QByteArray o = options.trimmed();
    o.chop(1);
    return o + ", " + members + "}";
}

// ASSERT macros need a function returning void, so this one records the failure with EXPECT and
// then throws to leave the test. Going on would dereference an empty preset.
Preset readOK(const QByteArray& text) {
    const PresetRead r = Preset::decode(text);
    EXPECT_TRUE(r.ok()) << r.error.toStdString() << "\n" << text.toStdString();
    if (!r.ok()) throw std::runtime_error("unreadable");
    return *r.preset;
}

}  // namespace

// The checks by index further down depend on the order fixed by the id list, so inserting or
// moving a built-in means updating the indices as well as both lists.
TEST(Preset, BuiltInsInOrderWithTheirValues) {
    const auto& list = Preset::builtIn();
    QStringList ids;
    for (const Preset& p : list) {
        ids << p.id;
        EXPECT_EQ(p.icon, std::nullopt);
        // A constant text instead of the current time keeps two copies of a built-in equal,
        // whenever each was made.
        EXPECT_EQ(p.createdAt, u"0001-01-01T00:00:00Z"_s);
        EXPECT_EQ(p.updatedAt, p.createdAt);
    }
    EXPECT_EQ(ids, (QStringList{u"web-webp"_s, u"web-jpeg"_s, u"avif"_s, u"print-tiff"_s, u"video-web"_s,
                                u"video-light"_s, u"gif"_s, u"audio-aac"_s, u"audio-flac"_s}));
    QStringList names;
    for (const Preset& p : list) names << p.name;
    EXPECT_EQ(names, (QStringList{u"Web (WebP 1920)"_s, u"Web (JPEG 1920)"_s, u"AVIF léger"_s,
                                  u"Impression (TIFF)"_s, u"Vidéo web (MP4 1080p)"_s,
                                  u"Vidéo légère (HEVC 720p)"_s, u"GIF animé"_s, u"Son (AAC 192)"_s,
                                  u"Son sans perte (FLAC)"_s}));

    const ImageOptions web = *list[0].image();
    EXPECT_EQ(web.outputFormat, OutputFormat::webp);
    EXPECT_EQ(web.quality, 80);
    EXPECT_EQ(web.metadataHandling, MetadataHandling::strip());
    // ASSERT stops the test here, since the next line dereferences the optional.
    ASSERT_TRUE(web.resize);
    EXPECT_EQ(*web.resize, ResizeOptions(ResizeMode::fit, 1920, 1920));
    EXPECT_EQ(list[1].image()->quality, 82);
    EXPECT_EQ(list[1].image()->outputFormat, OutputFormat::jpeg);
    EXPECT_EQ(list[2].image()->resize, std::nullopt);
    EXPECT_EQ(list[3].image()->metadataHandling, MetadataHandling::preserve());
    EXPECT_EQ(list[4].options.get<VideoOptions>().maxHeight, 1080);
    EXPECT_EQ(list[5].options.get<VideoOptions>().codec, VideoCodec::hevc);
    EXPECT_EQ(list[5].options.get<VideoOptions>().quality, VideoQuality::light);
    EXPECT_EQ(list[6].options.get<VideoOptions>().format, VideoFormat::gif);
    EXPECT_EQ(list[6].options.get<VideoOptions>().maxHeight, std::nullopt);
    EXPECT_EQ(list[8].options.get<AudioOptions>().format, AudioFormat::flac);
    EXPECT_EQ(list[4].mediaType(), u"video"_s);
    EXPECT_EQ(list[7].mediaType(), u"audio"_s);
    // image() can be asked of a preset of another kind and then gives an empty optional, so a
    // caller that doesn't know the kind must test it before dereferencing.
    EXPECT_EQ(list[7].image(), std::nullopt);
}

TEST(Preset, BuiltInsSurviveWritingAndReading) {
    for (const Preset& p : Preset::builtIn()) {
        // Decoding also sanitizes, so this equality holds only while each built-in lies within the
        // limits. The next line checks that without JSON, which tells a limit problem from a
        // writing or reading one.
        EXPECT_EQ(readOK(p.encode()), p) << p.id.toStdString();
        EXPECT_EQ(p.options.sanitized(), p.options) << p.id.toStdString();
    }
    const auto list = Preset::decodeList(Preset::encodeList(Preset::builtIn()));
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, Preset::builtIn());
}

TEST(Preset, WrittenFormHasSortedSnakeKeysNullIconAndTheType) {
    const QByteArray text = Preset::builtIn()[0].encode();
    const QStringList order{u"\"created_at\""_s, u"\"icon\": null"_s, u"\"id\""_s, u"\"media_type\": \"image\""_s,
                            u"\"name\""_s, u"\"options\""_s, u"\"updated_at\""_s, u"\"version\": 1"_s};
    const QString s = QString::fromUtf8(text);
    // Each key must start after the one before it. Starting at -1 would let a key at position 0
    // pass, and a key that is absent also gives -1, which is never greater than last, so absence
    // fails the same check as wrong order.
    qsizetype last = -1;
    for (const QString& key : order) {
        const qsizetype at = s.indexOf(key);
        EXPECT_GT(at, last) << key.toStdString() << " out of order in\n" << text.toStdString();
        last = at;
    }
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    const QJsonObject options = o.value(u"options"_s).toObject();
    EXPECT_EQ(options.value(u"type"_s).toString(), u"image"_s);
    EXPECT_EQ(options.value(u"output_format"_s).toString(), u"webp"_s);
    EXPECT_EQ(options.value(u"resize"_s).toObject().value(u"lock_aspect_ratio"_s).toBool(), true);
    // The searched texts above include one space after the colon, so they depend on this indented
    // layout too.
    EXPECT_TRUE(text.contains('\n'));  // indented
    EXPECT_FALSE(text.contains("outputFormat"));
}

TEST(Preset, NewPresetsCarryTheUtcDateTwiceAndNoIcon) {
    const QDateTime paris(QDate(2026, 7, 14), QTime(9, 5, 7, 450), QTimeZone("Europe/Paris"));
    const Preset p(u"abc"_s, u"Mien"_s, VideoOptions(), paris);
    // Paris is two hours ahead of UTC in July, so 09:05:07.450 becomes 07:05:07, and the
    // milliseconds are cut off.
    EXPECT_EQ(p.createdAt, u"2026-07-14T07:05:07Z"_s);
    EXPECT_EQ(p.updatedAt, p.createdAt);
    EXPECT_EQ(p.icon, std::nullopt);
    const Preset image(u"i"_s, u"Image"_s, ImageOptions(), paris);
    EXPECT_EQ(image.options.kind(), MediaKind::image);
    // The year is padded to four digits, which gives the same text as the date of the built-ins.
    EXPECT_EQ(Preset::dateText(QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc())), u"0001-01-01T00:00:00Z"_s);
}

TEST(Preset, ReadingRules) {
    // Only id, name and options: an image preset with empty dates and no icon.
    const Preset bare = readOK(presetText(kImage));
    EXPECT_EQ(bare.options.kind(), MediaKind::image);
    // QString compares a null string equal to an empty one, so this accepts either and code using
    // the date shouldn't tell them apart.
    EXPECT_EQ(bare.createdAt, QString());
    EXPECT_EQ(bare.updatedAt, QString());
    EXPECT_EQ(bare.icon, std::nullopt);
    EXPECT_EQ(bare.image()->outputFormat, OutputFormat::jpeg);
    EXPECT_EQ(bare.image()->quality, 70);

    // The kind comes from options.type alone.
    EXPECT_EQ(readOK(presetText(kAudio, R"("media_type": "video", )")).options.kind(), MediaKind::audio);
    // Version 0 and negative versions are read; icon and dates are kept verbatim.
    const Preset old = readOK(presetText(
        kVideo, R"("version": 0, "icon": "star", "created_at": "hier", "updated_at": "2020-01-01T00:00:00Z", )"));
    EXPECT_EQ(old.icon, u"star"_s);
    // "hier" isn't a date, yet the read succeeds: dates are carried as text, and whoever wants a
    // real date must handle one that doesn't parse.
    EXPECT_EQ(old.createdAt, u"hier"_s);
    EXPECT_EQ(old.updatedAt, u"2020-01-01T00:00:00Z"_s);
    EXPECT_TRUE(Preset::decode(presetText(kVideo, R"("version": -3, )")).ok());
    // Camel-case keys read as well (the sibling converter's files).
    const Preset camel = readOK(
        R"({"id": "c", "name": "C", "createdAt": "x", "options": {"type": "image", "outputFormat": "png",
            "quality": 5, "lossless": true, "cmykHandling": "force_srgb", "renderingIntent": "relative",
            "metadataHandling": {"selective": {"keepFields": ["gps"]}}, "unknownKey": 1}, "extra": [1, 2]})");
    // The text also holds unknownKey inside the options and extra beside them. Unknown members are
    // ignored at both levels instead of failing the read.
    EXPECT_EQ(camel.createdAt, u"x"_s);
    EXPECT_EQ(camel.image()->cmykHandling, CMYKHandling::forceSrgb);
    EXPECT_EQ(camel.image()->metadataHandling, MetadataHandling::selective({u"gps"_s}));

    // Names: only the empty-after-trimming name changes.
    const struct {
        // Holds a complete JSON string, quotes included. In the raw literal \n and \t stay as two
        // characters each, so the JSON parser turns them into whitespace; a real line break inside
        // a JSON string would be invalid.
        const char* json;
        QString expected;
    } names[] = {
        {R"("")", u"Préréglage importé"_s},
        {R"(" \n\t ")", u"Préréglage importé"_s},
        {R"("  Mon réglage ")", u"  Mon réglage "_s},
    };
    for (const auto& n : names) {
        const QByteArray text = R"({"id": "n", "name": )" + QByteArray(n.json) + R"(, "options": )" + kAudio + "}";
        // Trimming serves just to decide whether the name is empty. The third name has visible
        // characters, so it keeps its outer spaces.
        EXPECT_EQ(readOK(text).name, n.expected) << n.json;
    }
}

TEST(Preset, TypedFailures) {
    // A newer version wins over everything else, even a file with nothing more in it.
    for (const QByteArray& text : {presetText(kImage, R"("version": 2, )"), QByteArray(R"({"version": 2})"),
                                   QByteArray(R"({"version": 2, "options": {"type": "sticker"}})")}) {
        // The version has to be looked at before the other members: the second text lacks id, name
        // and options, and the third would otherwise report its unknown type.
        const PresetRead r = Preset::decode(text);
        ASSERT_TRUE(r.failure) << text.toStdString();
        EXPECT_EQ(*r.failure, Preset::Failure::newerVersion(2));
    }
    // This text has neither id nor name, yet the unknown type is reported, so the type must be
    // examined before those required members are.
    const PresetRead unknown = Preset::decode(R"({"options": {"type": "sticker"}})");
    ASSERT_TRUE(unknown.failure);
    EXPECT_EQ(*unknown.failure, Preset::Failure::unknownType(u"sticker"_s));
    EXPECT_EQ(unknown.failure->message(), u"ce type de préréglage n’est pas connu de Plumo"_s);
    // The message is the same sentence whatever the version; the 7 is kept in the failure but not
    // shown.
    EXPECT_EQ(Preset::Failure::newerVersion(7).message(),
              u"il vient d’une version plus récente de Plumo : mets Plumo à jour"_s);
}

TEST(Preset, MalformedContentIsAGenericError) {
    // deep is balanced, well-formed JSON nested 1000 levels, while deeper is 100000 opening
    // brackets that are never closed. A reader that recurses without a depth limit could exhaust
    // the stack on such input, so the decoder must return an error instead.
    QByteArray deep;
    for (int i = 0; i < 1000; ++i) deep += "{\"options\": ";
    deep += "1";
    for (int i = 0; i < 1000; ++i) deep += "}";
    QByteArray deeper;
    for (int i = 0; i < 100000; ++i) deeper += "[";
    // replace works in place, hence the copies of the constants. Among the numbers, 70.5 isn't
    // whole, 1e300 is whole but far too large, and -1e19 lies below the 64-bit minimum of about
    // -9.22e18. Such values are refused, whereas the sanitizing test shows a whole number that
    // fits being clamped.
    const QByteArray cases[] = {
        "",
        "not json at all",
        "[1, 2]",
        "\"texte\"",
        presetText(kImage).replace("\"id\": \"p1\", ", ""),            // no id
        R"({"id": 7, "name": "x", "options": )" + kAudio + "}",        // id of the wrong type
        R"({"id": "x", "options": )" + kAudio + "}",                   // no name
        R"({"id": "x", "name": "x", "options": [1]})",                 // options not an object
        R"({"id": "x", "name": "x", "options": {"format": "aac"}})",   // no type
        presetText(kAudio, R"("icon": 3, )"),
        presetText(kAudio, R"("version": "1", )"),
        presetText(kAudio, R"("version": 1.5, )"),
        presetText(kAudio, R"("created_at": false, )"),
        presetText(QByteArray(kImage).replace("\"jpeg\"", "\"bmp\"")),
        presetText(QByteArray(kImage).replace("70", "\"70\"")),
        presetText(QByteArray(kImage).replace("70", "70.5")),
        presetText(QByteArray(kImage).replace("70", "1e300")),
        presetText(QByteArray(kAudio).replace("192", "-1e19")),
        presetText(QByteArray(kVideo).replace("\"mp4\"", "\"mkv\"")),
        presetText(with(kVideo, R"("trim_start": "3")")),
        presetText(QByteArray(kVideo).replace("true", "1")),
        presetText(with(kImage, R"("resize": {"mode": "stretch", "lock_aspect_ratio": true, "filter": "x"})")),
        presetText(QByteArray(kImage).replace("\"strip\"", "\"everything\"")),
        deep,
        deeper,
    };
    for (const QByteArray& text : cases) {
        const PresetRead r = Preset::decode(text);
        EXPECT_FALSE(r.ok()) << text.left(200).toStdString();
        // A generic error is recognised by an empty failure together with a non-empty error text.
        // The printed input is cut to 200 bytes because the nested cases run to many thousands.
        EXPECT_FALSE(r.failure) << text.left(200).toStdString();
        EXPECT_FALSE(r.error.isEmpty()) << text.left(200).toStdString();
    }
}

TEST(Preset, SanitizingTable) {
    // Each row pairs an options text with the check to run on what decode makes of it, so the rows
    // cover the sanitizing that happens during a read, not a separate call.
    const struct {
        QByteArray options;
        std::function<void(const PresetOptions&)> check;
    } cases[] = {
        {QByteArray(kImage).replace("70", "0"), [](const PresetOptions& o) { EXPECT_EQ(o.get<ImageOptions>().quality, 1); }},
        {QByteArray(kImage).replace("70", "250"), [](const PresetOptions& o) { EXPECT_EQ(o.get<ImageOptions>().quality, 100); }},
        {QByteArray(kImage).replace("70", "-9000000000"), [](const PresetOptions& o) { EXPECT_EQ(o.get<ImageOptions>().quality, 1); }},
        {with(kImage, R"("resize": {"mode": "fill", "width": 0, "height": -4, "scale_percent": 5000,
                                    "lock_aspect_ratio": false, "filter": "cubic"})"),
         [](const PresetOptions& o) {
             // Zero and negative sizes are removed, not raised to 1, while a scale that is too
             // large is lowered: 5000 becomes 1000. The resize object stays even with both sizes
             // gone, so code using it must cope with neither being set.
             const ResizeOptions& r = *o.get<ImageOptions>().resize;
             EXPECT_EQ(r.width, std::nullopt);
             EXPECT_EQ(r.height, std::nullopt);
             EXPECT_EQ(r.scalePercent, 1000.0);
             EXPECT_EQ(r.mode, ResizeMode::fill);  // untouched
             EXPECT_FALSE(r.lockAspectRatio);
             EXPECT_EQ(r.filter, u"cubic"_s);
         }},
        {with(kImage, R"("resize": {"mode": "fit", "width": 1, "height": 640, "scale_percent": 0,
                                    "lock_aspect_ratio": true, "filter": "lanczos3"})"),
         [](const PresetOptions& o) {
             // 1 is a valid width and stays. A scale of 0 is dropped, not raised to some minimum.
             const ResizeOptions& r = *o.get<ImageOptions>().resize;
             EXPECT_EQ(r.width, 1);
             EXPECT_EQ(r.height, 640);
             EXPECT_EQ(r.scalePercent, std::nullopt);
         }},
        {with(kImage, R"("resize": {"mode": "fit", "scale_percent": -2, "lock_aspect_ratio": true, "filter": "l"})"),
         [](const PresetOptions& o) { EXPECT_EQ(o.get<ImageOptions>().resize->scalePercent, std::nullopt); }},
        {with(kImage, R"("resize": {"mode": "fit", "scale_percent": 62.9, "lock_aspect_ratio": true, "filter": "l"})"),
         [](const PresetOptions& o) { EXPECT_EQ(o.get<ImageOptions>().resize->scalePercent, 62.9); }},
        {with(kVideo, R"("trim_start": 10, "trim_end": 10)"),
         [](const PresetOptions& o) {
             // The end must be strictly later than the start. With 10 and 10 the end is the one
             // removed, so the clip runs from 10 with no end set.
             EXPECT_EQ(o.get<VideoOptions>().trimStart, 10.0);
             EXPECT_EQ(o.get<VideoOptions>().trimEnd, std::nullopt);
         }},
        {with(kVideo, R"("trim_start": -1, "trim_end": 0)"),
         [](const PresetOptions& o) {
             // An end of 0 goes even though the start has been dropped as well: it has to be above
             // zero on its own account.
             EXPECT_EQ(o.get<VideoOptions>().trimStart, std::nullopt);
             EXPECT_EQ(o.get<VideoOptions>().trimEnd, std::nullopt);
         }},
        {with(kVideo, R"("trim_start": -1, "trim_end": 0.5, "max_height": 0)"),
         [](const PresetOptions& o) {
             EXPECT_EQ(o.get<VideoOptions>().trimStart, std::nullopt);
             EXPECT_EQ(o.get<VideoOptions>().trimEnd, 0.5);  // kept: no start left to compare with
             EXPECT_EQ(o.get<VideoOptions>().maxHeight, std::nullopt);
         }},
        {with(kVideo, R"("trim_start": 2.5, "trim_end": 8, "max_height": 1)"),
         [](const PresetOptions& o) {
             // Valid times keep their fractions, and 1 is accepted as a height although the GIF
             // width below has a minimum of 16.
             EXPECT_EQ(o.get<VideoOptions>().trimStart, 2.5);
             EXPECT_EQ(o.get<VideoOptions>().trimEnd, 8.0);
             EXPECT_EQ(o.get<VideoOptions>().maxHeight, 1);
         }},
        {QByteArray(kVideo).replace("12", "120").replace("480", "8"),
         [](const PresetOptions& o) {
             // GIF values are clamped to the nearest limit, not dropped: 120 frames per second
             // becomes 50 and a width of 8 becomes 16.
             EXPECT_EQ(o.get<VideoOptions>().gifFps, 50);
             EXPECT_EQ(o.get<VideoOptions>().gifWidth, 16);
         }},
        {QByteArray(kVideo).replace("12", "0").replace("480", "10000"),
         [](const PresetOptions& o) {
             // The opposite ends of the same ranges: 0 rises to 1 and 10000 falls to 4096, giving
             // 1 to 50 and 16 to 4096.
             EXPECT_EQ(o.get<VideoOptions>().gifFps, 1);
             EXPECT_EQ(o.get<VideoOptions>().gifWidth, 4096);
         }},
        {QByteArray(kAudio).replace("192", "8"), [](const PresetOptions& o) { EXPECT_EQ(o.get<AudioOptions>().bitrate, 32); }},
        {QByteArray(kAudio).replace("192", "999"), [](const PresetOptions& o) { EXPECT_EQ(o.get<AudioOptions>().bitrate, 320); }},
    };
    for (const auto& c : cases) {
        // The checks run inside lambdas shared by one loop, so the trace is what names the row
        // when one fails.
        SCOPED_TRACE(c.options.toStdString());
        c.check(readOK(presetText(c.options)).options);
    }
    // Sanitizing is for what comes from outside: a preset made here keeps its values.
    VideoOptions odd;
    odd.gifFps = 500;
    EXPECT_EQ(Preset(u"x"_s, u"x"_s, odd, QDateTime::currentDateTimeUtc()).options.get<VideoOptions>().gifFps, 500);
    // Values that JSON cannot carry are dropped as well.
    ImageOptions infinite;
    // Infinity is dropped, although it is also above the limit to which 5000 was lowered. The test
    // for a finite value must therefore come before the clamping.
    infinite.resize = ResizeOptions(ResizeMode::fit, std::nullopt, std::nullopt, INFINITY);
    EXPECT_EQ(PresetOptions(infinite).sanitized().get<ImageOptions>().resize->scalePercent, std::nullopt);
    VideoOptions nan;
    // Every ordered comparison with NaN is false, so a check such as "below zero" alone would let
    // it through. An infinite end would likewise pass a comparison with the start, so both need a
    // test for being finite.
    nan.trimStart = NAN;
    nan.trimEnd = INFINITY;
    EXPECT_EQ(PresetOptions(nan).sanitized().get<VideoOptions>().trimStart, std::nullopt);
    EXPECT_EQ(PresetOptions(nan).sanitized().get<VideoOptions>().trimEnd, std::nullopt);
}

TEST(Preset, ListReadsWholeOrNotAtAll) {
    // The preset stores its date as text in whole seconds from the moment it is made, so the
    // clock's fraction can't spoil the equality below.
    const Preset mine(u"m"_s, u"Mien"_s, AudioOptions(), QDateTime::currentDateTimeUtc());
    const auto one = Preset::decodeList(Preset::encodeList({mine}));
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, std::vector<Preset>{mine});
    // An empty array is a successful read of no presets. It must stay distinct from nullopt, which
    // means the list couldn't be read.
    EXPECT_EQ(Preset::decodeList("[]"), std::vector<Preset>{});
    EXPECT_EQ(Preset::decodeList("{}"), std::nullopt);
    EXPECT_EQ(Preset::decodeList("[" + presetText(kAudio) + ", 3]"), std::nullopt);
    // One unreadable entry rejects the whole list, and the result doesn't say why: an entry from a
    // newer version gives the same nullopt as the stray 3 above.
    EXPECT_EQ(Preset::decodeList("[" + presetText(kAudio, R"("version": 2, )") + "]"), std::nullopt);
}

TEST(Preset, ExportThenImportGivesTheSamePreset) {
    test::Sandbox box;
    Preset p(u"id-1"_s, u"Photos « été »"_s, ImageOptions(), QDateTime::currentDateTimeUtc());
    // The built-ins have no icon, so setting one here covers writing and reading it as a string;
    // the accented name does the same for text outside ASCII.
    p.icon = u"sun"_s;
    const QString file = box.path(u"Photos.veypreset"_s);
    // The target already exists, so the export has to replace old content, not merely create a
    // file.
    box.write(u"Photos.veypreset"_s, "ancien contenu");
    QString error;
    ASSERT_TRUE(p.exportFile(file, &error)) << error.toStdString();
    // Hidden files are listed too, so that a temporary file left behind by the export would show
    // up next to the target.
    EXPECT_EQ(QDir(box.path(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{u"Photos.veypreset"_s});
    const PresetRead back = Preset::importFile(file);
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_EQ(*back.preset, p);
}

TEST(Preset, ExportFailureLeavesThePreviousFile) {
    test::Sandbox box;
    const QString locked = test::makeReadOnlyFolder(box, u"locked"_s);
    // An empty path means the folder couldn't be made read-only, in which case the export might
    // succeed, so the test is skipped instead of failing.
    if (locked.isEmpty()) GTEST_SKIP() << "no way to make a read-only folder here";
    QString error;
    EXPECT_FALSE(Preset::builtIn()[0].exportFile(locked + u"/x.veypreset"_s, &error));
    EXPECT_FALSE(error.isEmpty());
    // After a failed export nothing may exist under the target name, not even an empty or partial
    // file.
    EXPECT_FALSE(QFile::exists(locked + u"/x.veypreset"_s));
    // Missing parent folders are an error: the export doesn't create them.
    EXPECT_FALSE(Preset::builtIn()[0].exportFile(box.path(u"no/such/folder/x.veypreset"_s), &error));
}

TEST(Preset, ImportRefusesWhatIsNotASmallRegularFile) {
    test::Sandbox box;
    const QString fifo = box.path(u"fifo.veypreset"_s);
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // An import that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = box.write(u"big.veypreset"_s, QByteArray());
    ASSERT_TRUE(QFile::resize(big, 100 * 1024 * 1024));  // sparse: costs nothing
    QDir().mkpath(box.path(u"folder.veypreset"_s));
    // Just under the bound, a real preset padded with spaces still reads.
    QByteArray padded = presetText(kAudio);
    // Fills the text up to exactly maxFileBytes. JSON allows whitespace after the closing brace,
    // so the content stays valid and the size is the one thing being tested.
    padded += QByteArray(Preset::maxFileBytes - padded.size(), ' ');
    const QString edge = box.write(u"edge.veypreset"_s, padded);

    for (const QString& path : {fifo, big, box.path(u"folder.veypreset"_s), box.path(u"none.veypreset"_s)}) {
        const PresetRead r = Preset::importFile(path);
        EXPECT_FALSE(r.ok()) << path.toStdString();
        // These refusals are generic errors, with no typed failure, even for a path where nothing
        // exists.
        EXPECT_FALSE(r.failure);
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_TRUE(Preset::importFile(edge).ok());
    // One more space leaves the JSON just as valid but puts the file one byte over, so the bound
    // is inclusive and this refusal comes from the size alone.
    padded += ' ';
    EXPECT_FALSE(Preset::importFile(box.write(u"over.veypreset"_s, padded)).ok());
}
