/*
 * Lays out three panels, for the output place, the watched folders and the outside tools, and
 * keeps them in step with the model. User actions call the model, whose signals run the refresh
 * methods; these read the model afresh instead of tracking what changed. The folder rows are
 * thrown away and rebuilt on each refresh, so a pointer to a row or its controls must not be kept
 * across model changes.
 */
#include "SettingsView.h"

#include "ViewText.h"

#include "AppIdentity.h"
#include "CaptionLabel.h"
#include "Fonts.h"
#include "Icons.h"
#include "MissingTool.h"
#include "Model.h"
#include "Panel.h"
#include "PopupPicker.h"

#include "base/FilePaths.h"
#include "base/Tools.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace plumo {

namespace {

constexpr int kWidth = 560;
constexpr int kPresetPickerWidth = 200;

// The values behind the picker's two entries, also compared when one is chosen.
enum Destination { besideOriginal = 0, inFolder = 1 };

// Cleaning the path first drops a trailing slash, so "/a/Photos/" gives "Photos". A path without a
// last component, such as "/", is shown whole.
QString lastComponent(const QString& path) {
    const QString name = FilePaths::fileName(QDir::cleanPath(path));
    return name.isEmpty() ? path : name;
}

}  // namespace

QString SettingsView::folderChoiceText(const std::optional<QString>& folder) {
    if (!folder) return ViewText::tr("Dans un dossier…");
    return ViewText::tr("Dans « ") + lastComponent(*folder) + ViewText::tr(" »");
}

// Most widgets are created without a parent and get one when their panel or layout takes them in.
// The refresh calls come last, once everything is in place.
SettingsView::SettingsView(Model& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      destination_(new PopupPicker(ViewText::tr("Les fichiers convertis"))),
      keepDates_(new QCheckBox(ViewText::tr("Garder les dates des originaux"))),
      folders_(new QVBoxLayout),
      addFolder_(new QPushButton(ViewText::tr("Ajouter un dossier…"))),
      webpState_(new QLabel),
      ffmpegState_(new QLabel),
      webpNotice_(new MissingTool(Tools::noWebP())),
      ffmpegNotice_(new MissingTool(Tools::noFFmpeg())) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* where = new Panel(ViewText::tr("Où enregistrer"));
    auto* whereForm = new QFormLayout;
    whereForm->addRow(ViewText::tr("Les fichiers convertis"), destination_);
    where->body()->addLayout(whereForm);
    where->body()->addWidget(captionLabel(
        ViewText::tr("Un fichier qui existe déjà n’est jamais remplacé sans te demander."),
        where));
    keepDates_->setAccessibleName(keepDates_->text());
    where->body()->addWidget(keepDates_);
    column->addWidget(where);

    auto* watched = new Panel(ViewText::tr("Dossiers surveillés"));
    folders_->setContentsMargins(0, 0, 0, 0);
    folders_->setSpacing(4);
    // Gives the rows' layout its place in the panel; refreshFolders later changes its content
    // only.
    watched->body()->addLayout(folders_);
    addFolder_->setAccessibleName(addFolder_->text());
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(addFolder_);
    addRow->addStretch(1);
    watched->body()->addLayout(addRow);
    watched->body()->addWidget(captionLabel(
        ViewText::tr("Chaque nouveau fichier du bon type est converti avec le "
                       "préréglage, dans un sous-dossier « Convertis ». Rien n’est jamais "
                       "remplacé."),
        watched));
    column->addWidget(watched);

    auto* tools = new Panel(ViewText::tr("Outils"));
    auto* toolsForm = new QFormLayout;
    toolsForm->addRow(QStringLiteral("WebP"), webpState_);
    toolsForm->addRow(ViewText::tr("WebM, AV1, Opus, MP3, MKV, AVI"), ffmpegState_);
    tools->body()->addLayout(toolsForm);
    tools->body()->addWidget(webpNotice_);
    tools->body()->addWidget(ffmpegNotice_);
    column->addWidget(tools);
    column->addStretch(1);

    connect(destination_, &PopupPicker::chosen, this, [this](const QVariant& value) {
        // A choice beside the original clears the folder at once, while the other entry asks the
        // model to let the user choose one.
        if (value.toInt() == besideOriginal) {
            model_.setOutputFolder(std::nullopt);
        } else {
            model_.chooseOutputFolder();
        }
        // A cancelled panel leaves the folder as it was: show that, not the pick.
        refreshDestination();
    });
    // toggled also fires when the model's value is set on the box. The exchange ends there, as
    // setChecked emits nothing for a state the box already has.
    connect(keepDates_, &QCheckBox::toggled, this, [this](bool on) { model_.setKeepDates(on); });
    connect(addFolder_, &QPushButton::clicked, this, [this] { model_.addWatchedFolder(); });
    connect(&model_, &Model::outputFolderChanged, this, &SettingsView::refreshDestination);
    connect(&model_, &Model::keepDatesChanged, this,
            [this] { keepDates_->setChecked(model_.keepDates()); });
    connect(&model_, &Model::watchedChanged, this, &SettingsView::refreshFolders);
    // Each row holds a picker listing the presets, so a change to the user's presets rebuilds the
    // rows as well.
    connect(&model_, &Model::userPresetsChanged, this, &SettingsView::refreshFolders);
    connect(&model_, &Model::cwebpChanged, this, &SettingsView::refreshTools);
    connect(&model_, &Model::ffmpegChanged, this, &SettingsView::refreshTools);
    // The toggled connection already exists, so a starting value of true is passed back to the
    // model as the value it already holds.
    keepDates_->setChecked(model_.keepDates());
    refreshDestination();
    refreshFolders();
    // Must follow the layout work above: a notice made visible while it has no parent would open
    // as a window of its own.
    refreshTools();
}

void SettingsView::refreshDestination() {
    const std::optional<QString>& folder = model_.outputFolder();
    // The entries are set again each time because the second one's label contains the folder's
    // name.
    destination_->setChoices({{ViewText::tr("À côté de l’original"), int(besideOriginal)},
                              {folderChoiceText(folder), int(inFolder)}});
    destination_->setCurrent(int(folder ? inFolder : besideOriginal));
}

// Compares with the property set in refreshFolders, so the id must be written as there: UUID text
// without braces.
QWidget* SettingsView::folderRow(const QString& id) const {
    for (int i = 0; i < folders_->count(); ++i) {
        QWidget* widget = folders_->itemAt(i)->widget();
        if (widget && widget->property("folderID").toString() == id) return widget;
    }
    return nullptr;
}

// Counts layout items, which equals the rows because refreshFolders adds nothing else to this
// layout.
int SettingsView::folderRowCount() const { return folders_->count(); }

void SettingsView::refreshFolders() {
    while (QLayoutItem* item = folders_->takeAt(0)) {
        // The refresh may be running inside a signal from this very row, such as its remove
        // button's click. Deferred deletion lets that signal finish before its sender goes.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        // takeAt hands over the layout item, which is separate from the widget it holds.
        delete item;
    }
    // Built once and given to every row's picker.
    std::vector<PopupPicker::Choice> presets;
    for (const Preset& preset : model_.allPresets()) presets.emplace_back(preset.name, preset.id);
    const QColor accent = vey::AppIdentity::plumo().accent;
    for (const WatchedFolder& folder : model_.watched()) {
        auto* row = new QWidget;
        row->setProperty("folderID", folder.id.toString(QUuid::WithoutBraces));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto* symbol = new QLabel(row);
        symbol->setPixmap(Icons::tinted(Icons::Symbol::folder, accent).pixmap(18, 18));
        line->addWidget(symbol);
        auto* name = new QLabel(lastComponent(folder.path), row);
        name->setObjectName(QStringLiteral("name"));
        // The row shows just the last component, so the full path tells apart two folders of the
        // same name.
        name->setToolTip(folder.path);
        line->addWidget(name);
        line->addStretch(1);
        // The accessible name includes the folder, since the pickers would otherwise sound alike
        // from row to row.
        auto* picker =
            new PopupPicker(ViewText::tr("Préréglage de ") + lastComponent(folder.path), row);
        // These object names repeat in each row, so a lookup by name should start from one row,
        // not from the whole view.
        picker->setObjectName(QStringLiteral("preset"));
        picker->setFixedWidth(kPresetPickerWidth);
        picker->setChoices(presets);
        picker->setCurrent(folder.presetID);
        line->addWidget(picker);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("remove"));
        remove->setAutoRaise(true);
        remove->setIcon(Icons::tinted(Icons::Symbol::remove, QColor(215, 0, 21)));
        remove->setToolTip(ViewText::tr("Ne plus surveiller"));
        remove->setAccessibleName(ViewText::tr("Ne plus surveiller ") +
                                  lastComponent(folder.path));
        line->addWidget(remove);
        // The captures copy the folder, which outlives the loop and the model's list. The copy
        // dates from the building of the row, and the rebuild on watchedChanged replaces it.
        connect(picker, &PopupPicker::chosen, this,
                [this, folder](const QVariant& id) { model_.setPreset(id.toString(), folder); });
        connect(remove, &QToolButton::clicked, this,
                [this, folder] { model_.removeWatched(folder); });
        folders_->addWidget(row);
    }
}

// Each tool has a state text and a notice that move together: a found tool reads as ready and
// hides its notice, a missing one reads as to be installed and shows it.
void SettingsView::refreshTools() {
    const bool webp = model_.cwebp().has_value();
    const bool ffmpeg = model_.ffmpeg().has_value();
    webpState_->setText(webp ? ViewText::tr("prêt") : ViewText::tr("à installer"));
    ffmpegState_->setText(ffmpeg ? ViewText::tr("prêts") : ViewText::tr("à installer"));
    // Read alone, "prêt" would not say which tool it is about, so the form's label is repeated in
    // the accessible name.
    webpState_->setAccessibleName(ViewText::tr("WebP : ") + webpState_->text());
    ffmpegState_->setAccessibleName(ViewText::tr("WebM, AV1, Opus, MP3, MKV, AVI : ") +
                                    ffmpegState_->text());
    webpNotice_->setVisible(!webp);
    ffmpegNotice_->setVisible(!ffmpeg);
}

}  // namespace plumo
