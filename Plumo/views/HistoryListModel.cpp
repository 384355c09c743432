#include "HistoryListModel.h"

#include "HistoryRow.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace plumo {

HistoryListModel::HistoryListModel(QObject* parent) : QAbstractListModel(parent) {}

void HistoryListModel::setEntries(const std::vector<HistoryEntry>& entries) {
    // A result of a running batch or a watched folder comes in at the top: insert its rows
    // rather than reset, so a long history is not laid out again for each new entry, and copy
    // only those, not the whole history once per result.
    if (entries.size() > entries_.size() &&
        std::equal(entries_.begin(), entries_.end(), entries.end() - qsizetype(entries_.size()))) {
        const auto added = entries.begin() + qsizetype(entries.size() - entries_.size());
        beginInsertRows({}, 0, int(entries.size() - entries_.size()) - 1);
        entries_.insert(entries_.begin(), entries.begin(), added);
        endInsertRows();
        return;
    }
    if (entries == entries_) return;
    beginResetModel();
    entries_ = entries;
    endResetModel();
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const HistoryEntry& entry = entries_[size_t(index.row())];
    switch (role) {
        case TitleRole:
            return HistoryRow::title(entry);
        case DetailRole:
            return HistoryRow::detail(entry);
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return HistoryRow::title(entry) + QStringLiteral(", ") + HistoryRow::detail(entry);
        case Qt::ToolTipRole:
            // The detail may be cut on screen; the whole sentence is a hover away.
            return entry.error ? *entry.error : HistoryRow::draggedFile(entry);
        case FailedRole:
            return HistoryRow::failed(entry);
        case HelpPageRole:
            return HistoryRow::helpPage(entry).value_or(QString());
        case OutputRole:
            return entry.output.value_or(QString());
        case DraggedFileRole:
            return HistoryRow::draggedFile(entry);
        default:
            return {};
    }
}

Qt::ItemFlags HistoryListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList HistoryListModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* HistoryListModel::mimeData(const QModelIndexList& indexes) const {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid()) continue;
        // A file that cannot be read drags as an empty item rather than a dead link.
        const QString path = index.data(DraggedFileRole).toString();
        if (QFileInfo(path).isReadable()) urls << QUrl::fromLocalFile(path);
    }
    data->setUrls(urls);
    return data;
}

Qt::DropActions HistoryListModel::supportedDragActions() const { return Qt::CopyAction; }

}  // namespace plumo
