#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

namespace plumo {

class Model;

// "« photo.webp » existe déjà" for one name taken, "3 fichiers existent déjà" for more.
QString conflictTitle(const QStringList& conflicts);

// The question asked once for a batch whose output names exist, shown while the model has
// conflicts: keep both, replace, skip those files, or cancel (also Escape or closing it).
class ConflictQuestion : public QDialog {
    Q_OBJECT
public:
    ConflictQuestion(Model& model, QWidget* parent);

    QLabel* titleLabel() const { return title_; }
    QPushButton* keepBothButton() const { return keepBoth_; }
    QPushButton* replaceButton() const { return replace_; }
    QPushButton* skipButton() const { return skip_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The red of "Remplacer", readable on its button in the current look.
    static QColor destructiveColor(const QPalette& palette);

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void destructive();

    Model& model_;
    QLabel* title_;
    QPushButton* keepBoth_;
    QPushButton* replace_;
    QPushButton* skip_;
    QPushButton* cancel_;
    // Set while a button's own answer closes the dialog, so closing is not taken for cancel.
    bool answered_ = false;
};

}  // namespace plumo
