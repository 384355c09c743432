/*
 * Shows the conversion history as a scrolling list with a clear button, or a short message when it
 * is empty. The Model owns the history: its historyChanged signal runs refresh, which copies the
 * entries into the list model, switches between list and message, and fits the panel's height.
 * Requests from the delegate's button and link, and from activating a row, end in reveal or
 * openHelpPage.
 */
#include "HistoryView.h"

#include "ViewText.h"

#include "FileManager.h"
#include "HistoryListModel.h"
#include "HistoryRowDelegate.h"
#include "MissingTool.h"
#include "Model.h"
#include "Panel.h"
#include "ScreenColumn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace plumo {

QString HistoryView::panelTitle(qsizetype count) {
    return QString::number(count) + QStringLiteral(" conversions");
}

HistoryView::HistoryView(Model& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      clear_(new QPushButton(ViewText::tr("Effacer l’historique"))),
      empty_(new QLabel(ViewText::tr("Rien pour l’instant : chaque conversion arrive ici."))),
      panel_(new Panel(panelTitle(0))),
      list_(new QListView),
      rows_(new HistoryListModel(this)),
      delegate_(new HistoryRowDelegate(this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const ScreenColumn screen = ScreenColumn::make(this, false);
    outer->addWidget(screen.backdrop);

    auto* header = new QHBoxLayout;
    header->addWidget(screenTitle(ViewText::tr("Historique"), this));
    header->addStretch(1);
    clear_->setAccessibleName(clear_->text());
    header->addWidget(clear_);
    screen.column->addLayout(header);

    empty_->setForegroundRole(QPalette::PlaceholderText);
    empty_->setWordWrap(true);
    screen.column->addWidget(empty_);

    // A list view rather than a widget per row: thousands of entries stay smooth.
    list_->setModel(rows_);
    // The list takes ownership of neither its model nor its delegate; both are children of this
    // view.
    list_->setItemDelegate(delegate_);
    // Rows with an install link are taller; with uniform sizes one row's height would be used for
    // all of them.
    list_->setUniformItemSizes(false);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setDragEnabled(true);
    list_->setDragDropMode(QAbstractItemView::DragOnly);
    list_->setDefaultDropAction(Qt::CopyAction);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMouseTracking(true);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAccessibleName(ViewText::tr("Historique"));
    list_->setObjectName(QStringLiteral("historyList"));
    panel_->body()->addWidget(list_);
    // The panel takes the height left and its list scrolls; a short history's panel ends with
    // its last row (fitList), the space below staying empty.
    screen.column->addWidget(panel_, 1);
    screen.column->addStretch(0);

    // Only the model is told to clear; the view's rows change in refresh, once historyChanged
    // arrives.
    connect(clear_, &QPushButton::clicked, this, [this] { model_.clearHistory(); });
    connect(delegate_, &HistoryRowDelegate::revealRequested, this, &HistoryView::reveal);
    connect(delegate_, &HistoryRowDelegate::helpRequested, this, &openHelpPage);
    // Return on a row does what its button or link would.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) {
        const QString output = index.data(HistoryListModel::OutputRole).toString();
        // The output comes first: a row with both an output and a help page reveals the file.
        if (!output.isEmpty()) {
            reveal(output);
            return;
        }
        const QString page = index.data(HistoryListModel::HelpPageRole).toString();
        if (!page.isEmpty()) openHelpPage(page);
    });
    connect(&model_, &Model::historyChanged, this, &HistoryView::refresh);
    // Fills the view with the history already there, without waiting for a first change.
    refresh();
}

void HistoryView::refresh() {
    const auto& history = model_.history();
    // Must come before fitList, which measures the rows held by this model.
    rows_->setEntries(history);
    const bool empty = history.empty();
    clear_->setVisible(!empty);
    empty_->setVisible(empty);
    panel_->setVisible(!empty);
    panel_->setTitle(panelTitle(qsizetype(history.size())));
    fitList();
}

void HistoryView::fitList() {
    // A short history gets a panel its size; a long one scrolls inside the screen's height.
    int height = 2 * list_->frameWidth();
    // Both limits keep the measuring short however long the history is. Three rows of 51 give 153;
    // with rows of 68 the sum stops at 59 rows, at 4012, the first total to reach 4000.
    const int rows = std::min(rows_->rowCount(), 64);
    for (int row = 0; row < rows && height < 4000; ++row) height += list_->sizeHintForRow(row);
    // An empty history measures 0, as the list has no frame; the limit is kept at 1 or more. The
    // panel gets the same height plus its own chrome, so the two end together.
    list_->setMaximumHeight(std::max(height, 1));
    panel_->setMaximumHeight(std::max(height, 1) + panel_->chromeHeight());
}

// A revealer_ that is set replaces the file manager. The signal follows in both cases and says
// that the reveal was asked for, not that a window opened: showItem returns before any answer.
void HistoryView::reveal(const QString& output) {
    if (revealer_) {
        revealer_(output);
    } else {
        FileManager::showItem(output);
    }
    Q_EMIT revealed(output);
}

}  // namespace plumo
