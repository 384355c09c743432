/*
 * Builds the presets screen once, then keeps two parts in step with the model: the rows on
 * userPresetsChanged, the summary on settingsChanged or kindChanged. Presses go the other way,
 * straight into the model, and the list is never edited here: a saved or deleted preset shows once
 * the model announces it. Each row carries its preset's id as a property, by which row() finds it.
 */
#include "PresetsView.h"

#include "ViewText.h"

#include "CaptionLabel.h"
#include "Fonts.h"
#include "Icons.h"
#include "Model.h"
#include "Panel.h"
#include "ScreenColumn.h"

#include "presets/Summary.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace plumo {

namespace {

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

}  // namespace

QString PresetsView::trimmedName(const QString& text) {
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // The name is the half-open range from start to end. For a space, a tab, "Web" and a space (6
    // characters), start stops at 2 and end at 5, leaving 3 characters. With blanks only, start
    // meets end and the result is empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

PresetsView::PresetsView(Model& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      name_(new QLineEdit),
      save_(new QPushButton(ViewText::tr("Enregistrer"))),
      summary_(nullptr),
      all_(new Panel(ViewText::tr("Tous"))),
      rows_(new QVBoxLayout),
      import_(new QPushButton(ViewText::tr("Importer un .veypreset…"))) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const ScreenColumn screen = ScreenColumn::make(this, true);
    outer->addWidget(screen.backdrop);
    screen.column->addWidget(screenTitle(ViewText::tr("Préréglages"), this));

    auto* current = new Panel(ViewText::tr("Enregistrer les réglages actuels"));
    auto* entry = new QHBoxLayout;
    name_->setPlaceholderText(ViewText::tr("Nom du préréglage"));
    name_->setAccessibleName(ViewText::tr("Nom du préréglage"));
    save_->setAccessibleName(save_->text());
    entry->addWidget(name_, 1);
    entry->addWidget(save_);
    current->body()->addLayout(entry);
    // The caption takes its panel as parent, so summary_ stays null until here. It must be set
    // before refreshSummary first writes to it.
    summary_ = captionLabel(QString(), current);
    current->body()->addWidget(summary_);
    screen.column->addWidget(current);

    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    all_->body()->addLayout(rows_);
    import_->setAccessibleName(import_->text());
    auto* importRow = new QHBoxLayout;
    importRow->addWidget(import_);
    importRow->addStretch(1);
    all_->body()->addLayout(importRow);
    all_->body()->addWidget(captionLabel(
        ViewText::tr("Les préréglages d’images d’vey convert s’importent aussi."), all_));
    screen.column->addWidget(all_);
    screen.column->addStretch(1);

    // The button follows the trimmed text, so a name of blanks alone leaves it disabled.
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString& text) { save_->setEnabled(!trimmedName(text).isEmpty()); });
    connect(name_, &QLineEdit::returnPressed, this, &PresetsView::save);
    connect(save_, &QPushButton::clicked, this, &PresetsView::save);
    connect(import_, &QPushButton::clicked, this, [this] { model_.importPreset(); });
    connect(&model_, &Model::userPresetsChanged, this, &PresetsView::refreshRows);
    connect(&model_, &Model::settingsChanged, this, &PresetsView::refreshSummary);
    connect(&model_, &Model::kindChanged, this, &PresetsView::refreshSummary);
    // The field starts empty without a textChanged, so the first state is set by hand.
    save_->setEnabled(false);
    // The connections above tell only of later changes; the rows and the summary are filled here
    // for the first time.
    refreshRows();
    refreshSummary();
    setTabOrder(name_, save_);
}

// Searches the laid-out rows in order for the id that makeRow stored on them. Rows waiting for
// deletion have already left the layout, so they are not found.
QWidget* PresetsView::row(const QString& id) const {
    for (int i = 0; i < rows_->count(); ++i) {
        QWidget* widget = rows_->itemAt(i)->widget();
        if (widget && widget->property("presetID").toString() == id) return widget;
    }
    return nullptr;
}

void PresetsView::save() {
    const QString name = trimmedName(name_->text());
    // Return in the field gets here without passing through the button, so its disabled state does
    // not cover this case.
    if (name.isEmpty()) return;
    model_.saveCurrent(name);
    // Clearing fires textChanged, which disables the save button again.
    name_->clear();
}

void PresetsView::refreshSummary() { summary_->setText(summary(model_.currentOptions())); }

// Makes one row, without a parent: it belongs to nobody until refreshRows adds it to the layout.
// The handlers capture their own copy of the preset, as the reference may be gone by the time of a
// click; a row therefore acts on the preset as it was when the row was built.
QWidget* PresetsView::makeRow(const Preset& preset, bool builtIn) {
    auto* row = new QWidget;
    row->setProperty("presetID", preset.id);
    auto* outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    auto* line = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* name = new QLabel(preset.name, row);
    texts->addWidget(name);
    texts->addWidget(captionLabel(summary(preset.options), row));
    line->addLayout(texts, 1);

    auto* use = new QPushButton(ViewText::tr("Utiliser"), row);
    use->setAccessibleName(QStringLiteral("Utiliser ") + preset.name);
    // The object names repeat from row to row, so a button is found unambiguously only from within
    // its own row.
    use->setObjectName(QStringLiteral("use"));
    auto* exporting = new QPushButton(ViewText::tr("Exporter…"), row);
    exporting->setAccessibleName(QStringLiteral("Exporter ") + preset.name);
    exporting->setObjectName(QStringLiteral("export"));
    line->addWidget(use);
    line->addWidget(exporting);
    connect(use, &QPushButton::clicked, this, [this, preset] {
        // The settings are applied first, so they are in place when the screen changes.
        model_.apply(preset);
        model_.setScreen(Screen::convertir);
    });
    connect(exporting, &QPushButton::clicked, this,
            [this, preset] { model_.exportPreset(preset); });
    if (!builtIn) {
        auto* trash = new QToolButton(row);
        trash->setObjectName(QStringLiteral("delete"));
        trash->setIcon(Icons::tinted(Icons::Symbol::trash, QColor(215, 0, 21)));
        trash->setAutoRaise(true);
        trash->setToolTip(ViewText::tr("Supprimer"));
        trash->setAccessibleName(ViewText::tr("Supprimer ") + preset.name);
        line->addWidget(trash);
        connect(trash, &QToolButton::clicked, this,
                [this, preset] { model_.deletePreset(preset); });
    } else {
        // Keeps the buttons of every row in one column: the same button, hidden, keeps its place.
        auto* place = new QToolButton(row);
        place->setObjectName(QStringLiteral("deletePlace"));
        place->setIcon(Icons::tinted(Icons::Symbol::trash, QColor(215, 0, 21)));
        place->setAutoRaise(true);
        place->setEnabled(false);
        // Layouts give hidden widgets no room unless their size policy says so. sizePolicy()
        // returns a copy, which has to be set back to take effect.
        QSizePolicy kept = place->sizePolicy();
        kept.setRetainSizeWhenHidden(true);
        place->setSizePolicy(kept);
        place->hide();
        line->addWidget(place);
    }
    outer->addLayout(line);
    outer->addWidget(divider());
    return row;
}

// Rebuilds the whole list. A layout item taken out belongs to the caller and does not delete its
// widget, so both are disposed of. The widget goes through deleteLater because the rebuild may run
// inside a click on that row's own delete button, which must outlive its handler.
void PresetsView::refreshRows() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const Preset& preset : model_.allPresets())
        rows_->addWidget(makeRow(preset, Preset::isBuiltInID(preset.id)));
}

}  // namespace plumo
