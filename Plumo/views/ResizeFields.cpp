/*
 * Edits a resize mode, a width and a height as one ResizeOptions value. A user's change is written
 * into resize_ first and then sent whole through edited(), while setResize() goes the other way
 * and refreshes the three controls through display(). An empty number field stands for an absent
 * dimension in both directions.
 */
#include "ResizeFields.h"

#include "ViewText.h"

#include "NumberField.h"
#include "PopupPicker.h"

#include <QHBoxLayout>
#include <QLabel>

namespace plumo {

namespace {
// An absent dimension stays absent and does not become 0.
std::optional<double> asField(std::optional<qint64> v) {
    return v ? std::optional<double>(static_cast<double>(*v)) : std::nullopt;
}
// The cast drops any decimals: 12.7 would become 12.
std::optional<qint64> fromField(std::optional<double> v) {
    return v ? std::optional<qint64>(static_cast<qint64>(*v)) : std::nullopt;
}
}  // namespace

ResizeFields::ResizeFields(QWidget* parent)
    : QWidget(parent),
      mode_(new PopupPicker(ViewText::tr("Mode de redimensionnement"), this)),
      width_(new NumberField(NumberField::Sort::wholePositive, ViewText::tr("Largeur"), this)),
      height_(new NumberField(NumberField::Sort::wholePositive, ViewText::tr("Hauteur"), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    std::vector<PopupPicker::Choice> modes;
    // Each choice carries its mode as an int, which the handler below casts back and display()
    // uses to find the current one.
    for (ResizeMode m : {ResizeMode::fit, ResizeMode::cover, ResizeMode::exact})
        modes.emplace_back(label(m), static_cast<int>(m));
    mode_->setChoices(modes);
    mode_->setFixedWidth(170);
    width_->setFixedWidth(80);
    height_->setFixedWidth(80);
    auto* times = new QLabel(QStringLiteral("×"), this);
    auto* px = new QLabel(QStringLiteral("px"), this);
    px->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(mode_);
    row->addWidget(width_);
    row->addWidget(times);
    row->addWidget(height_);
    row->addWidget(px);
    row->addStretch(1);
    setToolTip(
        ViewText::tr("Tenir dedans : jamais agrandie. Couvrir : remplit puis recadre au centre. "
                       "Taille exacte : étirée."));
    // Focus given to the row as a whole lands on the mode picker.
    setFocusProxy(mode_);

    // resize_ is updated before the signal, so a listener calling resize() sees the value it was
    // sent.
    connect(mode_, &PopupPicker::chosen, this, [this](const QVariant& v) {
        resize_.mode = static_cast<ResizeMode>(v.toInt());
        Q_EMIT edited(resize_);
    });
    connect(width_, &NumberField::edited, this, [this](std::optional<double> v) {
        resize_.width = fromField(v);
        Q_EMIT edited(resize_);
    });
    connect(height_, &NumberField::edited, this, [this](std::optional<double> v) {
        resize_.height = fromField(v);
        Q_EMIT edited(resize_);
    });
    display();
}

void ResizeFields::setResize(const ResizeOptions& resize) {
    // Options handed back unchanged after edited() stop here, so the field being typed in is not
    // rewritten.
    if (resize == resize_) return;
    resize_ = resize;
    display();
}

void ResizeFields::display() {
    // `fill` is not offered: it stays, and the picker shows no mode.
    mode_->setCurrent(static_cast<int>(resize_.mode));
    width_->setValue(asField(resize_.width));
    height_->setValue(asField(resize_.height));
}

}  // namespace plumo
