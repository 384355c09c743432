#pragma once

#include "QueueItem.h"

#include <QStyledItemDelegate>

namespace plumo {

// One file of the queue panel, drawn: the kind or result icon, the name cut in the middle, the
// status on the trailing side (a spinner or its progress while working, the output and saving
// when done, the error and its install link when failed), and the photo-info button of images.
// A row is one element for assistive technology; its buttons are also in its context menu.
class QueueRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QueueRow(QObject* parent = nullptr);

    // Where the parts of a row go.
    struct Parts {
        QRect icon, name, status, help, reveal, info, progress;
    };
    static Parts parts(const QRect& row, const QFont& font, const QueueItem& item);
    static int height(const QFont& font, const QueueItem& item, int width);
    // "→ photo.webp · −75 %" for a done item, the error for a failed one, else nothing.
    static QString statusText(const QueueItem& item);
    static QString helpPage(const QueueItem& item);
    static bool hasInfo(const QueueItem& item);

    // The turn of the working rows' spinners, advanced by the panel's timer.
    void setSpinnerPhase(int phase) { phase_ = phase; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    static constexpr int iconSide = 18;

Q_SIGNALS:
    void infoRequested(const QModelIndex& index);
    void revealRequested(const QModelIndex& index);
    void helpRequested(const QString& page);

private:
    int phase_ = 0;
};

}  // namespace plumo
