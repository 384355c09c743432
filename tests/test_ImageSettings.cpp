/*
 * Drives the ImageSettings widget as a user would and checks what it shows and what it emits.
 * Options go in through setOptions, together with the path of cwebp or nothing; clicks and slider
 * moves come back as edited signals, each carrying a whole ImageOptions. The tests record those
 * signals with a QSignalSpy and compare the last one with the state of the controls.
 */
#include "ImageSettings.h"
#include "MissingTool.h"
#include "PopupPicker.h"
#include "ResizeFields.h"
#include "SegmentedPicker.h"

#include "base/Tools.h"
#include "support/WidgetTesting.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

// Passed to setOptions to say that cwebp was found; std::nullopt says that it was not.
const std::optional<QString> cwebp = QStringLiteral("/usr/bin/cwebp");

// Takes the first argument of the latest signal. At least one must have been recorded, as last()
// needs a list that is not empty.
ImageOptions lastEdit(const QSignalSpy& spy) { return spy.last().first().value<ImageOptions>(); }

}  // namespace

TEST(ImageSettings, WithoutCwebpThereIsNoWebPAndANote) {
    ImageSettings view;
    // A child widget counts as visible only once its window is shown, so the isVisible() checks
    // need this.
    view.show();
    view.setOptions(ImageOptions(), std::nullopt);
    EXPECT_EQ(view.formatPicker()->labels(),
              (QStringList{QStringLiteral("AVIF"), QStringLiteral("PNG"), QStringLiteral("JPEG"),
                           QStringLiteral("HEIC"), QStringLiteral("TIFF")}));
    EXPECT_TRUE(view.webpNote()->isVisible());
    EXPECT_EQ(view.webpNote()->message(), Tools::noWebP());
    EXPECT_EQ(view.webpNote()->helpPage(), Tools::webpHelp());
    // The same view is given cwebp afterwards: WebP has to come back in first place and the note
    // has to go, without a new widget.
    view.setOptions(ImageOptions(), cwebp);
    EXPECT_EQ(view.formatPicker()->count(), 6);
    EXPECT_EQ(view.formatPicker()->labels().first(), QStringLiteral("WebP"));
    EXPECT_FALSE(view.webpNote()->isVisible());
}

TEST(ImageSettings, QualityShowsForTheFormatsThatHaveIt) {
    ImageSettings view;
    view.show();
    QSignalSpy edits(&view, &ImageSettings::edited);
    ImageOptions options;
    options.quality = 63;
    options.outputFormat = OutputFormat::jpeg;
    view.setOptions(options, cwebp);
    struct Case {
        OutputFormat format;
        bool quality;
    };
    // The view starts on JPEG and no format follows itself in this list, so each click is a real
    // change.
    for (const Case c : {Case{OutputFormat::png, false}, Case{OutputFormat::tiff, false},
                         Case{OutputFormat::jpeg, true}, Case{OutputFormat::webp, true},
                         Case{OutputFormat::avif, true}, Case{OutputFormat::heic, true}}) {
        // The button is found by the enum's numeric value, so the picker's numbering has to follow
        // OutputFormat.
        QTest::mouseClick(view.formatPicker()->button(static_cast<int>(c.format)), Qt::LeftButton);
        EXPECT_EQ(view.qualityRow()->isVisible(), c.quality) << label(c.format).toStdString();
        EXPECT_EQ(view.losslessBox()->isVisible(), c.quality);
        // The quality stays at 63 even while PNG or TIFF hides its row, so it is still there for
        // the next format.
        EXPECT_EQ(view.qualitySlider()->value(), 63);
        EXPECT_EQ(view.qualityValue()->text(), QStringLiteral("63"));
    }
    EXPECT_EQ(lastEdit(edits).quality, 63);
}

TEST(ImageSettings, LosslessDisablesTheSliderButKeepsTheQuality) {
    ImageSettings view;
    QSignalSpy edits(&view, &ImageSettings::edited);
    view.setOptions(ImageOptions(), cwebp);
    view.qualitySlider()->setValue(42);
    EXPECT_EQ(lastEdit(edits).quality, 42);
    view.losslessBox()->click();
    EXPECT_TRUE(lastEdit(edits).lossless);
    EXPECT_FALSE(view.qualitySlider()->isEnabled());
    EXPECT_EQ(view.qualitySlider()->value(), 42);
    // The slider starts at 1, although options read from JSON may hold a quality of 0.
    EXPECT_EQ(view.qualitySlider()->minimum(), 1);
    EXPECT_EQ(view.qualitySlider()->maximum(), 100);
}

TEST(ImageSettings, ResizeStartsFromItsDefaultsEachTime) {
    ImageSettings view;
    view.show();
    QSignalSpy edits(&view, &ImageSettings::edited);
    view.setOptions(ImageOptions(), cwebp);
    EXPECT_FALSE(view.resizeFields()->isVisible());
    view.resizeBox()->click();
    // Dereferencing needs a value here: ticking the box must have filled in resize.
    const ResizeOptions first = *lastEdit(edits).resize;
    EXPECT_EQ(first, ResizeOptions(ResizeMode::fit, 1920, 1920));
    EXPECT_TRUE(first.lockAspectRatio);
    EXPECT_EQ(first.filter, QStringLiteral("lanczos3"));
    EXPECT_EQ(first.scalePercent, std::nullopt);
    EXPECT_TRUE(view.resizeFields()->isVisible());
    ImageOptions typed = view.options();
    // Sizes other than the defaults, so that the last check can tell a fresh start from a
    // remembered one: off and on again must give fit at 1920 × 1920, not cover at 640 × 480.
    typed.resize = ResizeOptions(ResizeMode::cover, 640, 480);
    view.setOptions(typed, cwebp);
    view.resizeBox()->click();
    EXPECT_EQ(lastEdit(edits).resize, std::nullopt);
    EXPECT_FALSE(view.resizeFields()->isVisible());
    view.resizeBox()->click();
    EXPECT_EQ(lastEdit(edits).resize, ResizeOptions(ResizeMode::fit, 1920, 1920));
}

TEST(ImageSettings, MetadataKeepsOrErases) {
    ImageSettings view;
    QSignalSpy edits(&view, &ImageSettings::edited);
    ImageOptions options;
    options.metadataHandling = MetadataHandling::selective({QStringLiteral("gps")});
    view.setOptions(options, cwebp);
    EXPECT_EQ(view.metadataPicker()->currentText(), QStringLiteral("Garder"));
    EXPECT_EQ(view.metadataPicker()->accessibleName(),
              QStringLiteral("Infos de la photo (EXIF, IPTC, XMP)"));
    EXPECT_EQ(view.metadataPicker()->toolTip(),
              QStringLiteral("Effacer retire aussi la position GPS. Le profil de couleur reste."));
    // "Garder" over a selective value changes nothing.
    Q_EMIT view.metadataPicker()->activated(0);
    // Emitting an edit here would replace the list of fields with a plain preserve().
    EXPECT_EQ(edits.count(), 0);
    view.metadataPicker()->setCurrentIndex(1);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // sends it by hand after moving the index.
    Q_EMIT view.metadataPicker()->activated(1);
    EXPECT_EQ(lastEdit(edits).metadataHandling, MetadataHandling::strip());
    view.metadataPicker()->setCurrentIndex(0);
    Q_EMIT view.metadataPicker()->activated(0);
    // Once erased, the earlier selective list is gone: "Garder" now means preserve().
    EXPECT_EQ(lastEdit(edits).metadataHandling, MetadataHandling::preserve());
}
