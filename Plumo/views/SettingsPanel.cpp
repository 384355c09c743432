/*
 * Connects the conversion controls to the model in both directions. An edit goes straight to the
 * model, and the model's change signals run the display methods, which write its state back into
 * the widgets. The panel keeps no settings of its own, so changes made elsewhere show up here as
 * well. A settings change also drops the selected preset once the settings have moved away from
 * it.
 */
#include "SettingsPanel.h"

#include "ViewText.h"

#include "AudioSettings.h"
#include "FormColumns.h"
#include "ImageSettings.h"
#include "MissingTool.h"
#include "Model.h"
#include "PopupPicker.h"
#include "SegmentedPicker.h"
#include "VideoSettings.h"

#include "base/FilePaths.h"
#include "base/Tools.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace plumo {

SettingsPanel::SettingsPanel(Model& model, QWidget* parent)
    : Panel(ViewText::tr("Réglages de conversion"), parent),
      model_(model),
      preset_(new PopupPicker(ViewText::tr("Préréglage"), this)),
      kind_(new SegmentedPicker(ViewText::tr("Pour les"), this)),
      views_(new QStackedWidget(this)),
      image_(new ImageSettings(views_)),
      video_(new VideoSettings(views_)),
      audio_(new AudioSettings(views_)),
      ffmpegNote_(new MissingTool(Tools::noFFmpeg(), this)),
      destination_(new QLabel(this)),
      choose_(new QPushButton(ViewText::tr("Choisir un dossier…"), this)),
      beside_(new QPushButton(ViewText::tr("À côté de l’original"), this)) {
    auto* top = new QFormLayout;
    top->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    top->addRow(ViewText::tr("Préréglage"), preset_);
    std::vector<SegmentedPicker::Choice> kinds;
    // The enum's number serves as the button's value here and is cast back to MediaKind when a
    // button is pressed.
    for (MediaKind k : allCases<MediaKind>()) kinds.emplace_back(label(k), static_cast<int>(k));
    kind_->setChoices(kinds);
    top->addRow(ViewText::tr("Pour les"), kind_);
    body()->addLayout(top);

    // The pages go in by MediaKind number, because displaySettings uses the kind as the page
    // index. A new kind needs its page at the matching position.
    views_->addWidget(image_);
    views_->addWidget(video_);
    views_->addWidget(audio_);
    body()->addWidget(views_);
    body()->addWidget(ffmpegNote_);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(ViewText::tr("Enregistrer :"), this));
    destination_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(destination_);
    row->addStretch(1);
    row->addWidget(choose_);
    row->addWidget(beside_);
    body()->addLayout(row);
    // The four forms are separate layouts; aligning them together lets their fields start at the
    // same place whichever page is shown.
    alignLabelColumns({top, image_->form(), video_->form(), audio_->form()});

    connect(preset_, &PopupPicker::chosen, this, [this](const QVariant& id) {
        // The "Aucun" entry carries an empty id. An id the model does not find clears the
        // selection and leaves the settings alone.
        if (const std::optional<Preset> found = model_.presetByID(id.toString())) {
            model_.apply(*found);
        } else {
            model_.setPresetID(std::nullopt);
        }
    });
    connect(kind_, &SegmentedPicker::chosen, this,
            [this](int k) { model_.setKind(static_cast<MediaKind>(k)); });
    connect(image_, &ImageSettings::edited, this, [this](const ImageOptions& o) {
        // setSettings takes the whole set, so each of these three handlers starts from a copy of
        // the current settings and replaces only its own part. The options of the other two kinds
        // are kept.
        ConversionSettings s = model_.settings();
        s.image = o;
        model_.setSettings(s);
    });
    connect(video_, &VideoSettings::edited, this, [this](const VideoOptions& o) {
        ConversionSettings s = model_.settings();
        s.video = o;
        model_.setSettings(s);
    });
    connect(audio_, &AudioSettings::edited, this, [this](const AudioOptions& o) {
        ConversionSettings s = model_.settings();
        s.audio = o;
        model_.setSettings(s);
    });
    connect(choose_, &QPushButton::clicked, this, [this] { model_.chooseOutputFolder(); });
    connect(beside_, &QPushButton::clicked, this, [this] { model_.setOutputFolder(std::nullopt); });

    connect(&model_, &Model::settingsChanged, this, [this] {
        displaySettings();
        // Runs on each settings change, wherever it came from, so a manual edit after picking a
        // preset is noticed too.
        checkPreset();
    });
    connect(&model_, &Model::kindChanged, this, &SettingsPanel::displaySettings);
    connect(&model_, &Model::cwebpChanged, this, &SettingsPanel::displaySettings);
    connect(&model_, &Model::ffmpegChanged, this, &SettingsPanel::displaySettings);
    // When checkPreset clears the id, this connection brings the picker back to "Aucun".
    connect(&model_, &Model::presetIDChanged, this, &SettingsPanel::displayPresets);
    connect(&model_, &Model::userPresetsChanged, this, &SettingsPanel::displayPresets);
    connect(&model_, &Model::outputFolderChanged, this, &SettingsPanel::displayDestination);
    // The signals report later changes only, so the first state is displayed by hand.
    displayPresets();
    displaySettings();
    displayDestination();
}

void SettingsPanel::displayPresets() {
    std::vector<PopupPicker::Choice> choices{{ViewText::tr("Aucun"), QString()}};
    for (const Preset& p : model_.allPresets()) choices.emplace_back(p.name, p.id);
    // The list is filled before the current id is set, so that the id can be matched to an entry.
    preset_->setChoices(choices);
    preset_->setCurrent(model_.presetID().value_or(QString()));
}

// Refreshes all three pages, not just the visible one, so switching kind never reveals old
// options.
void SettingsPanel::displaySettings() {
    const ConversionSettings& s = model_.settings();
    const MediaKind kind = model_.kind();
    kind_->setCurrent(static_cast<int>(kind));
    image_->setOptions(s.image, model_.cwebp());
    video_->setOptions(s.video, model_.ffmpeg().has_value());
    audio_->setOptions(s.audio, model_.ffmpeg().has_value());
    views_->setCurrentIndex(static_cast<int>(kind));
    // Only the shown page counts for the panel's height.
    for (int i = 0; i < views_->count(); ++i)
        views_->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == views_->currentIndex()
                                                                     ? QSizePolicy::Preferred
                                                                     : QSizePolicy::Ignored);
    // A stacked layout leaves pages with an Ignored policy out of its size hint. With the video
    // page shown, the image and sound pages add no height, and the stack can shrink to fit the
    // video page.
    views_->adjustSize();
    // Images do not bring up the note: it needs both a missing ffmpeg and a video or sound kind.
    ffmpegNote_->setVisible(!model_.ffmpeg() && kind != MediaKind::image);
}

void SettingsPanel::displayDestination() {
    const std::optional<QString>& folder = model_.outputFolder();
    destination_->setText(folder ? ViewText::tr("dans « ") + FilePaths::fileName(*folder) +
                                       ViewText::tr(" »")
                                 : ViewText::tr("à côté de l’original"));
    // The caption before it is a separate label, so its words are repeated here for screen
    // readers.
    destination_->setAccessibleName(ViewText::tr("Enregistrer : ") + destination_->text());
    // Going back beside the original is offered only while a folder is set.
    beside_->setVisible(folder.has_value());
}

// Applies the preset's options to the current settings and compares: if the result equals the
// settings, the preset still describes them. Any difference clears the id but leaves the settings
// as edited. Without an id, or with one the model does not find, nothing happens.
void SettingsPanel::checkPreset() {
    const std::optional<QString>& id = model_.presetID();
    if (!id) return;
    const std::optional<Preset> preset = model_.presetByID(*id);
    if (!preset) return;
    if (model_.settings().applying(preset->options) != model_.settings())
        model_.setPresetID(std::nullopt);
}

}  // namespace plumo
