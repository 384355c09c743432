/*
 * Applies, saves, deletes, imports and exports presets through a Model made by the fixture's
 * make(). Expected results are read from the model, from its message and from presets.json, which
 * a separate PresetStore loads so that memory and disk can be compared. File panels are answered
 * from lists the tests fill beforehand, one answer for each import or export. Tests that need
 * other tools or another support folder set them before make().
 */
#include "Model.h"

#include "base/StoreFile.h"
#include "presets/PresetStore.h"
#include "support/ModelFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// Matches lower-case hex in groups of 8-4-4-4-12 with nothing around it. The anchors matter: the
// form with braces that QUuid::toString() gives by default would fail.
const QRegularExpression kLowerUUID(
    u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s);

// The id is derived from the name and the dates are fixed, so a test can predict the whole preset:
// "MP4" gets the id "v-MP4".
Preset videoPreset(const QString& name, VideoFormat format, VideoCodec codec) {
    return Preset(u"v-"_s + name, name, std::nullopt,
                  VideoOptions(format, codec, VideoQuality::medium), u"2026-01-01T00:00:00Z"_s,
                  u"2026-01-01T00:00:00Z"_s);
}

Preset audioPreset(const QString& name, AudioFormat format) {
    AudioOptions options;
    options.format = format;
    return Preset(u"a-"_s + name, name, std::nullopt, options, u"2026-01-01T00:00:00Z"_s,
                  u"2026-01-01T00:00:00Z"_s);
}

}  // namespace

class ModelPresetsTest : public test::ModelFixture {
protected:
    // Loads the file anew at every call, so a comparison with userPresets() shows what was written
    // and not what the model remembers.
    std::vector<Preset> stored() const {
        return PresetStore{support + u"/presets.json"_s}.load().presets;
    }
};

TEST_F(ModelPresetsTest, ApplyMakesThePresetTheCurrentSettingsAndWarnsOfMissingTools) {
    // Set before make(), so that the model starts with neither tool.
    tools = {std::nullopt, std::nullopt};
    const auto model = make();
    const Preset web = *model->presetByID(u"web-webp"_s);

    // WebP without cwebp: JPEG for now, the rest of the preset as it is.
    model->apply(web);
    EXPECT_EQ(model->presetID(), u"web-webp"_s);
    EXPECT_EQ(model->kind(), MediaKind::image);
    EXPECT_EQ(model->settings().image.outputFormat, OutputFormat::jpeg);
    EXPECT_EQ(model->settings().image.quality, 80);
    EXPECT_EQ(model->settings().image.resize->width, 1920);
    EXPECT_EQ(model->settings().image.resize->height, 1920);
    EXPECT_EQ(
        model->message(),
        u"« "_s + web.name + u" » sort en WebP : en JPEG pour l’instant. "_s + Tools::noWebP());

    // A sound that needs no ffmpeg: no message, the kind follows, the image settings stay.
    model->setMessage(std::nullopt);
    model->apply(*model->presetByID(u"audio-aac"_s));
    EXPECT_EQ(model->kind(), MediaKind::audio);
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_EQ(model->settings().image.resize->width, 1920);

    // The codec counts as well as the container: MP4 with HEVC passes without ffmpeg, MP4 with AV1
    // warns. For sound, FLAC passes and Opus warns.
    const struct {
        Preset preset;
        bool warned;
    } cases[] = {
        {audioPreset(u"Opus"_s, AudioFormat::opus), true},
        {audioPreset(u"FLAC"_s, AudioFormat::flac), false},
        {videoPreset(u"WebM"_s, VideoFormat::webm, VideoCodec::vp9), true},
        {videoPreset(u"AV1"_s, VideoFormat::mp4, VideoCodec::av1), true},
        {videoPreset(u"MP4"_s, VideoFormat::mp4, VideoCodec::hevc), false},
    };
    for (const auto& c : cases) {
        // Without this reset, a case that expects no message would find the warning of the case
        // before it.
        model->setMessage(std::nullopt);
        model->apply(c.preset);
        EXPECT_EQ(model->kind(), c.preset.options.kind());
        // Unlike WebP above, which becomes JPEG, these formats get no substitute: the options stay
        // exactly those of the preset.
        EXPECT_EQ(model->currentOptions(), c.preset.options);  // applied even when warned
        EXPECT_EQ(model->message(),
                  c.warned ? std::optional(u"« "_s + c.preset.name + u" » : "_s + Tools::noFFmpeg())
                           : std::nullopt)
            << c.preset.name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(support + u"/presets.json"_s));  // applying writes nothing
}

TEST_F(ModelPresetsTest, SaveAndDeleteKeepTheStoreAndTheSelection) {
    const auto model = make();
    int announced = 0;
    QObject::connect(model.get(), &Model::userPresetsChanged, model.get(), [&] { ++announced; });
    model->setKind(MediaKind::video);
    ConversionSettings settings = model->settings();
    // A value set by hand, which the saved preset must carry: saveCurrent() stores the options of
    // the current kind, here video.
    settings.video.maxHeight = 720;
    model->setSettings(settings);

    model->saveCurrent(u"Petit film"_s);
    ASSERT_EQ(model->userPresets().size(), 1u);
    // A copy, because the saves and deletions below change the list it comes from, and
    // deletePreset(first) still needs the whole preset.
    const Preset first = model->userPresets()[0];
    EXPECT_TRUE(kLowerUUID.match(first.id).hasMatch()) << first.id.toStdString();
    EXPECT_EQ(first.name, u"Petit film"_s);
    EXPECT_EQ(first.options, PresetOptions(settings.video));
    EXPECT_EQ(first.createdAt, first.updatedAt);
    EXPECT_EQ(model->presetID(), first.id);
    // Equality covers the whole list, so ids, dates and options must survive the trip through
    // JSON.
    EXPECT_EQ(stored(), model->userPresets());

    model->setKind(MediaKind::audio);
    model->saveCurrent(u"Son"_s);
    const Preset second = model->userPresets()[1];
    EXPECT_EQ(model->presetID(), second.id);
    EXPECT_EQ(announced, 2);

    // Deleting another one keeps the selection; deleting the selected one clears it.
    model->deletePreset(first);
    EXPECT_EQ(model->presetID(), second.id);
    model->deletePreset(second);
    EXPECT_EQ(model->presetID(), std::nullopt);
    EXPECT_TRUE(model->userPresets().empty());
    EXPECT_TRUE(stored().empty());
    // Deleting the last preset leaves a file with an empty list; the file itself is not removed.
    EXPECT_TRUE(QFile::exists(support + u"/presets.json"_s));
    // Two saves and two deletions, with one signal for each change.
    EXPECT_EQ(announced, 4);
    EXPECT_EQ(model->message(), std::nullopt);
}

TEST_F(ModelPresetsTest, AStoreThatCannotBeWrittenSaysSoAndKeepsTheList) {
    // Replaces the fixture's folder before make() hands it to the model. An empty answer means
    // that no read-only folder could be made, and the test is skipped.
    support = test::makeReadOnlyFolder(box, u"support"_s);
    if (support.isEmpty()) GTEST_SKIP() << "no way to make a read-only folder here";
    const auto model = make();
    model->saveCurrent(u"Mien"_s);
    // The failed write does not undo the save: the preset stays in memory and selected, and the
    // message alone tells the user.
    EXPECT_EQ(model->userPresets().size(), 1u);
    EXPECT_EQ(model->presetID(), model->userPresets()[0].id);
    EXPECT_EQ(model->message(), u"Les préréglages n’ont pas pu être enregistrés."_s);
    model->setMessage(std::nullopt);
    // The message was cleared first, so finding it again shows that persistPresets() reports its
    // own failure as well as returning false.
    EXPECT_FALSE(model->persistPresets());
    EXPECT_EQ(model->message(), u"Les préréglages n’ont pas pu être enregistrés."_s);
    EXPECT_EQ(model->userPresets().size(), 1u);
}

TEST_F(ModelPresetsTest, ImportAddsWhatEachFileHoldsWithOneWrite) {
    const auto model = make();
    // Encoded with the id "a-Mien", which the import below keeps once and then has to replace.
    const QString mine =
        box.write(u"mien.veypreset"_s, audioPreset(u"Mien"_s, AudioFormat::flac).encode());
    const QString web = box.write(u"web.json"_s, model->presetByID(u"web-webp"_s)->encode());
    const QString newer = box.write(u"récent.veypreset"_s, R"({"version": 2})");
    const QString junk = box.write(u"bruit.veypreset"_s, "pas du JSON");

    // Cancelled: nothing is read or written.
    panels.openAnswers = {std::nullopt};
    model->importPreset();
    EXPECT_FALSE(QFile::exists(support + u"/presets.json"_s));
    ASSERT_EQ(panels.opened.size(), 1u);
    EXPECT_TRUE(panels.opened[0].multiple);
    EXPECT_EQ(panels.opened[0].types, (std::vector{PanelType::veypreset, PanelType::json}));

    // The same file twice, then a built-in's export; a version 2 file between two good ones.
    panels.openAnswers = {QStringList{mine, mine, web}, QStringList{mine, newer, web}};
    model->importPreset();
    // The answer {mine, mine, web} gives three presets. The first keeps the id "a-Mien"; the
    // second finds it taken and gets a new UUID; the third cannot keep "web-webp", which belongs
    // to a built-in.
    ASSERT_EQ(model->userPresets().size(), 3u);
    EXPECT_EQ(model->userPresets()[0].id, u"a-Mien"_s);
    EXPECT_EQ(model->userPresets()[1].name, u"Mien"_s);
    EXPECT_TRUE(kLowerUUID.match(model->userPresets()[1].id).hasMatch());
    EXPECT_EQ(model->userPresets()[2].name, model->presetByID(u"web-webp"_s)->name);
    EXPECT_NE(model->userPresets()[2].id, u"web-webp"_s);
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_EQ(model->presetID(), std::nullopt);  // an import selects nothing

    model->importPreset();
    // Three presets before, plus mine and web. The version 2 file between them adds nothing but
    // does not stop the files after it, and its message outlasts their success.
    ASSERT_EQ(model->userPresets().size(), 5u);
    EXPECT_EQ(model->message(), u"« récent.veypreset » ne s’ouvre pas : "_s +
                                    Preset::Failure::newerVersion(2).message() + u"."_s);
    EXPECT_EQ(stored(), model->userPresets());

    // Only failures: the last one is named, and the store is written again, unchanged.
    QFile::remove(support + u"/presets.json"_s);
    // The store file has just been removed, so stored() can match the model again only if this
    // import writes it, although it adds no preset.
    panels.openAnswers = {QStringList{newer, junk}};
    model->importPreset();
    EXPECT_EQ(model->message(), u"« bruit.veypreset » n’est pas un préréglage lisible."_s);
    EXPECT_EQ(stored(), model->userPresets());
}

TEST_F(ModelPresetsTest, ExportWritesThePresetWhereTheUserSays) {
    const auto model = make();
    const Preset web = *model->presetByID(u"web-webp"_s);
    const QString target = box.path(u"export/web.veypreset"_s);
    QDir().mkpath(box.path(u"export"_s));
    // Taken in order by the three exports below: a cancelled panel, a writable place, and a place
    // that cannot exist.
    panels.saveAnswers = {std::nullopt, target, box.path(u"absent/dossier/x.veypreset"_s)};

    model->exportPreset(web);  // cancelled
    EXPECT_FALSE(QFile::exists(target));
    model->exportPreset(web);
    ASSERT_EQ(panels.saved.size(), 2u);
    EXPECT_EQ(panels.saved[0].proposedName, web.name + u".veypreset"_s);
    const PresetRead read = Preset::importFile(target);
    ASSERT_TRUE(read.ok());
    // The file keeps the original id: Preset::importFile() returns what was written, and it is the
    // model's importPreset() that gives a new id when one is taken.
    EXPECT_EQ(*read.preset, web);
    EXPECT_EQ(model->message(), std::nullopt);

    // A place that cannot be written.
    box.write(u"absent"_s, "un fichier, pas un dossier");
    // "absent" is now a plain file, so the path below it cannot be created even by code that makes
    // missing folders.
    model->exportPreset(web);
    EXPECT_EQ(model->message(), u"Le préréglage n’a pas pu être enregistré."_s);
}
