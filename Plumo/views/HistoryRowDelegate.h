#pragma once

#include <QStyledItemDelegate>

namespace plumo {

// Draws a history row: the symbol, the title, the detail (red when failed), the install link
// when the error has a page, and the reveal button when there is an output. Clicks on the link
// and the button are reported, not handled here.
class HistoryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit HistoryRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the reveal button and the install link sit in a row's rectangle (empty when absent).
    QRect revealRect(const QRect& row, const QModelIndex& index) const;
    QRect linkRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // The reveal button's help text.
    static QString revealHelp();

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

Q_SIGNALS:
    void revealRequested(const QString& output);
    void helpRequested(const QString& page);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    static constexpr int kPadding = 8;
    static constexpr int kSymbol = 18;
    static constexpr int kButton = 24;
};

}  // namespace plumo
