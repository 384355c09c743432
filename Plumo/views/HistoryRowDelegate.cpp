/*
 * Paints history rows and turns clicks on their painted parts into signals, with no widget per
 * row. The data comes from the model's roles, and an empty output or help page role means that the
 * button or the link is absent. revealRect and linkRect serve as hit areas for the mouse, so they
 * must agree with what paint draws; sizeHint has to reserve the same lines and gaps.
 */
#include "HistoryRowDelegate.h"

#include "ViewText.h"

#include "Fonts.h"
#include "HistoryListModel.h"
#include "Icons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

namespace plumo {

namespace {

// Looked up on first use and then kept. paint draws this text and linkRect measures it, so the
// clickable width follows the wording.
const QString& linkText() {
    static const QString text = ViewText::tr("Comment l’installer");
    return text;
}

QColor failureRed(bool dark) { return dark ? QColor(255, 105, 97) : QColor(215, 0, 21); }
QColor successGreen(bool dark) { return dark ? QColor(48, 209, 88) : QColor(36, 138, 61); }

// Judged by the window colour's lightness: white is 1.0 and counts as light, a grey of 0.2 as
// dark.
bool darkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

}  // namespace

HistoryRowDelegate::HistoryRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// With a title 18 high and a caption 15 high, a plain row is 18 + 2 + 15 = 35, plus 16 of padding,
// so 51. A help page adds 2 + 15 and makes it 68. The button's height is the least the content can
// have.
QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QFontMetrics title(option.font);
    const QFontMetrics caption(Fonts::caption(option.font));
    int height = title.height() + 2 + caption.height();
    if (!index.data(HistoryListModel::HelpPageRole).toString().isEmpty())
        height += 2 + caption.height();
    return {option.rect.width(), std::max(height, kButton) + 2 * kPadding};
}

// Expects the row already reduced by kPadding, as its callers here pass it. For a row running from
// x 0 to 399 the button starts at 375. The empty rectangle returned without an output contains no
// point, so hit tests need no separate check.
QRect HistoryRowDelegate::revealRect(const QRect& row, const QModelIndex& index) const {
    if (index.data(HistoryListModel::OutputRole).toString().isEmpty()) return {};
    return {row.right() - kButton, row.center().y() - kButton / 2, kButton, kButton};
}

// Takes the full, unpadded option, unlike revealRect, and adds the padding itself. The top repeats
// the steps of y in paint: for a row at 100, with heights 18 and 15, it is 100 + 8 + 18 + 2 + 15 +
// 2 = 145. Change one and the other must follow, or clicks miss the drawn link.
QRect HistoryRowDelegate::linkRect(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    if (index.data(HistoryListModel::HelpPageRole).toString().isEmpty()) return {};
    const QFontMetrics title(option.font);
    const QFont captionFont = Fonts::caption(option.font);
    const QFontMetrics caption(captionFont);
    const int left = option.rect.left() + kSymbol + 10;
    const int top = option.rect.top() + kPadding + title.height() + 2 + caption.height() + 2;
    return {left, top, caption.horizontalAdvance(linkText()), caption.height()};
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The painter is shared with the rest of the view; font and pen changes must be undone by the
    // restore at the end.
    painter->save();
    const QPalette& palette = option.palette;
    const bool dark = darkPalette(palette);
    if (option.state & QStyle::State_Selected) {
        QColor ground = palette.color(QPalette::Highlight);
        // A faint tint rather than the full highlight, since the text keeps its normal colours on
        // a selected row.
        ground.setAlphaF(0.18);
        painter->fillRect(option.rect, ground);
    }
    const bool failed = index.data(HistoryListModel::FailedRole).toBool();
    const QRect row = option.rect.adjusted(0, kPadding, 0, -kPadding);

    const QColor symbolColour = failed ? failureRed(dark) : successGreen(dark);
    const QIcon symbol =
        Icons::tinted(failed ? Icons::Symbol::warning : Icons::Symbol::checkmark, symbolColour);
    symbol.paint(painter, QRect(row.left(), row.center().y() - kSymbol / 2, kSymbol, kSymbol));

    const QRect reveal = revealRect(row, index);
    const int textLeft = row.left() + kSymbol + 10;
    // Text stops 8 pixels before the button, or runs to the row's edge when there is none.
    const int textRight = (reveal.isNull() ? row.right() : reveal.left() - 8);
    const QFontMetrics titleMetrics(option.font);
    const QFont captionFont = Fonts::caption(option.font);
    const QFontMetrics captionMetrics(captionFont);
    // A very narrow row would give a negative width; zero is the floor.
    const int width = std::max(0, textRight - textLeft);

    int y = row.top();
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::Text));
    // Cut in the middle, so the start of the source's name and the end of the output's stay
    // readable.
    painter->drawText(QRect(textLeft, y, width, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(HistoryListModel::TitleRole).toString(),
                                              Qt::ElideMiddle, width));
    y += titleMetrics.height() + 2;
    painter->setFont(captionFont);
    painter->setPen(failed ? failureRed(dark) : palette.color(QPalette::PlaceholderText));
    painter->drawText(QRect(textLeft, y, width, captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(HistoryListModel::DetailRole).toString(),
                                                Qt::ElideRight, width));
    y += captionMetrics.height() + 2;
    if (!index.data(HistoryListModel::HelpPageRole).toString().isEmpty()) {
        QFont linkFont = captionFont;
        linkFont.setUnderline(true);
        painter->setFont(linkFont);
        painter->setPen(palette.color(QPalette::Link));
        painter->drawText(QRect(textLeft, y, width, captionMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, linkText());
    }
    if (!reveal.isNull()) {
        const QIcon search =
            Icons::tinted(Icons::Symbol::search, palette.color(QPalette::PlaceholderText));
        // Leaves a 16-pixel icon inside the 24-pixel click area.
        search.paint(painter, reveal.adjusted(4, 4, -4, -4));
    }
    // The divider under every row, the last one too.
    QColor divider = palette.color(QPalette::Text);
    divider.setAlphaF(0.12);
    painter->setPen(divider);
    // Drawn on the full rectangle, below the padding, so it sits on the border between two rows.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QString HistoryRowDelegate::revealHelp() {
    return ViewText::tr("Afficher dans le gestionnaire de fichiers");
}

bool HistoryRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QRect row = option.rect.adjusted(0, kPadding, 0, -kPadding);
    // Only the button has its own tooltip; elsewhere the base class shows the model's ToolTipRole.
    if (event->type() == QEvent::ToolTip && revealRect(row, index).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), revealHelp(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool HistoryRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Acts on release, so one click emits one request. Returning true marks the event as handled
    // and keeps it from the base class.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const QRect row = option.rect.adjusted(0, kPadding, 0, -kPadding);
        if (revealRect(row, index).contains(at)) {
            Q_EMIT revealRequested(index.data(HistoryListModel::OutputRole).toString());
            return true;
        }
        if (linkRect(option, index).contains(at)) {
            Q_EMIT helpRequested(index.data(HistoryListModel::HelpPageRole).toString());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace plumo
