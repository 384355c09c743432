/*
 * Keeps its own copy of the model's queue and compares the two on each queueChanged, to tell views
 * the smallest change it can: changed runs, appended rows or a full reset. The lookups by id and
 * path and the name counts are derived from that copy and must follow whenever it changes.
 * Progress, the taken flag and pictures are not stored: their signals only name a row and a role,
 * and data() then asks the model or the thumbnails.
 */
#include "QueueListModel.h"

#include "ViewText.h"

#include "Model.h"
#include "Thumbnails.h"

#include "base/FilePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace plumo {

QueueListModel::QueueListModel(Model& model, QObject* parent, Thumbnails* thumbnails)
    : QAbstractListModel(parent), model_(model), thumbnails_(thumbnails) {
    rows_ = model.queue();
    indexRows(0);
    countNames();
    if (thumbnails_) {
        connect(thumbnails_, &Thumbnails::ready, this, [this](const QString& path) {
            // A picture comes for each of a thousand rows dropped: found by path, not searched.
            // A file dropped twice at once has two rows, and both show it.
            for (auto row = rowOfPath_.constFind(path);
                 row != rowOfPath_.constEnd() && row.key() == path; ++row)
                Q_EMIT dataChanged(index(*row), index(*row), {ThumbnailRole});
        });
        // Asked only after the connection is made, so that no answer can come before someone
        // listens.
        askThumbnails(0);
    }
    connect(&model_, &Model::queueChanged, this, &QueueListModel::sync);
    connect(&model_, &Model::itemTaken, this, [this](const QUuid& id) {
        const auto it = rowOf_.constFind(id);
        // An id that is not in this copy of the queue is ignored.
        if (it == rowOf_.constEnd()) return;
        const QModelIndex i = index(*it);
        // The spoken text is told too, since its wording depends on whether the item was taken.
        Q_EMIT dataChanged(i, i, {TakenRole, Qt::AccessibleTextRole});
    });
    connect(&model_, &Model::progressChanged, this, [this](const QUuid& id, double) {
        const auto it = rowOf_.constFind(id);
        if (it == rowOf_.constEnd()) return;
        const QModelIndex i = index(*it);
        Q_EMIT dataChanged(i, i, {ProgressRole});
    });
}

// Items are matched by id and position. Going from A, B, C to A, B, C, D keeps the three rows and
// inserts row 3; going to A, C differs at row 1 and resets the list. A shorter queue resets it
// even when the remaining ids match.
void QueueListModel::sync() {
    const std::vector<QueueItem>& next = model_.queue();
    const size_t common = std::min(rows_.size(), next.size());
    bool sameItems = true;
    for (size_t r = 0; r < common && sameItems; ++r) sameItems = rows_[r].id == next[r].id;
    if (!sameItems || next.size() < rows_.size()) {
        beginResetModel();
        rows_ = next;
        indexRows(0);
        endResetModel();
        // Counting may emit dataChanged, so it waits until the reset has ended.
        countNames();
        askThumbnails(0);
        return;
    }
    // The same items, their states changed, and maybe new ones at the end. Each run of changed
    // rows is told once, so a result repaints its row only.
    int run = -1;
    // Runs one step past the common rows, where nothing counts as changed, to close a run that
    // reaches the last one. With rows 1 and 2 of 3 changed, the run opens at 1 and is told as 1 to
    // 2 when r is 3.
    for (size_t r = 0; r <= common; ++r) {
        const bool changed = r < common && !(rows_[r].state == next[r].state);
        if (changed) {
            rows_[r].state = next[r].state;
            if (run < 0) run = int(r);
        } else if (run >= 0) {
            // No roles are given, meaning that anything may have changed: QueueListView compares
            // row heights only for such a signal.
            Q_EMIT dataChanged(index(run), index(int(r) - 1));
            run = -1;
        }
    }
    if (next.size() > common) {
        // Both ends are inclusive: growing from 3 rows to 5 announces 3 to 4. The copy and its
        // lookups must grow before endInsertRows, when views start asking for the new rows.
        beginInsertRows({}, int(common), int(next.size()) - 1);
        rows_.insert(rows_.end(), next.begin() + qsizetype(common), next.end());
        indexRows(common);
        endInsertRows();
        countNames(common);
        askThumbnails(common);
    }
}

// A start above 0 is right only after an append, when the earlier rows keep their numbers. One
// path may map to several rows, an id to one.
void QueueListModel::indexRows(size_t from) {
    if (from == 0) {
        rowOf_.clear();
        rowOfPath_.clear();
    }
    for (size_t r = from; r < rows_.size(); ++r) {
        rowOf_.insert(rows_[r].id, int(r));
        rowOfPath_.insert(rows_[r].url, int(r));
    }
}

void QueueListModel::askThumbnails(size_t first) {
    if (!thumbnails_) return;
    for (size_t r = first; r < rows_.size(); ++r) thumbnails_->request(rows_[r].url);
}

void QueueListModel::countNames(size_t from) {
    // Rows appended (a folder's batches, one after another) are counted alone, so that filling
    // a long queue stays linear.
    if (from == 0) nameCounts_.clear();
    QSet<QString> shared = from == 0 ? QSet<QString>() : sharedNames_;
    for (size_t r = from; r < rows_.size(); ++r) {
        const QString name = FilePaths::fileName(rows_[r].url);
        // A name becomes shared at its second row; further rows with it change nothing.
        if (++nameCounts_[name] == 2) shared.insert(name);
    }
    if (shared == sharedNames_) return;
    // The new set is stored before any signal, because a view answering it reads sharedNames_
    // through sharedFolder.
    const QSet<QString> before = std::exchange(sharedNames_, shared);
    // All rows are checked, even after an append: a new file can make an old row's name shared,
    // and that row must then show its folder.
    for (int r = 0; r < int(rows_.size()); ++r) {
        const QString name = FilePaths::fileName(rows_[size_t(r)].url);
        if (before.contains(name) != shared.contains(name))
            Q_EMIT dataChanged(index(r), index(r), {FolderRole});
    }
}

QString QueueListModel::sharedFolder(int row) const {
    const QString& url = item(row).url;
    if (!sharedNames_.contains(FilePaths::fileName(url))) return {};
    QString folder = QFileInfo(url).path();
    const QString home = QDir::homePath();
    // The slash keeps sibling folders out: with home /home/u, /home/u/Images becomes ~/Images but
    // /home/u2 stays whole.
    if (folder == home || folder.startsWith(home + QLatin1Char('/')))
        folder = QLatin1Char('~') + folder.mid(home.size());
    return folder;
}

int QueueListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QString QueueListModel::spoken(int row) const {
    const QueueItem& it = item(row);
    QString name = FilePaths::fileName(it.url);
    const QString folder = sharedFolder(row);
    if (!folder.isEmpty()) name += QStringLiteral(" (") + folder + QStringLiteral(")");
    switch (it.state.kind()) {
        case QueueItem::State::Case::waiting:
            return name + ViewText::tr(", en attente");
        // The working state also covers items that still wait for a worker; taken() tells the two
        // apart.
        case QueueItem::State::Case::working:
            return name + (model_.taken(it.id) ? ViewText::tr(", en cours")
                                                : ViewText::tr(", en attente d’une place"));
        case QueueItem::State::Case::failed:
            return name + ViewText::tr(", échec : ") + it.state.text();
        case QueueItem::State::Case::done: {
            QString s =
                name + ViewText::tr(", converti en ") + FilePaths::fileName(it.state.output());
            if (it.state.saving())
                s += QStringLiteral(" (") + *it.state.saving() + QStringLiteral(")");
            return s;
        }
    }
    // Reached only for a state the switch does not list.
    return name;
}

QString QueueListModel::draggedFile(int row) const {
    const QueueItem& it = item(row);
    return it.state.is(QueueItem::State::Case::done) ? it.state.output() : it.url;
}

QVariant QueueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const QueueItem& it = item(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return FilePaths::fileName(it.url);
        case Qt::AccessibleTextRole:
            return spoken(index.row());
        case Qt::ToolTipRole:
            return it.url;
        case PathRole:
            return it.url;
        case CaseRole:
            return static_cast<int>(it.state.kind());
        case ProgressRole: {
            const std::optional<double> p = model_.progress(it.id);
            // No progress gives an invalid value, which a reader can tell from a fraction of 0.
            return p ? QVariant(*p) : QVariant();
        }
        case TakenRole:
            return model_.taken(it.id);
        case FolderRole:
            return sharedFolder(index.row());
        case ThumbnailRole:
            return thumbnails_ ? QVariant(thumbnails_->image(it.url)) : QVariant();
        default:
            return {};
    }
}

Qt::ItemFlags QueueListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList QueueListModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

// The files are settled at the time of the call: an item that finishes later still goes out as its
// source. The caller owns the returned object.
QMimeData* QueueListModel::mimeData(const QModelIndexList& indexes) const {
    QList<QUrl> urls;
    for (const QModelIndex& i : indexes)
        if (i.isValid()) urls << QUrl::fromLocalFile(draggedFile(i.row()));
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

}  // namespace plumo
