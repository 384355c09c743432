#pragma once

#include "Panels.h"

#include <QPointer>
#include <QWidget>

namespace plumo {

// The model's open and save panels as Qt's file dialogs, over the main window.
class FileDialogPanels : public Panels {
public:
    explicit FileDialogPanels(QWidget* parent = nullptr) : parent_(parent) {}

    std::optional<QStringList> open(const OpenPanelRequest& request) override;
    std::optional<QString> save(const SavePanelRequest& request) override;

    // The dialog's name filters for the offered types: one filter with every type first, then
    // one per type, then every file.
    static QStringList nameFilters(const std::vector<PanelType>& types);
    // A save dialog's: one per type written, nothing else.
    static QStringList saveFilters(const std::vector<PanelType>& types);
    // Where a dialog opens: the user's Pictures for media and folders, Documents for presets,
    // the home folder when those do not exist.
    static QString startFolder(const std::vector<PanelType>& types);

private:
    QPointer<QWidget> parent_;
};

}  // namespace plumo
