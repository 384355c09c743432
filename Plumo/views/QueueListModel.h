#pragma once

#include "QueueItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <vector>

class QMimeData;

namespace plumo {

class Model;
class Thumbnails;

// The model's queue as a list for the queue panel: one row per item, following the model's
// changes row by row so that a result repaints one row, not a thousand.
class QueueListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PathRole = Qt::UserRole + 1,  // the source file
        CaseRole,                     // QueueItem::State::Case as an int
        ProgressRole,                 // the working item's fraction, or invalid
        TakenRole,                    // a working item a worker took (bool)
        FolderRole,                   // the source's folder, when another row has its name
        ThumbnailRole,                // the file's small picture (QImage), once made
    };

    // `thumbnails`, when given, is asked for each row's picture as rows arrive.
    explicit QueueListModel(Model& model, QObject* parent = nullptr,
                            Thumbnails* thumbnails = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // A row dragged out carries its output when done, else its source.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    const QueueItem& item(int row) const { return rows_[size_t(row)]; }
    // What a row is read as by assistive technology: name and status in one phrase.
    QString spoken(int row) const;
    // The file a row stands for when it is dragged out.
    QString draggedFile(int row) const;

    // "~/Images/2025" for a row whose file name another row shares, else empty: two rows of
    // the same name are told apart by their folders.
    QString sharedFolder(int row) const;

private:
    void sync();
    // Counts the names of the rows from `from` on (all of them from 0); rows whose sharing
    // changed are told.
    void countNames(size_t from = 0);

    // Finds the rows from `from` on by id and by path (all of them from 0).
    void indexRows(size_t from);
    // Asks for the pictures of rows from `first` on.
    void askThumbnails(size_t first);

    Model& model_;
    Thumbnails* thumbnails_;
    std::vector<QueueItem> rows_;
    QHash<QUuid, int> rowOf_;
    QMultiHash<QString, int> rowOfPath_;
    QHash<QString, int> nameCounts_;
    QSet<QString> sharedNames_;
};

}  // namespace plumo
