#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace plumo {

class MissingTool;
class Model;
class PopupPicker;

// The settings window's content: where converted files go, the watched folders with their
// presets, and whether the two outside tools are there.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(Model& model, QWidget* parent = nullptr);

    // For tests: the parts a person reads and presses.
    PopupPicker* destination() const { return destination_; }
    QCheckBox* keepDates() const { return keepDates_; }
    QPushButton* addFolderButton() const { return addFolder_; }
    // The row of a watched folder, by its id's text; none when it is not listed.
    QWidget* folderRow(const QString& id) const;
    int folderRowCount() const;
    QLabel* webpState() const { return webpState_; }
    QLabel* ffmpegState() const { return ffmpegState_; }
    MissingTool* webpNotice() const { return webpNotice_; }
    MissingTool* ffmpegNotice() const { return ffmpegNotice_; }

    // The second destination choice: "Dans un dossier…", or "Dans « Name »" once one is set.
    static QString folderChoiceText(const std::optional<QString>& folder);

private:
    void refreshDestination();
    void refreshFolders();
    void refreshTools();

    Model& model_;
    PopupPicker* destination_;
    QCheckBox* keepDates_;
    QVBoxLayout* folders_;
    QPushButton* addFolder_;
    QLabel* webpState_;
    QLabel* ffmpegState_;
    MissingTool* webpNotice_;
    MissingTool* ffmpegNotice_;
};

}  // namespace plumo
