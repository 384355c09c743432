#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace plumo {

class Model;
class Panel;
struct Preset;

// The "Préréglages" screen: save the current settings under a name, and for every preset use,
// export or (for the user's own) delete it; import preset files.
class PresetsView : public QWidget {
    Q_OBJECT
public:
    explicit PresetsView(Model& model, QWidget* parent = nullptr);

    // For tests: the parts a person types in and presses.
    QLineEdit* nameField() const { return name_; }
    QPushButton* saveButton() const { return save_; }
    QLabel* currentSummary() const { return summary_; }
    QPushButton* importButton() const { return import_; }
    // The row of a preset, by id; none when it is not listed.
    QWidget* row(const QString& id) const;

    // The name as saved: spaces and tabs trimmed at both ends, line breaks kept.
    static QString trimmedName(const QString& text);

private:
    void save();
    void refreshRows();
    void refreshSummary();
    QWidget* makeRow(const Preset& preset, bool builtIn);

    Model& model_;
    QLineEdit* name_;
    QPushButton* save_;
    QLabel* summary_;
    Panel* all_;
    QVBoxLayout* rows_;
    QPushButton* import_;
};

}  // namespace plumo
