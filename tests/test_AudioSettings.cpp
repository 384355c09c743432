/*
 * Drives the audio settings view as a user would and reads back its pickers, note and edited
 * signal. setOptions loads a state silently, while a click or a pick emits the changed
 * AudioOptions. The tests rely on that difference to tell loading from editing.
 */
#include "AudioSettings.h"
#include "PopupPicker.h"
#include "SegmentedPicker.h"

#include "support/WidgetTesting.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace plumo;

TEST(AudioSettings, FormatsFollowFFmpeg) {
    AudioSettings view;
    view.setOptions(AudioOptions(), false);
    EXPECT_EQ(view.formatPicker()->labels(),
              (QStringList{QStringLiteral("AAC"), QStringLiteral("ALAC"), QStringLiteral("WAV"),
                           QStringLiteral("AIFF"), QStringLiteral("FLAC")}));
    // The second argument widens the choice from five formats to seven.
    view.setOptions(AudioOptions(), true);
    EXPECT_EQ(view.formatPicker()->count(), 7);
    EXPECT_EQ(view.bitratePicker()->labels(),
              (QStringList{QStringLiteral("96 kbit/s"), QStringLiteral("128 kbit/s"),
                           QStringLiteral("192 kbit/s"), QStringLiteral("256 kbit/s"),
                           QStringLiteral("320 kbit/s")}));
    // No bit rate was set here, so this is the default of AudioOptions.
    EXPECT_EQ(view.bitratePicker()->currentText(), QStringLiteral("192 kbit/s"));
}

TEST(AudioSettings, LosslessFormatsShowTheNoteAndTheBitRateComesBack) {
    AudioSettings view;
    // isVisible is true only inside a shown window, so the checks below need this.
    view.show();
    QSignalSpy edits(&view, &AudioSettings::edited);
    AudioOptions options;
    options.bitrate = 256;
    view.setOptions(options, false);
    // The enum value serves as the button number, so the two orders must agree.
    QTest::mouseClick(view.formatPicker()->button(static_cast<int>(AudioFormat::flac)),
                      Qt::LeftButton);
    // Exactly one, from the click: the earlier setOptions emitted nothing.
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.last().first().value<AudioOptions>().format, AudioFormat::flac);
    EXPECT_FALSE(view.bitratePicker()->isVisible());
    EXPECT_TRUE(view.losslessNote()->isVisible());
    EXPECT_EQ(view.losslessNote()->text(), QStringLiteral("Sans perte : le son reste identique."));
    QTest::mouseClick(view.formatPicker()->button(static_cast<int>(AudioFormat::aac)),
                      Qt::LeftButton);
    EXPECT_TRUE(view.bitratePicker()->isVisible());
    EXPECT_FALSE(view.losslessNote()->isVisible());
    // The 256 set at the start outlives the detour through FLAC, which hides the picker.
    EXPECT_EQ(view.bitratePicker()->currentText(), QStringLiteral("256 kbit/s"));
}

TEST(AudioSettings, ABitRateNoChoiceOffersShowsNoneAndStays) {
    AudioSettings view;
    QSignalSpy edits(&view, &AudioSettings::edited);
    AudioOptions odd;
    odd.bitrate = 160;
    view.setOptions(odd, true);
    // 160 is not in the list, so nothing is selected, yet the stored value is kept.
    EXPECT_EQ(view.bitratePicker()->currentIndex(), -1);
    EXPECT_EQ(view.options().bitrate, 160);
    EXPECT_EQ(edits.count(), 0);
    view.bitratePicker()->setCurrentIndex(4);
    // Sent by hand because the index was set from code; index 4 is the last rate, 320.
    Q_EMIT view.bitratePicker()->activated(4);
    EXPECT_EQ(edits.last().first().value<AudioOptions>().bitrate, 320);
}
