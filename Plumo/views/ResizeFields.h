#pragma once

#include "image/ImageOptions.h"

#include <QWidget>

class QLabel;

namespace plumo {

class NumberField;
class PopupPicker;

// The resize row: mode (fit, cover or exact), width × height in pixels.
class ResizeFields : public QWidget {
    Q_OBJECT
public:
    explicit ResizeFields(QWidget* parent = nullptr);

    void setResize(const ResizeOptions& resize);
    const ResizeOptions& resize() const { return resize_; }

    PopupPicker* modePicker() const { return mode_; }
    NumberField* widthField() const { return width_; }
    NumberField* heightField() const { return height_; }

Q_SIGNALS:
    // The whole options with the user's change in them.
    void edited(const ResizeOptions& resize);

private:
    void display();

    ResizeOptions resize_;
    PopupPicker* mode_;
    NumberField* width_;
    NumberField* height_;
};

}  // namespace plumo
