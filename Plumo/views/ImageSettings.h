#pragma once

#include "image/ImageOptions.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QFormLayout;
class QLabel;
class QSlider;

namespace plumo {

class MissingTool;
class PopupPicker;
class ResizeFields;
class SegmentedPicker;

// The image settings: format, quality or lossless, resize, and what becomes of the photo's
// metadata. Shows what it is given; never changes a value by showing it.
class ImageSettings : public QWidget {
    Q_OBJECT
public:
    explicit ImageSettings(QWidget* parent = nullptr);

    void setOptions(const ImageOptions& options, const std::optional<QString>& cwebp);
    const ImageOptions& options() const { return options_; }

    SegmentedPicker* formatPicker() const { return format_; }
    MissingTool* webpNote() const { return webpNote_; }
    QSlider* qualitySlider() const { return quality_; }
    QLabel* qualityValue() const { return qualityValue_; }
    QWidget* qualityRow() const { return qualityRow_; }
    QCheckBox* losslessBox() const { return lossless_; }
    QCheckBox* resizeBox() const { return resize_; }
    ResizeFields* resizeFields() const { return resizeFields_; }
    PopupPicker* metadataPicker() const { return metadata_; }

    // The form, whose label column the panel lines up with its own.
    QFormLayout* form() const { return form_; }

Q_SIGNALS:
    void edited(const ImageOptions& options);

private:
    void display();
    void change(const std::function<void(ImageOptions&)>& edit);

    ImageOptions options_;
    std::optional<QString> cwebp_;
    QFormLayout* form_;
    SegmentedPicker* format_;
    MissingTool* webpNote_;
    QWidget* qualityRow_;
    QSlider* quality_;
    QLabel* qualityValue_;
    QCheckBox* lossless_;
    QCheckBox* resize_;
    ResizeFields* resizeFields_;
    PopupPicker* metadata_;
};

}  // namespace plumo
