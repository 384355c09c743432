/*
 * Drives the VideoSettings widget and checks both directions of its link with VideoOptions:
 * setOptions fills the controls, and what the user does comes out through the edited signal and
 * options(). The second argument of setOptions widens the formats and codecs on offer. Showing
 * options must not count as an edit: a value that no control can display stays in options() until
 * the user picks another.
 */
#include "NumberField.h"
#include "PopupPicker.h"
#include "SegmentedPicker.h"
#include "VideoSettings.h"

#include "support/WidgetTesting.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

// Needs at least one recorded signal, as last() on an empty spy is invalid. Each signal carries
// the full set of options as its first argument.
VideoOptions lastEdit(const QSignalSpy& spy) { return spy.last().first().value<VideoOptions>(); }

// The value is the enum's number, not a position in the row. The ASSERT leaves only this helper,
// so the calling test goes on after a missing button.
void press(SegmentedPicker* picker, int value) {
    QAbstractButton* b = picker->button(value);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

VideoOptions withFormat(VideoFormat f) {
    VideoOptions o;
    o.format = f;
    return o;
}

}  // namespace

TEST(VideoSettings, WhatIsOfferedFollowsFFmpeg) {
    VideoSettings view;
    view.setOptions(VideoOptions(), false);
    EXPECT_EQ(view.formatPicker()->labels(),
              (QStringList{QStringLiteral("MP4"), QStringLiteral("MOV"), QStringLiteral("GIF"),
                           QStringLiteral("Vignette")}));
    EXPECT_EQ(view.codecPicker()->labels(),
              (QStringList{QStringLiteral("H.264"), QStringLiteral("HEVC")}));
    view.setOptions(VideoOptions(), true);
    // The four formats listed above, with WebM added at the end.
    EXPECT_EQ(view.formatPicker()->count(), 5);
    EXPECT_EQ(view.formatPicker()->labels().last(), QStringLiteral("WebM"));
    EXPECT_EQ(
        view.codecPicker()->labels(),
        (QStringList{QStringLiteral("H.264"), QStringLiteral("HEVC"), QStringLiteral("AV1")}));
    EXPECT_EQ(view.qualityPicker()->labels(),
              (QStringList{QStringLiteral("Haute"), QStringLiteral("Moyenne"),
                           QStringLiteral("Légère")}));
    EXPECT_EQ(
        view.sizePicker()->labels(),
        (QStringList{QStringLiteral("D’origine"), QStringLiteral("4K"), QStringLiteral("1080p"),
                     QStringLiteral("720p"), QStringLiteral("480p")}));
    EXPECT_EQ(view.sizePicker()->toolTip(), QStringLiteral("Jamais agrandie."));
    EXPECT_TRUE(
        view.codecPicker()->toolTip().startsWith(QStringLiteral("HEVC : deux fois plus léger")));
    // WebM offers VP9 only; kept without ffmpeg it shows no format and no codec row.
    view.setOptions(withFormat(VideoFormat::webm), true);
    EXPECT_EQ(view.codecPicker()->labels(), QStringList{QStringLiteral("VP9")});
    view.setOptions(withFormat(VideoFormat::webm), false);
    // With no WebM button to select, the picker shows no choice, yet options() below still holds
    // webm: the format is not silently replaced.
    EXPECT_EQ(view.formatPicker()->current(), std::nullopt);
    // The view is never shown in this test, so isVisible() would be false whatever the row's
    // state; isVisibleTo asks whether the row would appear if the view did.
    EXPECT_FALSE(view.codecPicker()->isVisibleTo(&view));
    EXPECT_EQ(view.options().format, VideoFormat::webm);
}

TEST(VideoSettings, GifShowsItsTwoSteppersWithTheirBoundsAndSteps) {
    VideoSettings view;
    // isVisible() is true only when the parents are on screen too, so without this the checks for
    // visible controls would fail.
    view.show();
    QSignalSpy edits(&view, &VideoSettings::edited);
    view.setOptions(VideoOptions(), false);
    press(view.formatPicker(), static_cast<int>(VideoFormat::gif));
    ASSERT_EQ(lastEdit(edits).format, VideoFormat::gif);
    EXPECT_FALSE(view.codecPicker()->isVisible());
    EXPECT_FALSE(view.qualityPicker()->isVisible());
    EXPECT_FALSE(view.sizePicker()->isVisible());
    EXPECT_FALSE(view.keepAudioBox()->isVisible());
    QSpinBox* width = view.gifWidthStepper();
    QSpinBox* fps = view.gifFpsStepper();
    ASSERT_TRUE(width->isVisible());
    EXPECT_EQ(width->text(), QStringLiteral("Largeur 480 px"));
    EXPECT_EQ(fps->text(), QStringLiteral("12 images/s"));
    width->stepUp();
    // One step is 40 px: 480 becomes 520.
    EXPECT_EQ(lastEdit(edits).gifWidth, 520);
    width->setValue(1280);
    // 1280 is the upper bound, so the step changes nothing and the last edit still says 1280; the
    // same goes for 120 at the lower end.
    width->stepUp();
    EXPECT_EQ(lastEdit(edits).gifWidth, 1280);
    width->setValue(120);
    width->stepDown();
    EXPECT_EQ(lastEdit(edits).gifWidth, 120);
    fps->setValue(30);
    fps->stepUp();
    EXPECT_EQ(lastEdit(edits).gifFps, 30);
    fps->setValue(5);
    // Already at the lower bound of 5, this step down does nothing, and the step up then gives 6.
    // Had it reached 4, the result would be 5.
    fps->stepDown();
    fps->stepUp();
    EXPECT_EQ(lastEdit(edits).gifFps, 6);
}

TEST(VideoSettings, ThePosterHasOneFieldAndItsOwnHelp) {
    VideoSettings view;
    view.show();
    view.setOptions(withFormat(VideoFormat::poster), true);
    EXPECT_EQ(view.trimLabel()->text(), QStringLiteral("Image à"));
    EXPECT_TRUE(view.trimStartField()->isVisible());
    EXPECT_FALSE(view.trimEndField()->isVisible());
    EXPECT_EQ(view.trimRow()->toolTip(), QStringLiteral("Vide : une seconde après le début."));
    EXPECT_TRUE(view.sizePicker()->isVisible());
    EXPECT_FALSE(view.keepAudioBox()->isVisible());
    // The same view goes from poster to MOV, so what the poster hid or renamed must come back.
    view.setOptions(withFormat(VideoFormat::mov), true);
    EXPECT_EQ(view.trimLabel()->text(), QStringLiteral("Couper de"));
    EXPECT_TRUE(view.trimEndField()->isVisible());
    EXPECT_EQ(view.trimRow()->toolTip(), QStringLiteral("Vide : toute la vidéo."));
    EXPECT_TRUE(view.keepAudioBox()->isVisible());
}

TEST(VideoSettings, MovWithAv1FromAPresetShowsH264AndWritesWhatIsChosen) {
    VideoSettings view;
    QSignalSpy edits(&view, &VideoSettings::edited);
    // The codec row for MOV has no AV1 to select, so the picker falls back to H.264 for display
    // only. Writing the fallback into the options would alter a preset merely by showing it, hence
    // the checks for no edit and for av1 still in options().
    view.setOptions(VideoOptions(VideoFormat::mov, VideoCodec::av1, VideoQuality::high), true);
    EXPECT_EQ(view.codecPicker()->current(), static_cast<int>(VideoCodec::h264));
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(view.options().codec, VideoCodec::av1);
    press(view.codecPicker(), static_cast<int>(VideoCodec::hevc));
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(lastEdit(edits).codec, VideoCodec::hevc);
}

TEST(VideoSettings, ASizeNoChoiceOffersShowsNoneAndStays) {
    VideoSettings view;
    QSignalSpy edits(&view, &VideoSettings::edited);
    VideoOptions odd;
    // 900 lies between the 1080p and 720p choices and matches neither, so the picker must select
    // nothing rather than round to a neighbour.
    odd.maxHeight = 900;
    view.setOptions(odd, true);
    EXPECT_EQ(view.sizePicker()->currentIndex(), -1);
    EXPECT_EQ(edits.count(), 0);
    view.sizePicker()->setCurrentIndex(3);
    // Setting the index is a change made by code; the signal is emitted by hand to play the user's
    // choice. Counting from 0, entry 3 is 720p.
    Q_EMIT view.sizePicker()->activated(3);
    EXPECT_EQ(lastEdit(edits).maxHeight, 720);
    view.sizePicker()->setCurrentIndex(0);
    Q_EMIT view.sizePicker()->activated(0);
    // The first entry keeps the original size, which is stored as no height limit rather than as a
    // number.
    EXPECT_EQ(lastEdit(edits).maxHeight, std::nullopt);
}

TEST(VideoSettings, TrimFieldsReadTheLocaleAndEmptyMeansNone) {
    VideoSettings view;
    view.show();
    QSignalSpy edits(&view, &VideoSettings::edited);
    view.setOptions(VideoOptions(), true);
    // Relies on a locale with a decimal comma, where "1,5" reads as 1.5.
    test::replaceText(view.trimStartField(), QStringLiteral("1,5"));
    EXPECT_EQ(view.options().trimStart, 1.5);
    test::replaceText(view.trimEndField(), QStringLiteral("12"));
    EXPECT_EQ(view.options().trimEnd, 12.0);
    test::replaceText(view.trimStartField(), QString());
    // An emptied field gives no value, which is not the same as a cut at 0 seconds.
    EXPECT_EQ(view.options().trimStart, std::nullopt);
    EXPECT_EQ(lastEdit(edits).trimStart, std::nullopt);
    // The edit made by clearing the start still carries the end typed before it, so changing one
    // field does not lose the other.
    EXPECT_EQ(lastEdit(edits).trimEnd, 12.0);
    // Shown in the locale's form when given.
    VideoOptions cut;
    cut.trimStart = 2.25;
    view.setOptions(cut, true);
    EXPECT_EQ(view.trimStartField()->text(), QStringLiteral("2,25"));
}

TEST(VideoSettings, KeepTheSoundIsACheckBox) {
    VideoSettings view;
    QSignalSpy edits(&view, &VideoSettings::edited);
    view.setOptions(VideoOptions(), true);
    // Sound is kept by default, so a single click has to turn it off.
    EXPECT_TRUE(view.keepAudioBox()->isChecked());
    view.keepAudioBox()->click();
    EXPECT_FALSE(lastEdit(edits).keepAudio);
}
