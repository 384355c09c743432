/*
 * Checks that the settings panel and the model stay in step in both directions. Clicks and picks
 * on the panel's controls must change the model at once, and changes made on the model must show
 * in the panel without rebuilding it. Each test makes its own ModelBox first and a panel on its
 * model second, so the model outlives the panel and no state passes between tests. Folder choices
 * are answered from a queue in the box instead of a real dialog.
 */
#include "AudioSettings.h"
#include "ImageSettings.h"
#include "MissingTool.h"
#include "PopupPicker.h"
#include "SegmentedPicker.h"
#include "SettingsPanel.h"
#include "VideoSettings.h"

#include "support/WidgetTesting.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

// Picks a preset by its visible name, as a user would: the index is set, then `activated` is
// emitted by hand. A failed assertion returns from this helper only, so the calling test goes on
// with the preset unapplied.
void choosePreset(SettingsPanel& panel, const QString& name) {
    const int index = panel.presetPicker()->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    panel.presetPicker()->setCurrentIndex(index);
    Q_EMIT panel.presetPicker()->activated(index);
}

}  // namespace

TEST(SettingsPanel, ThePresetPickerListsNoneThenEveryPreset) {
    test::ModelBox m;
    SettingsPanel panel(*m.model);
    EXPECT_EQ(panel.title(), QStringLiteral("Réglages de conversion"));
    // "Aucun" holds the first place, so the presets start at index 1 in the picker.
    QStringList expected{QStringLiteral("Aucun")};
    for (const Preset& p : Preset::builtIn()) expected << p.name;
    EXPECT_EQ(panel.presetPicker()->labels(), expected);
    EXPECT_EQ(panel.presetPicker()->currentText(), QStringLiteral("Aucun"));
    // Saving both adds the preset at the end and makes it the current one, and the panel that is
    // already open has to show both.
    m.model->saveCurrent(QStringLiteral("Mes écrans"));
    expected << QStringLiteral("Mes écrans");
    EXPECT_EQ(panel.presetPicker()->labels(), expected);
    EXPECT_EQ(panel.presetPicker()->currentText(), QStringLiteral("Mes écrans"));
}

TEST(SettingsPanel, APresetAppliedThenEditedFallsBackToNone) {
    test::ModelBox m;
    SettingsPanel panel(*m.model);
    panel.show();
    choosePreset(panel, QStringLiteral("Vidéo web (MP4 1080p)"));
    EXPECT_EQ(m.model->presetID(), QStringLiteral("video-web"));
    EXPECT_EQ(m.model->kind(), MediaKind::video);
    EXPECT_EQ(panel.kindPicker()->current(), static_cast<int>(MediaKind::video));
    EXPECT_EQ(panel.videoSettings()->sizePicker()->currentText(), QStringLiteral("1080p"));
    // Changing the kind alone keeps the preset: the settings are the same.
    QTest::mouseClick(panel.kindPicker()->button(static_cast<int>(MediaKind::audio)),
                      Qt::LeftButton);
    EXPECT_EQ(m.model->kind(), MediaKind::audio);
    EXPECT_EQ(panel.presetPicker()->currentText(), QStringLiteral("Vidéo web (MP4 1080p)"));
    QTest::mouseClick(panel.kindPicker()->button(static_cast<int>(MediaKind::video)),
                      Qt::LeftButton);
    // The video kind was chosen again just above because the quality picker belongs to the video
    // settings. One changed value is enough to drop the preset's id, while the edited settings
    // stay.
    QTest::mouseClick(
        panel.videoSettings()->qualityPicker()->button(static_cast<int>(VideoQuality::high)),
        Qt::LeftButton);
    EXPECT_EQ(m.model->settings().video.quality, VideoQuality::high);
    EXPECT_EQ(m.model->presetID(), std::nullopt);
    EXPECT_EQ(panel.presetPicker()->currentText(), QStringLiteral("Aucun"));
}

TEST(SettingsPanel, NoneForgetsThePresetAndKeepsTheSettings) {
    test::ModelBox m;
    SettingsPanel panel(*m.model);
    choosePreset(panel, QStringLiteral("AVIF léger"));
    // A copy taken before "Aucun" is chosen, so that the last comparison covers all the settings,
    // not just the image format.
    const ConversionSettings applied = m.model->settings();
    EXPECT_EQ(applied.image.outputFormat, OutputFormat::avif);
    choosePreset(panel, QStringLiteral("Aucun"));
    EXPECT_EQ(m.model->presetID(), std::nullopt);
    EXPECT_EQ(m.model->settings(), applied);
}

TEST(SettingsPanel, EditsReachTheModelAtOnce) {
    test::ModelBox m;
    SettingsPanel panel(*m.model);
    panel.show();
    panel.imageSettings()->qualitySlider()->setValue(55);
    EXPECT_EQ(m.model->settings().image.quality, 55);
    m.model->setKind(MediaKind::audio);
    EXPECT_TRUE(panel.audioSettings()->isVisible());
    EXPECT_FALSE(panel.imageSettings()->isVisible());
    QTest::mouseClick(
        panel.audioSettings()->formatPicker()->button(static_cast<int>(AudioFormat::mp3)),
        Qt::LeftButton);
    EXPECT_EQ(m.model->settings().audio.format, AudioFormat::mp3);
    // The model's changes show in the panel.
    ConversionSettings s = m.model->settings();
    // The other direction: the format goes from the clicked mp3 to wav through the model, and the
    // picker must follow without a click.
    s.audio.format = AudioFormat::wav;
    m.model->setSettings(s);
    EXPECT_EQ(panel.audioSettings()->formatPicker()->current(), static_cast<int>(AudioFormat::wav));
}

TEST(SettingsPanel, TheFFmpegNoteShowsForVideosAndSoundsOnly) {
    // With the second flag false the model starts without ffmpeg; setFfmpeg supplies it later in
    // the test.
    test::ModelBox m(true, false);
    SettingsPanel panel(*m.model);
    // isVisible is false for any child of a window not yet shown, so without this the checks for a
    // visible note would fail and those for a hidden one would prove nothing.
    panel.show();
    EXPECT_FALSE(panel.ffmpegNote()->isVisible());
    m.model->setKind(MediaKind::video);
    EXPECT_TRUE(panel.ffmpegNote()->isVisible());
    EXPECT_EQ(panel.ffmpegNote()->message(), Tools::noFFmpeg());
    // Four video formats without the tool, and five once it is found, at the end of the test.
    EXPECT_EQ(panel.videoSettings()->formatPicker()->count(), 4);
    m.model->setKind(MediaKind::audio);
    EXPECT_TRUE(panel.ffmpegNote()->isVisible());
    // The tool found on activation: the note goes and WebM comes, without reopening anything.
    m.model->setFfmpeg(QStringLiteral("/usr/bin/ffmpeg"));
    EXPECT_FALSE(panel.ffmpegNote()->isVisible());
    EXPECT_EQ(panel.audioSettings()->formatPicker()->count(), 7);
    m.model->setKind(MediaKind::video);
    EXPECT_EQ(panel.videoSettings()->formatPicker()->count(), 5);
}

TEST(SettingsPanel, TheDestinationRowFollowsTheOutputFolder) {
    test::ModelBox m;
    SettingsPanel panel(*m.model);
    panel.show();
    EXPECT_EQ(panel.destination()->text(), QStringLiteral("à côté de l’original"));
    EXPECT_FALSE(panel.besideOriginalButton()->isVisible());
    const QString exports = m.box.path(QStringLiteral("Exports"));
    QDir().mkpath(exports);
    // The answer must be queued before the click, because the click opens the panel and takes it.
    m.panels.openAnswers.push_back(QStringList{exports});
    panel.chooseFolderButton()->click();
    // Stops the test if no panel was opened, since front() on an empty list is undefined.
    ASSERT_EQ(m.panels.opened.size(), 1u);
    EXPECT_EQ(m.panels.opened.front().prompt, QStringLiteral("Choisir"));
    // Only the folder's own name is shown, not its path in the sandbox.
    EXPECT_EQ(panel.destination()->text(), QStringLiteral("dans « Exports »"));
    EXPECT_TRUE(panel.besideOriginalButton()->isVisible());
    EXPECT_EQ(panel.besideOriginalButton()->text(), QStringLiteral("À côté de l’original"));
    panel.besideOriginalButton()->click();
    // No folder and "beside the original" are the same state, which is why the button that
    // restores it hides again.
    EXPECT_EQ(m.model->outputFolder(), std::nullopt);
    EXPECT_EQ(panel.destination()->text(), QStringLiteral("à côté de l’original"));
    EXPECT_FALSE(panel.besideOriginalButton()->isVisible());
    // Cancelling the panel keeps the folder as it was.
    panel.chooseFolderButton()->click();
    EXPECT_EQ(m.model->outputFolder(), std::nullopt);
}
