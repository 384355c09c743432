/*
 * Shows the audio format and bit rate and keeps the current choice in options_. Values come in
 * through setOptions, which redraws the form without emitting edited itself; a pick in either
 * picker updates options_ and then emits edited with the whole set.
 */
#include "AudioSettings.h"

#include "ViewText.h"

#include "Fonts.h"
#include "PopupPicker.h"
#include "SegmentedPicker.h"

#include <QFormLayout>
#include <QLabel>

namespace plumo {

AudioSettings::AudioSettings(QWidget* parent)
    : QWidget(parent),
      form_(new QFormLayout(this)),
      format_(new SegmentedPicker(ViewText::tr("Format"), this)),
      bitrate_(new PopupPicker(ViewText::tr("Débit"), this)),
      lossless_(new QLabel(ViewText::tr("Sans perte : le son reste identique."), this)) {
    form_->setContentsMargins(0, 0, 0, 0);
    form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form_->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form_->addRow(ViewText::tr("Format"), format_);
    std::vector<PopupPicker::Choice> rates;
    // The choice's value is the number shown: picking "192 kbit/s" stores 192 in options_.bitrate.
    for (int kbit : {96, 128, 192, 256, 320})
        rates.emplace_back(QString::number(kbit) + QStringLiteral(" kbit/s"), kbit);
    bitrate_->setChoices(rates);
    form_->addRow(ViewText::tr("Débit"), bitrate_);
    lossless_->setFont(Fonts::caption(font()));
    lossless_->setForegroundRole(QPalette::PlaceholderText);
    form_->addRow(QString(), lossless_);

    connect(format_, &SegmentedPicker::chosen, this, [this](int v) {
        if (static_cast<AudioFormat>(v) == options_.format) return;
        options_.format = static_cast<AudioFormat>(v);
        // The format decides which row shows, so the form is redrawn before edited goes out; a new
        // bit rate needs no redraw.
        display();
        Q_EMIT edited(options_);
    });
    connect(bitrate_, &PopupPicker::chosen, this, [this](const QVariant& v) {
        if (v.toLongLong() == options_.bitrate) return;
        options_.bitrate = v.toLongLong();
        Q_EMIT edited(options_);
    });
    display();
}

void AudioSettings::setOptions(const AudioOptions& options, bool ffmpeg) {
    // Unchanged input leaves the pickers alone.
    if (options == options_ && ffmpeg == ffmpeg_) return;
    options_ = options;
    ffmpeg_ = ffmpeg;
    display();
}

void AudioSettings::display() {
    std::vector<SegmentedPicker::Choice> formats;
    for (AudioFormat f : availableAudioFormats(ffmpeg_))
        formats.emplace_back(label(f), static_cast<int>(f));
    // The choices depend on ffmpeg_, so they are filled in again before the current one is
    // selected.
    format_->setChoices(formats);
    format_->setCurrent(static_cast<int>(options_.format));
    // Exactly one of the two rows shows: the bit rate, or the lossless note for a format without
    // one.
    const bool rate = hasBitrate(options_.format);
    form_->setRowVisible(bitrate_, rate);
    form_->setRowVisible(lossless_, !rate);
    bitrate_->setCurrent(QVariant(static_cast<int>(options_.bitrate)));
}

}  // namespace plumo
