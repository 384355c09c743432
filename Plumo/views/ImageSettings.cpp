/*
 * Edits one ImageOptions value through a form. A control's signal goes to change(), which edits a
 * copy, stores it, redraws through display() and emits edited(). Values from outside enter through
 * setOptions(), which redraws without emitting, so an owner can pass back what it has just
 * received without starting a loop. This holds as long as display() sets the controls without
 * their signals reaching change().
 */
#include "ImageSettings.h"

#include "ViewText.h"

#include "MissingTool.h"
#include "PopupPicker.h"
#include "ResizeFields.h"
#include "SegmentedPicker.h"

#include "base/Tools.h"
#include "image/Converter.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace plumo {

namespace {
// Decides whether both the quality row and the lossless box are shown; webp counts whatever
// hasQuality() says of it.
bool showsQuality(OutputFormat f) { return f == OutputFormat::webp || hasQuality(f); }
}  // namespace

// Members are initialised in the order they are declared, so qualityRow_ must stay declared before
// the slider and the label that take it as parent.
ImageSettings::ImageSettings(QWidget* parent)
    : QWidget(parent),
      form_(new QFormLayout(this)),
      format_(new SegmentedPicker(ViewText::tr("Format"), this)),
      webpNote_(new MissingTool(Tools::noWebP(), this)),
      qualityRow_(new QWidget(this)),
      quality_(new QSlider(Qt::Horizontal, qualityRow_)),
      qualityValue_(new QLabel(qualityRow_)),
      lossless_(new QCheckBox(ViewText::tr("Sans perte"), this)),
      resize_(new QCheckBox(ViewText::tr("Redimensionner"), this)),
      resizeFields_(new ResizeFields(this)),
      metadata_(new PopupPicker(ViewText::tr("Infos de la photo (EXIF, IPTC, XMP)"), this)) {
    form_->setContentsMargins(0, 0, 0, 0);
    form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form_->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form_->addRow(ViewText::tr("Format"), format_);
    form_->addRow(QString(), webpNote_);

    auto* q = new QHBoxLayout(qualityRow_);
    q->setContentsMargins(0, 0, 0, 0);
    quality_->setRange(1, 100);
    quality_->setSingleStep(1);
    quality_->setPageStep(10);
    quality_->setAccessibleName(ViewText::tr("Qualité"));
    quality_->setMinimumWidth(200);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(font().pointSizeF());
    qualityValue_->setFont(digits);
    // A fixed width with fixed-pitch digits keeps the slider from changing length as the number
    // goes from 9 to 100.
    qualityValue_->setFixedWidth(32);
    qualityValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    qualityRow_->setMaximumWidth(380);
    q->addWidget(quality_, 1);
    q->addWidget(qualityValue_);
    form_->addRow(ViewText::tr("Qualité"), qualityRow_);
    form_->addRow(QString(), lossless_);
    form_->addRow(QString(), resize_);
    form_->addRow(QString(), resizeFields_);
    metadata_->setChoices({{ViewText::tr("Garder"), true}, {ViewText::tr("Effacer"), false}});
    metadata_->setToolTip(
        ViewText::tr("Effacer retire aussi la position GPS. Le profil de couleur reste."));
    form_->addRow(ViewText::tr("Infos de la photo (EXIF, IPTC, XMP)"), metadata_);

    connect(format_, &SegmentedPicker::chosen, this, [this](int v) {
        change([v](ImageOptions& o) { o.outputFormat = static_cast<OutputFormat>(v); });
    });
    // valueChanged also fires when code moves the slider, which is why display() blocks it.
    connect(quality_, &QSlider::valueChanged, this,
            [this](int v) { change([v](ImageOptions& o) { o.quality = v; }); });
    // clicked, unlike toggled, isn't emitted by setChecked(), so display() can set the boxes
    // without coming back here.
    connect(lossless_, &QCheckBox::clicked, this,
            [this](bool on) { change([on](ImageOptions& o) { o.lossless = on; }); });
    connect(resize_, &QCheckBox::clicked, this, [this](bool on) {
        change([on](ImageOptions& o) {
            // Switching off drops the sizes, so switching on again starts from 1920 by 1920 and
            // not from the earlier entry.
            if (on)
                o.resize = ResizeOptions(ResizeMode::fit, 1920, 1920);
            else
                o.resize.reset();
        });
    });
    connect(resizeFields_, &ResizeFields::edited, this,
            [this](const ResizeOptions& r) { change([&r](ImageOptions& o) { o.resize = r; }); });
    connect(metadata_, &PopupPicker::chosen, this, [this](const QVariant& keep) {
        change([&keep](ImageOptions& o) {
            // Choosing the entry already in force leaves the stored handling as it is, instead of
            // replacing it with a fresh preserve() or strip().
            if (keep.toBool() == o.metadataHandling.keeps()) return;
            o.metadataHandling =
                keep.toBool() ? MetadataHandling::preserve() : MetadataHandling::strip();
        });
    });
    display();
}

void ImageSettings::setOptions(const ImageOptions& options, const std::optional<QString>& cwebp) {
    if (options == options_ && cwebp == cwebp_) return;
    options_ = options;
    cwebp_ = cwebp;
    display();
}

// An edit that changes nothing ends before the redraw and the signal. options_ is updated before
// edited() is emitted, so a slot that reads options() sees the new value.
void ImageSettings::change(const std::function<void(ImageOptions&)>& edit) {
    ImageOptions next = options_;
    edit(next);
    if (next == options_) return;
    options_ = next;
    display();
    Q_EMIT edited(options_);
}

void ImageSettings::display() {
    // The choices depend on cwebp_, so they are rebuilt on each display and must be in place
    // before the current one is selected.
    std::vector<SegmentedPicker::Choice> formats;
    for (OutputFormat f : Converter::outputFormats(cwebp_))
        formats.emplace_back(label(f), static_cast<int>(f));
    format_->setChoices(formats);
    format_->setCurrent(static_cast<int>(options_.outputFormat));
    form_->setRowVisible(webpNote_, !cwebp_.has_value());

    const bool quality = showsQuality(options_.outputFormat);
    form_->setRowVisible(qualityRow_, quality);
    form_->setRowVisible(lossless_, quality);
    {
        // Without the block, showing a stored quality of 150 would move the slider to 100, and its
        // signal would write 100 back into the options.
        const QSignalBlocker block(quality_);
        quality_->setValue(static_cast<int>(std::clamp<qint64>(options_.quality, 1, 100)));
    }
    // Shows the stored number unclamped, so it can differ from the slider's position.
    qualityValue_->setText(QString::number(options_.quality));
    // Lossless disables the slider but keeps the quality, which is usable again once the box is
    // cleared.
    quality_->setEnabled(!options_.lossless);
    lossless_->setChecked(options_.lossless);

    resize_->setChecked(options_.resize.has_value());
    form_->setRowVisible(resizeFields_, options_.resize.has_value());
    // Without a resize the hidden fields are given a default fit, so they don't hold on to the
    // sizes of an earlier one.
    resizeFields_->setResize(options_.resize.value_or(ResizeOptions(ResizeMode::fit, {}, {})));
    metadata_->setCurrent(options_.metadataHandling.keeps());
}

}  // namespace plumo
