/*
 * Shows one VideoOptions value as a form and turns the user's actions into edits of it. Each
 * control's signal goes to change(), which edits a copy and, when the copy differs, stores it,
 * redraws through display() and emits edited(). Values from the owner come in through
 * setOptions(), which redraws without emitting. display() reads the stored options and never
 * writes them, so the rows it hides keep their values while another format is chosen.
 */
#include "VideoSettings.h"

#include "ViewText.h"

#include "NumberField.h"
#include "PopupPicker.h"
#include "SegmentedPicker.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace plumo {

namespace {

// Keeps the order of codecs(format) and drops those that need FFmpeg when it is absent. The result
// may be empty, which display() takes as the sign to hide the codec and quality rows.
std::vector<VideoCodec> offeredCodecs(VideoFormat format, bool ffmpeg) {
    std::vector<VideoCodec> out;
    for (VideoCodec c : codecs(format))
        if (ffmpeg || !needsFFmpeg(c)) out.push_back(c);
    return out;
}

// The range goes in before any value does: QSpinBox clamps to it, and its default maximum of 99
// would cut every GIF width.
QSpinBox* stepper(int from, int to, int step, const QString& prefix, const QString& suffix,
                  const QString& name, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(from, to);
    box->setSingleStep(step);
    box->setPrefix(prefix);
    box->setSuffix(suffix);
    box->setAccessibleName(name);
    return box;
}

}  // namespace

// Members are built in the order the header declares them, so gifRow_ and trimRow_ must stay
// declared ahead of the controls that take them as parent.
VideoSettings::VideoSettings(QWidget* parent)
    : QWidget(parent),
      form_(new QFormLayout(this)),
      format_(new SegmentedPicker(ViewText::tr("Format"), this)),
      codec_(new SegmentedPicker(ViewText::tr("Codec"), this)),
      quality_(new SegmentedPicker(ViewText::tr("Qualité"), this)),
      size_(new PopupPicker(ViewText::tr("Taille"), this)),
      gifRow_(new QWidget(this)),
      gifWidth_(stepper(120, 1280, 40, ViewText::tr("Largeur "), QStringLiteral(" px"),
                        ViewText::tr("Largeur du GIF"), gifRow_)),
      gifFps_(stepper(5, 30, 1, QString(), QStringLiteral(" images/s"),
                      ViewText::tr("Images par seconde"), gifRow_)),
      trimRow_(new QWidget(this)),
      trimLabel_(new QLabel(this)),
      trimStart_(
          new NumberField(NumberField::Sort::secondsFromZero, ViewText::tr("début"), trimRow_)),
      trimTo_(new QLabel(ViewText::tr("à"), trimRow_)),
      trimEnd_(
          new NumberField(NumberField::Sort::secondsFromZero, ViewText::tr("fin"), trimRow_)),
      keepAudio_(new QCheckBox(ViewText::tr("Garder le son"), this)) {
    form_->setContentsMargins(0, 0, 0, 0);
    form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form_->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    form_->addRow(ViewText::tr("Format"), format_);
    // display() replaces this single choice as soon as the format offers a codec, and leaves it
    // alone while none is offered.
    codec_->setChoices({{label(VideoCodec::h264), static_cast<int>(VideoCodec::h264)}});
    codec_->setToolTip(ViewText::tr(
        "HEVC : deux fois plus léger à qualité égale, lu partout sur Apple. H.264 : lu partout."));
    form_->addRow(ViewText::tr("Codec"), codec_);
    std::vector<SegmentedPicker::Choice> qualities;
    for (VideoQuality q : allCases<VideoQuality>())
        qualities.emplace_back(label(q), static_cast<int>(q));
    quality_->setChoices(qualities);
    form_->addRow(ViewText::tr("Qualité"), quality_);

    // -1 stands for a maxHeight of nullopt: the handler of size_ turns a negative value into
    // nullopt, and display() turns nullopt back into -1.
    std::vector<PopupPicker::Choice> sizes{{ViewText::tr("D’origine"), QVariant(-1)},
                                           {QStringLiteral("4K"), QVariant(2160)}};
    for (int h : {1080, 720, 480}) sizes.emplace_back(QString::number(h) + QStringLiteral("p"), h);
    size_->setChoices(sizes);
    size_->setToolTip(ViewText::tr("Jamais agrandie."));
    form_->addRow(ViewText::tr("Taille"), size_);

    auto* gif = new QHBoxLayout(gifRow_);
    gif->setContentsMargins(0, 0, 0, 0);
    gif->addWidget(gifWidth_);
    gif->addWidget(gifFps_);
    gif->addStretch(1);
    form_->addRow(QString(), gifRow_);

    auto* trim = new QHBoxLayout(trimRow_);
    trim->setContentsMargins(0, 0, 0, 0);
    trimStart_->setFixedWidth(70);
    trimEnd_->setFixedWidth(70);
    auto* seconds = new QLabel(ViewText::tr("secondes"), trimRow_);
    seconds->setForegroundRole(QPalette::PlaceholderText);
    trim->addWidget(trimStart_);
    trim->addWidget(trimTo_);
    trim->addWidget(trimEnd_);
    trim->addWidget(seconds);
    trim->addStretch(1);
    // The label is a widget and not a string because display() rewrites its text when the format
    // is a poster.
    form_->addRow(trimLabel_, trimRow_);
    form_->addRow(QString(), keepAudio_);

    // Enum values travel through the pickers as ints: display() casts them one way, these handlers
    // cast them back.
    connect(format_, &SegmentedPicker::chosen, this, [this](int v) {
        change([v](VideoOptions& o) { o.format = static_cast<VideoFormat>(v); });
    });
    connect(codec_, &SegmentedPicker::chosen, this, [this](int v) {
        change([v](VideoOptions& o) { o.codec = static_cast<VideoCodec>(v); });
    });
    connect(quality_, &SegmentedPicker::chosen, this, [this](int v) {
        change([v](VideoOptions& o) { o.quality = static_cast<VideoQuality>(v); });
    });
    connect(size_, &PopupPicker::chosen, this, [this](const QVariant& v) {
        const int h = v.toInt();
        change([h](VideoOptions& o) {
            o.maxHeight = h < 0 ? std::nullopt : std::optional<qint64>(h);
        });
    });
    // valueChanged also fires when code calls setValue(), which is why display() blocks the
    // signals of both GIF boxes while it fills them.
    connect(gifWidth_, &QSpinBox::valueChanged, this,
            [this](int v) { change([v](VideoOptions& o) { o.gifWidth = v; }); });
    connect(gifFps_, &QSpinBox::valueChanged, this,
            [this](int v) { change([v](VideoOptions& o) { o.gifFps = v; }); });
    // The optional is stored as it comes, so a field that reports no value clears its bound.
    connect(trimStart_, &NumberField::edited, this,
            [this](std::optional<double> v) { change([v](VideoOptions& o) { o.trimStart = v; }); });
    connect(trimEnd_, &NumberField::edited, this,
            [this](std::optional<double> v) { change([v](VideoOptions& o) { o.trimEnd = v; }); });
    // clicked comes from the user's action and not from setChecked(), so display() can set the box
    // without a blocker.
    connect(keepAudio_, &QCheckBox::clicked, this,
            [this](bool on) { change([on](VideoOptions& o) { o.keepAudio = on; }); });
    display();
}

// Equal input returns early, so an owner may hand back what edited() gave it without a second
// redraw. The ffmpeg flag is compared too, since it alone can change the formats and codecs
// offered.
void VideoSettings::setOptions(const VideoOptions& options, bool ffmpeg) {
    if (options == options_ && ffmpeg == ffmpeg_) return;
    options_ = options;
    ffmpeg_ = ffmpeg;
    display();
}

void VideoSettings::change(const std::function<void(VideoOptions&)>& edit) {
    VideoOptions next = options_;
    edit(next);
    // Choosing the value already set ends here, with no redraw and no signal.
    if (next == options_) return;
    // Stored and shown before the signal, so that a slot calling options() or setOptions() meets
    // the new value.
    options_ = next;
    display();
    Q_EMIT edited(options_);
}

void VideoSettings::display() {
    const VideoFormat format = options_.format;
    std::vector<SegmentedPicker::Choice> formats;
    for (VideoFormat f : availableVideoFormats(ffmpeg_))
        formats.emplace_back(label(f), static_cast<int>(f));
    format_->setChoices(formats);
    format_->setCurrent(static_cast<int>(format));

    const std::vector<VideoCodec> offered = offeredCodecs(format, ffmpeg_);
    std::vector<SegmentedPicker::Choice> codecChoices;
    for (VideoCodec c : offered) codecChoices.emplace_back(label(c), static_cast<int>(c));
    // With no codec offered the old choices stay in the picker, unseen, as its row is hidden just
    // below.
    if (!codecChoices.empty()) codec_->setChoices(codecChoices);
    // The picker follows effectiveCodec() and not the stored codec, which is left as it is; H.264
    // fills in when there is none.
    codec_->setCurrent(static_cast<int>(options_.effectiveCodec().value_or(VideoCodec::h264)));
    quality_->setCurrent(static_cast<int>(options_.quality));
    form_->setRowVisible(codec_, !offered.empty());
    form_->setRowVisible(quality_, !offered.empty());

    const bool gif = format == VideoFormat::gif;
    form_->setRowVisible(size_, !gif);
    form_->setRowVisible(gifRow_, gif);
    size_->setCurrent(options_.maxHeight ? QVariant(static_cast<int>(*options_.maxHeight))
                                         : QVariant(-1));
    {
        // Out-of-range values from a preset show clamped but stay as they are.
        const QSignalBlocker a(gifWidth_), b(gifFps_);
        // A stored width of 2000 shows as 1280. Without the blockers, setValue() would reach
        // change() and 1280 would replace the 2000. The bounds must match those given to
        // stepper(), and clamping comes before the cast so that a large qint64 is not narrowed.
        gifWidth_->setValue(static_cast<int>(std::clamp<qint64>(options_.gifWidth, 120, 1280)));
        gifFps_->setValue(static_cast<int>(std::clamp<qint64>(options_.gifFps, 5, 30)));
    }

    const bool poster = format == VideoFormat::poster;
    trimLabel_->setText(poster ? ViewText::tr("Image à") : ViewText::tr("Couper de"));
    trimLabel_->setToolTip(poster ? ViewText::tr("Vide : une seconde après le début.")
                                  : ViewText::tr("Vide : toute la vidéo."));
    trimRow_->setToolTip(poster ? ViewText::tr("Vide : une seconde après le début.")
                                : ViewText::tr("Vide : toute la vidéo."));
    trimStart_->setValue(options_.trimStart);
    trimEnd_->setValue(options_.trimEnd);
    // A poster uses the start field alone, as the moment of its picture. The end field is hidden
    // but keeps its value for the other formats.
    trimTo_->setVisible(!poster);
    trimEnd_->setVisible(!poster);

    const bool sound =
        format == VideoFormat::mp4 || format == VideoFormat::mov || format == VideoFormat::webm;
    form_->setRowVisible(keepAudio_, sound);
    keepAudio_->setChecked(options_.keepAudio);
}

}  // namespace plumo
