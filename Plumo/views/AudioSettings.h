#pragma once

#include "media/MediaOptions.h"

#include <QWidget>

class QFormLayout;
class QLabel;

namespace plumo {

class PopupPicker;
class SegmentedPicker;

// The sound settings: the format, and the bit rate of the formats that have one.
class AudioSettings : public QWidget {
    Q_OBJECT
public:
    explicit AudioSettings(QWidget* parent = nullptr);

    void setOptions(const AudioOptions& options, bool ffmpeg);
    const AudioOptions& options() const { return options_; }

    SegmentedPicker* formatPicker() const { return format_; }
    PopupPicker* bitratePicker() const { return bitrate_; }
    QLabel* losslessNote() const { return lossless_; }

    // The form, whose label column the panel lines up with its own.
    QFormLayout* form() const { return form_; }

Q_SIGNALS:
    void edited(const AudioOptions& options);

private:
    void display();

    AudioOptions options_;
    bool ffmpeg_ = false;
    QFormLayout* form_;
    SegmentedPicker* format_;
    PopupPicker* bitrate_;
    QLabel* lossless_;
};

}  // namespace plumo
