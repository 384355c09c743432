/*
 * Asks what to do with output names that already exist, opening and closing itself as the model's
 * conflicts change. follow reads the conflicts, sets the title and opens the dialog, or closes it
 * when none are left. A button's answer closes the dialog and then runs the model with the choice;
 * any other ending clears the conflicts. answered_ tells these two endings apart in the finished
 * handler.
 */
#include "ConflictQuestion.h"

#include "ViewText.h"

#include "Model.h"

#include "base/FilePaths.h"

#include "Contrast.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace plumo {

QString conflictTitle(const QStringList& conflicts) {
    if (conflicts.size() == 1)
        return ViewText::tr("« %1 » existe déjà").arg(FilePaths::fileName(conflicts.first()));
    return ViewText::tr("%1 fichiers existent déjà").arg(conflicts.size());
}

ConflictQuestion::ConflictQuestion(Model& model, QWidget* parent)
    : QDialog(parent),
      model_(model),
      title_(new QLabel(this)),
      keepBoth_(new QPushButton(ViewText::tr("Garder les deux"), this)),
      replace_(new QPushButton(ViewText::tr("Remplacer"), this)),
      skip_(new QPushButton(ViewText::tr("Passer ces fichiers"), this)),
      cancel_(new QPushButton(ViewText::tr("Annuler"), this)) {
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(40, 40));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    title_->setFont(bold);
    title_->setWordWrap(true);
    texts->addWidget(title_);
    auto* message = new QLabel(ViewText::tr("« Garder les deux » ajoute un numéro au nouveau "
                                              "nom. Les originaux ne sont jamais remplacés."),
                               this);
    message->setWordWrap(true);
    texts->addWidget(message);
    top->addLayout(texts, 1);
    column->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    destructive();
    // Qt makes buttons in a dialog auto-default, so a focused one would take over Enter. With that
    // off, Enter stays with keepBoth_ unless another button is made the default.
    for (QPushButton* b : {keepBoth_, replace_, skip_, cancel_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    keepBoth_->setDefault(true);
    column->addLayout(buttons);
    setMinimumWidth(460);

    // done() emits finished before it returns, so answered_ must be true around it, or the handler
    // below would clear the conflicts as for a cancel. It is reset at once because the same dialog
    // is opened again for later batches. The model runs last, when the question is already closed.
    const auto answer = [this](ConflictChoice choice) {
        answered_ = true;
        done(QDialog::Accepted);
        answered_ = false;
        model_.run(choice);
    };
    connect(keepBoth_, &QPushButton::clicked, this, [answer] { answer(ConflictChoice::keepBoth); });
    connect(replace_, &QPushButton::clicked, this, [answer] { answer(ConflictChoice::replace); });
    connect(skip_, &QPushButton::clicked, this, [answer] { answer(ConflictChoice::skip); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Escape, the window's close button or anything else that ends the question cancels it.
    connect(this, &QDialog::finished, this, [this] {
        if (!answered_) model_.setConflicts({});
    });
    connect(&model_, &Model::conflictsChanged, this, &ConflictQuestion::follow);
    // Conflicts may already be there when the dialog is built, and no signal would announce them.
    follow();
}

QColor ConflictQuestion::destructiveColor(const QPalette& palette) {
    return vey::Contrast::readable(QColor(0xd7, 0x30, 0x2f), palette.color(QPalette::Button));
}

void ConflictQuestion::destructive() {
    // Starts from the button's own palette and changes only the text colour, so its other colours
    // stay.
    QPalette p = replace_->palette();
    p.setColor(QPalette::ButtonText, destructiveColor(palette()));
    replace_->setPalette(p);
}

void ConflictQuestion::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The look changed (light, dark): the red follows it.
    if (event->type() == QEvent::PaletteChange) destructive();
}

void ConflictQuestion::follow() {
    const QStringList& conflicts = model_.conflicts();
    if (conflicts.isEmpty()) {
        // The model has no conflicts left, so the finished handler must not clear them again.
        answered_ = true;
        if (isVisible()) done(QDialog::Rejected);
        answered_ = false;
        return;
    }
    const QString title = conflictTitle(conflicts);
    title_->setText(title);
    setWindowTitle(title);
    setAccessibleName(title);
    // If the list changes while the question is open, only the title is updated.
    if (!isVisible()) open();
}

}  // namespace plumo
