#pragma once

#include "media/MediaOptions.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QFormLayout;
class QLabel;
class QSpinBox;

namespace plumo {

class NumberField;
class PopupPicker;
class SegmentedPicker;

// The video settings: format, codec and quality, size or the GIF's width and rate, the trim
// and the sound. Shows what it is given; never changes a value by showing it.
class VideoSettings : public QWidget {
    Q_OBJECT
public:
    explicit VideoSettings(QWidget* parent = nullptr);

    void setOptions(const VideoOptions& options, bool ffmpeg);
    const VideoOptions& options() const { return options_; }

    SegmentedPicker* formatPicker() const { return format_; }
    SegmentedPicker* codecPicker() const { return codec_; }
    SegmentedPicker* qualityPicker() const { return quality_; }
    PopupPicker* sizePicker() const { return size_; }
    QSpinBox* gifWidthStepper() const { return gifWidth_; }
    QSpinBox* gifFpsStepper() const { return gifFps_; }
    QLabel* trimLabel() const { return trimLabel_; }
    NumberField* trimStartField() const { return trimStart_; }
    NumberField* trimEndField() const { return trimEnd_; }
    QWidget* trimRow() const { return trimRow_; }
    QCheckBox* keepAudioBox() const { return keepAudio_; }

    // The form, whose label column the panel lines up with its own.
    QFormLayout* form() const { return form_; }

Q_SIGNALS:
    void edited(const VideoOptions& options);

private:
    void display();
    void change(const std::function<void(VideoOptions&)>& edit);

    VideoOptions options_;
    bool ffmpeg_ = false;
    QFormLayout* form_;
    SegmentedPicker* format_;
    SegmentedPicker* codec_;
    SegmentedPicker* quality_;
    PopupPicker* size_;
    QWidget* gifRow_;
    QSpinBox* gifWidth_;
    QSpinBox* gifFps_;
    QWidget* trimRow_;
    QLabel* trimLabel_;
    NumberField* trimStart_;
    QLabel* trimTo_;
    NumberField* trimEnd_;
    QCheckBox* keepAudio_;
};

}  // namespace plumo
