#pragma once

#include "Panel.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace plumo {

class AudioSettings;
class ImageSettings;
class MissingTool;
class Model;
class PopupPicker;
class SegmentedPicker;
class VideoSettings;

// "Réglages de conversion": the preset, the kind whose settings are shown, those settings, the
// ffmpeg note for videos and sounds, and where the outputs go. Edits the model at once.
class SettingsPanel : public Panel {
    Q_OBJECT
public:
    explicit SettingsPanel(Model& model, QWidget* parent = nullptr);

    PopupPicker* presetPicker() const { return preset_; }
    SegmentedPicker* kindPicker() const { return kind_; }
    ImageSettings* imageSettings() const { return image_; }
    VideoSettings* videoSettings() const { return video_; }
    AudioSettings* audioSettings() const { return audio_; }
    MissingTool* ffmpegNote() const { return ffmpegNote_; }
    QLabel* destination() const { return destination_; }
    QPushButton* chooseFolderButton() const { return choose_; }
    QPushButton* besideOriginalButton() const { return beside_; }

private:
    void displayPresets();
    void displaySettings();
    void displayDestination();
    // After a settings change: forget a preset the settings no longer match.
    void checkPreset();

    Model& model_;
    PopupPicker* preset_;
    SegmentedPicker* kind_;
    QStackedWidget* views_;
    ImageSettings* image_;
    VideoSettings* video_;
    AudioSettings* audio_;
    MissingTool* ffmpegNote_;
    QLabel* destination_;
    QPushButton* choose_;
    QPushButton* beside_;
};

}  // namespace plumo
