#pragma once

#include "batch/HistoryEntry.h"

#include <QAbstractListModel>

#include <vector>

namespace plumo {

// The history as a list for a view: one row per entry, in the given order. Rows drag out as the
// file they name (the output, else the source).
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        DetailRole,
        FailedRole,
        HelpPageRole,  // empty when the error has no install page
        OutputRole,    // empty when there is no output
        DraggedFileRole,
    };

    explicit HistoryListModel(QObject* parent = nullptr);

    void setEntries(const std::vector<HistoryEntry>& entries);
    const std::vector<HistoryEntry>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    std::vector<HistoryEntry> entries_;
};

}  // namespace plumo
