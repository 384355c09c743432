/*
 * Runs PresetLibrary against real files in a sandbox folder: lookup, import, export, add, remove
 * and the applying of a preset to conversion settings. The library sits on a PresetStore, so a
 * test often changes the library and then reads the same path through a separate store, which
 * shows what reached the disk and not just what is in memory. Presets to import are first encoded
 * into files by the helpers below. Failures are looked for in two places: the report or error text
 * handed back by the call, and message(), which holds one sentence for the user. Applying a preset
 * is static and needs neither a library nor a store, only tool paths.
 */
#include "presets/PresetLibrary.h"

#include "base/StoreFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// Generated ids differ at each run, so the tests can only check their shape. The anchors make the
// whole id count: an uppercase digit or surrounding braces would fail the match.
const QRegularExpression kLowerUUID(u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s);

// Writes the preset in its encoded form and hands back the path, ready to be passed to
// importFiles().
QString exported(const test::Sandbox& box, const QString& name, const Preset& preset) {
    return box.write(name, preset.encode());
}

// Both dates are fixed, so a test can tell whether an import kept them. Only the id, the name and
// the format vary between calls.
Preset audio(const QString& id, const QString& name, AudioFormat format = AudioFormat::aac) {
    AudioOptions o;
    o.format = format;
    return Preset(id, name, std::nullopt, o, u"2026-01-01T00:00:00Z"_s, u"2026-01-01T00:00:00Z"_s);
}

}  // namespace

TEST(PresetLibrary, LooksUpBuiltInsFirstByIdThenByName) {
    test::Sandbox box;
    const PresetStore store{box.path(u"presets.json"_s)};
    // A user preset that shares a built-in's id, one named like a built-in, one whose name is an id.
    ASSERT_TRUE(store.save({audio(u"gif"_s, u"Mon GIF"_s), audio(u"u1"_s, u"gif animé"_s),
                            audio(u"u2"_s, u"web-jpeg"_s), audio(u"u3"_s, u"Réglage Été"_s)}));
    // The store has to be filled before this line, since the library is expected to hold the four
    // presets without any further call.
    const PresetLibrary library(store);
    ASSERT_EQ(library.userPresets().size(), 4u);
    // Nine built-ins plus the four presets saved above. The user's "gif" is listed although a
    // built-in has the same id: sharing an id hides nothing from the list.
    ASSERT_EQ(library.all().size(), 13u);
    EXPECT_EQ(library.all()[0].id, u"web-webp"_s);
    EXPECT_EQ(library.all()[9].id, u"gif"_s);  // the user's, after the nine built-ins

    // Each row gives the key searched for, then the id and the name of the preset expected. The
    // name is needed because two presets answer to the id "gif": "mon gif" must give the user's
    // one, and the id alone would not show it.
    const struct {
        QString key;
        QString id;
        QString name;
    } cases[] = {
        {u"gif"_s, u"gif"_s, u"GIF animé"_s},       // the built-in wins
        {u"GIF ANIMÉ"_s, u"gif"_s, u"GIF animé"_s},  // name without regard to case, first match
        {u"web-jpeg"_s, u"web-jpeg"_s, u"Web (JPEG 1920)"_s},  // an id beats a name
        {u"u1"_s, u"u1"_s, u"gif animé"_s},
        {u"réglage été"_s, u"u3"_s, u"Réglage Été"_s},
        {u"mon gif"_s, u"gif"_s, u"Mon GIF"_s},
    };
    for (const auto& c : cases) {
        const auto found = library.find(c.key);
        // Stops here when nothing is found, since the next lines dereference the result.
        ASSERT_TRUE(found) << c.key.toStdString();
        EXPECT_EQ(found->id, c.id) << c.key.toStdString();
        EXPECT_EQ(found->name, c.name) << c.key.toStdString();
    }
    EXPECT_EQ(library.find(u"absent"_s), std::nullopt);
    // An empty key finds nothing.
    EXPECT_EQ(library.find(QString()), std::nullopt);
    EXPECT_EQ(library.byID(u"GIF"_s), std::nullopt);  // ids are exact
    // With two presets under the id "gif", a lookup by id gives the built-in, as find() does.
    EXPECT_EQ(library.byID(u"gif"_s)->name, u"GIF animé"_s);
}

TEST(PresetLibrary, ImportGivesTakenIdsAFreshOne) {
    test::Sandbox box;
    PresetLibrary library(PresetStore{box.path(u"support/presets.json"_s)});
    const QString mine = exported(box, u"mine.veypreset"_s, audio(u"same"_s, u"Mien"_s));
    const QString web = exported(box, u"web.veypreset"_s, Preset::builtIn()[0]);

    // The same file is passed twice on purpose. The first copy keeps "same", the second finds it
    // taken by the first, and the third file carries a built-in's id, which counts as taken even
    // though the user's list does not contain it.
    const PresetLibrary::ImportReport report = library.importFiles({mine, mine, web});
    EXPECT_TRUE(report.refusals.isEmpty());
    EXPECT_TRUE(report.saved);
    ASSERT_EQ(library.userPresets().size(), 3u);
    const auto& list = library.userPresets();
    EXPECT_EQ(list[0].id, u"same"_s);
    EXPECT_TRUE(kLowerUUID.match(list[1].id).hasMatch()) << list[1].id.toStdString();  // taken in this import
    EXPECT_EQ(list[1].name, u"Mien"_s);
    EXPECT_EQ(list[1].createdAt, u"2026-01-01T00:00:00Z"_s);  // only the id changes
    EXPECT_TRUE(kLowerUUID.match(list[2].id).hasMatch());
    EXPECT_EQ(list[2].name, u"Web (WebP 1920)"_s);
    EXPECT_EQ(list[2].options, Preset::builtIn()[0].options);
    // The library started empty, so what was added is the whole list, in the order of the files
    // and with the replaced ids.
    EXPECT_EQ(report.added, list);
    EXPECT_EQ(library.message(), std::nullopt);

    // An empty id cannot name anything: it is replaced too.
    library.importFiles({exported(box, u"empty.veypreset"_s, audio(QString(), u"Sans id"_s))});
    EXPECT_TRUE(kLowerUUID.match(library.userPresets().back().id).hasMatch());
    // Takes the extra preset out again, so that the store is back to the three presets that the
    // comparison with list expects.
    library.remove(library.userPresets().back().id);

    // Written once, and read back as it is in memory.
    EXPECT_EQ(PresetStore{box.path(u"support/presets.json"_s)}.load().presets, list);
    // Taken among what was already stored too.
    PresetLibrary again(PresetStore{box.path(u"support/presets.json"_s)});
    // This library starts from the file and already holds "same" before its first import, so the
    // clash is with a stored preset and not with one from the same call.
    again.importFiles({mine});
    EXPECT_NE(again.userPresets().back().id, u"same"_s);
}

TEST(PresetLibrary, ImportRefusalsAndTheirMessages) {
    test::Sandbox box;
    const QString good = exported(box, u"bon.veypreset"_s, audio(u"g"_s, u"Bon"_s));
    // The version number is enough to refuse this file: it has none of the other fields, yet the
    // message is about a newer version and not about an unreadable preset.
    const QString newer = box.write(u"récent.veypreset"_s, R"({"version": 2})");
    // Well-formed JSON whose type is unknown, which gets a message of its own, unlike the broken
    // JSON below.
    const QString other = box.write(u"autre.veypreset"_s, R"({"id": "x", "name": "x", "options": {"type": "pdf"}})");
    const QString junk = box.write(u"junk.json"_s, "{ pas du json");

    PresetLibrary library(PresetStore{box.path(u"presets.json"_s)});
    // The refused file stands between two good ones: a refusal does not stop the import, so both
    // neighbours are added.
    auto report = library.importFiles({good, newer, exported(box, u"trois.veypreset"_s, audio(u"t"_s, u"Trois"_s))});
    EXPECT_EQ(library.userPresets().size(), 2u);
    EXPECT_EQ(report.refusals, QStringList{u"« récent.veypreset » ne s’ouvre pas : il vient d’une version plus "
                                           u"récente de Plumo : mets Plumo à jour."_s});
    EXPECT_EQ(library.message(), report.refusals.last());

    // One good file and three bad ones. The good file was imported before and is added again,
    // which takes the list from 2 to 3. The refusals come in the order of the files, and a missing
    // file reads like an unreadable one.
    report = library.importFiles({good, other, junk, box.path(u"absent.veypreset"_s)});
    EXPECT_EQ(library.userPresets().size(), 3u);
    EXPECT_EQ(report.refusals,
              (QStringList{u"« autre.veypreset » ne s’ouvre pas : ce type de préréglage n’est pas connu de Plumo."_s,
                           u"« junk.json » n’est pas un préréglage lisible."_s,
                           u"« absent.veypreset » n’est pas un préréglage lisible."_s}));
    EXPECT_EQ(library.message(), u"« absent.veypreset » n’est pas un préréglage lisible."_s);  // the last one

    // Every file refused: nothing added, the store written again with the same content.
    const QByteArray before = StoreFile::read(box.path(u"presets.json"_s), 1 << 20).bytes;
    report = library.importFiles({junk, newer});
    EXPECT_TRUE(report.added.empty());
    EXPECT_TRUE(report.saved);
    EXPECT_EQ(library.userPresets().size(), 3u);
    // Comparing bytes shows that encoding the same list twice gives the same text, on top of the
    // count of presets staying at 3.
    EXPECT_EQ(StoreFile::read(box.path(u"presets.json"_s), 1 << 20).bytes, before);

    // Unless asked not to: then refusals alone write nothing, not even a first store.
    PresetLibrary fresh(PresetStore{box.path(u"other/presets.json"_s)});
    // Saved is true although nothing was written: it is false when a write fails, not when none
    // was needed.
    EXPECT_TRUE(fresh.importFiles({junk}, false).saved);
    EXPECT_FALSE(QFile::exists(box.path(u"other/presets.json"_s)));
    // With the default argument the store is written even when every file is refused, so an empty
    // list creates the file and its folder.
    fresh.importFiles({junk});
    EXPECT_TRUE(QFile::exists(box.path(u"other/presets.json"_s)));
}

TEST(PresetLibrary, AnUnreadableStoreIsNeitherShownNorLost) {
    test::Sandbox box;
    // Valid JSON with an entry from a newer version, so the file as a whole does not load.
    const QString file = box.write(u"presets.json"_s, R"([{"version": 9}])");
    PresetLibrary library(PresetStore{file});
    EXPECT_TRUE(library.userPresets().empty());
    EXPECT_TRUE(library.storeWasUnreadable());
    // Loading an unreadable store is told by storeWasUnreadable() alone; no message is set for it.
    EXPECT_EQ(library.message(), std::nullopt);
    // The first change is what writes the store. The unreadable file is moved aside at that
    // moment, and the flag drops because the file on disk now loads.
    library.add(u"Nouveau"_s, AudioOptions(), QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(library.storeWasUnreadable());
    const QStringList aside = QDir(box.path(QString())).entryList({u"presets.json.illisible-*"_s});
    ASSERT_EQ(aside.size(), 1);
    // The old content must survive byte for byte under its new name, since it may still be
    // readable elsewhere.
    EXPECT_EQ(StoreFile::read(box.path(aside[0]), 100).bytes, R"([{"version": 9}])");
    EXPECT_EQ(PresetStore{file}.load().presets.size(), 1u);
}

TEST(PresetLibrary, AddAndRemoveWriteTheStore) {
    test::Sandbox box;
    const PresetStore store{box.path(u"presets.json"_s)};
    PresetLibrary library(store);
    // A whole number of seconds, as the stored date has no smaller part: 06:00:01 becomes
    // "2026-12-31T06:00:01Z".
    const QDateTime now(QDate(2026, 12, 31), QTime(6, 0, 1), QTimeZone::utc());
    const Preset a = library.add(u"A"_s, VideoOptions(), now);
    const Preset b = library.add(u"B"_s, AudioOptions(), now);
    EXPECT_TRUE(kLowerUUID.match(a.id).hasMatch());
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.createdAt, u"2026-12-31T06:00:01Z"_s);
    // The library is not asked to save: each add has already written the file, which store reads
    // afresh here.
    EXPECT_EQ(store.load().presets, (std::vector<Preset>{a, b}));
    library.remove(a.id);
    library.remove(u"web-webp"_s);  // built-ins are not the library's to remove
    EXPECT_EQ(store.load().presets, std::vector<Preset>{b});
    // Nine built-ins and B. Asking to remove "web-webp" took nothing out of the list.
    EXPECT_EQ(library.all().size(), 10u);
}

TEST(PresetLibrary, ExportsAnyPresetAndSaysWhenItCannot) {
    test::Sandbox box;
    PresetLibrary library(PresetStore{box.path(u"presets.json"_s)});
    const QString file = box.path(u"GIF animé.veypreset"_s);
    EXPECT_TRUE(library.exportPreset(Preset::builtIn()[6], file));
    // Reading the file back gives an equal preset, id included. A fresh id is given by the
    // library's import, not by Preset::importFile().
    EXPECT_EQ(Preset::importFile(file).preset, Preset::builtIn()[6]);
    EXPECT_EQ(library.message(), std::nullopt);
    QString error;
    // The folder "absent" does not exist and exporting does not create it, unlike saving the
    // store, which makes its own folder.
    EXPECT_FALSE(library.exportPreset(Preset::builtIn()[6], box.path(u"absent/x.veypreset"_s), &error));
    EXPECT_EQ(library.message(), u"Le préréglage n’a pas pu être enregistré."_s);
    // The message is a general sentence for the user, while the error text gives the caller
    // something about the cause.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(box.path(u"presets.json"_s)));  // exporting is not a change of the list
}

TEST(PresetLibrary, AFailedWriteKeepsTheListAndSaysSo) {
    test::Sandbox box;
    const QString locked = test::makeReadOnlyFolder(box, u"locked"_s);
    // The test depends on a write being refused, so it is skipped where no such folder can be
    // made.
    if (locked.isEmpty()) GTEST_SKIP() << "no way to make a read-only folder here";
    PresetLibrary library(PresetStore{locked + u"/presets.json"_s});
    library.add(u"A"_s, AudioOptions(), QDateTime::currentDateTimeUtc());
    // The preset stays in memory although it could not be written, so the user can go on working
    // with it. The list and the file differ from here on.
    EXPECT_EQ(library.userPresets().size(), 1u);
    EXPECT_EQ(library.message(), u"Les préréglages n’ont pas pu être enregistrés."_s);
    const auto report = library.importFiles({exported(box, u"x.veypreset"_s, audio(u"x"_s, u"X"_s))});
    // An import reports the failed write in its report too, and still keeps the preset it read:
    // the list goes from 1 to 2.
    EXPECT_FALSE(report.saved);
    EXPECT_FALSE(report.saveError.isEmpty());
    EXPECT_EQ(library.userPresets().size(), 2u);
}

TEST(PresetLibrary, ApplyingAPreset) {
    // Empty paths stand for a machine with neither tool. The paths in both are only looked at as
    // settings: the checks concern the options and the message, not a conversion.
    const Tools::Paths none;
    const Tools::Paths both{u"/usr/bin/cwebp"_s, u"/usr/bin/ffmpeg"_s};
    // Each of the three kinds has a value set here, so the checks below can compare the kinds a
    // preset must leave alone with what they were before.
    ConversionSettings start;
    start.video.format = VideoFormat::mov;
    start.audio.bitrate = 96;
    start.image.outputFormat = OutputFormat::png;

    // Looks a built-in up by its id, so the test does not depend on their order. An unknown id
    // throws, which makes the test fail instead of going on with a wrong preset.
    const auto byId = [](const QString& id) {
        for (const Preset& p : Preset::builtIn()) {
            if (p.id == id) return p;
        }
        throw std::runtime_error("no such built-in");
    };

    // WebP without cwebp: JPEG with the rest of the preset, and the message.
    auto applied = PresetLibrary::apply(byId(u"web-webp"_s), start, none);
    EXPECT_EQ(applied.kind, MediaKind::image);
    EXPECT_EQ(applied.settings.image.outputFormat, OutputFormat::jpeg);
    EXPECT_EQ(applied.settings.image.quality, 80);
    EXPECT_EQ(applied.settings.image.resize, ResizeOptions(ResizeMode::fit, 1920, 1920));
    EXPECT_EQ(applied.settings.video, start.video);  // the other kinds stay
    EXPECT_EQ(applied.settings.audio, start.audio);
    EXPECT_EQ(applied.message, u"« Web (WebP 1920) » sort en WebP : en JPEG pour l’instant. "_s + Tools::noWebP());
    applied = PresetLibrary::apply(byId(u"web-webp"_s), start, both);
    // With cwebp there is no fallback: the image options are exactly those of the preset, WebP
    // included.
    EXPECT_EQ(applied.settings.image, *byId(u"web-webp"_s).image());
    EXPECT_EQ(applied.message, std::nullopt);

    // A video preset switches the kind and only replaces the video options.
    applied = PresetLibrary::apply(byId(u"video-light"_s), start, none);
    EXPECT_EQ(applied.kind, MediaKind::video);
    EXPECT_EQ(applied.settings.video, byId(u"video-light"_s).options.get<VideoOptions>());
    EXPECT_EQ(applied.settings.image, start.image);
    EXPECT_EQ(applied.message, std::nullopt);

    // AAC needs nothing; MP3, WebM or AV1 need ffmpeg: warned, applied unchanged.
    EXPECT_EQ(PresetLibrary::apply(byId(u"audio-aac"_s), start, none).message, std::nullopt);
    const Preset mp3 = audio(u"m"_s, u"Podcast"_s, AudioFormat::mp3);
    applied = PresetLibrary::apply(mp3, start, none);
    // A missing ffmpeg only adds a warning and the format stays MP3, whereas a missing cwebp
    // changes the format to JPEG.
    EXPECT_EQ(applied.settings.audio.format, AudioFormat::mp3);
    EXPECT_EQ(applied.message, u"« Podcast » : "_s + Tools::noFFmpeg());
    EXPECT_EQ(PresetLibrary::apply(mp3, start, both).message, std::nullopt);
    // The container is MP4, which by itself calls for no warning; the AV1 codec is what brings
    // ffmpeg in.
    const Preset av1(u"v"_s, u"AV1"_s, VideoOptions(VideoFormat::mp4, VideoCodec::av1, VideoQuality::high),
                     QDateTime::currentDateTimeUtc());
    EXPECT_EQ(PresetLibrary::apply(av1, start, none).message, u"« AV1 » : "_s + Tools::noFFmpeg());
    // AV1 is not offered in MOV: H.264 is what would be used, so nothing is missing.
    const Preset movAV1(u"w"_s, u"MOV"_s, VideoOptions(VideoFormat::mov, VideoCodec::av1, VideoQuality::high),
                        QDateTime::currentDateTimeUtc());
    EXPECT_EQ(PresetLibrary::apply(movAV1, start, none).message, std::nullopt);

    // The WebP check looks at the image settings whatever the preset's kind.
    ConversionSettings webp;
    // WebP comes from the settings in use before, not from the preset, which is an audio one.
    webp.image.outputFormat = OutputFormat::webp;
    applied = PresetLibrary::apply(byId(u"audio-flac"_s), webp, none);
    EXPECT_EQ(applied.settings.image.outputFormat, OutputFormat::jpeg);
    // The sentence names the preset being applied, even though the WebP format was not its own.
    EXPECT_TRUE(applied.message->startsWith(u"« Son sans perte (FLAC) » sort en WebP"_s));
}
