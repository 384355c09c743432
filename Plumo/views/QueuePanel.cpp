#include "QueuePanel.h"

#include "ViewText.h"

#include "FileManager.h"
#include "MetadataView.h"
#include "MissingTool.h"
#include "Model.h"
#include "QueueListModel.h"
#include "Thumbnails.h"
#include "QueueRow.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <numeric>

namespace plumo {

namespace {

// The part of a widget its ancestors let show (the screen scrolls the list, not the list itself).
QRect inSight(const QWidget* widget) {
    QRect r = widget->rect();
    for (const QWidget* a = widget->parentWidget(); a && !r.isEmpty(); a = a->parentWidget()) {
        r &= QRect(widget->mapFrom(a, QPoint(0, 0)), a->size());
        if (a->isWindow()) break;
    }
    return r;
}

// Where a popover may go: the window, within its screen's available part.
QRect infoArea(const QWidget* window) {
    QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (const QScreen* screen = window->screen()) {
        const QRect available = screen->availableGeometry();
        if (available.intersects(area)) area &= available;
    }
    return area;
}

}  // namespace

QueueListView::QueueListView(QWidget* parent) : QListView(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Opaque in the panel's colour: a row drawn again stops here, not at the textured screen.
    viewport()->setBackgroundRole(QPalette::AlternateBase);
    viewport()->setAutoFillBackground(true);
    setAccessibleName(ViewText::tr("Fichiers"));
}

std::vector<int> QueueListView::rowHeights() const {
    std::vector<int> heights;
    if (const auto* rows = qobject_cast<const QueueListModel*>(model())) {
        const QFont f = font();
        const int w = width();
        heights.reserve(size_t(rows->rowCount()));
        for (int r = 0; r < rows->rowCount(); ++r)
            heights.push_back(QueueRow::height(f, rows->item(r), w));
    }
    return heights;
}

QSize QueueListView::sizeHint() const {
    if (height_ < 0) {
        const std::vector<int> heights = rowHeights();
        height_ = std::accumulate(heights.begin(), heights.end(), 0);
    }
    return {200, height_ + 2 * frameWidth()};
}

void QueueListView::relayout() {
    height_ = -1;
    scheduleDelayedItemsLayout();
    updateGeometry();
}

void QueueListView::doItemsLayout() {
    QListView::doItemsLayout();
    laidOut_ = rowHeights();
}

void QueueListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles) {
    // QListView lays every row out again and draws every row in sight at each change, ten times
    // a second per working file during a batch. Here a change draws its own rows, and lays the
    // list out only when a row's height changed (a row failed, or its message did).
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    const auto* rows = qobject_cast<const QueueListModel*>(model());
    if (!roles.isEmpty() || !rows || !topLeft.isValid() || !bottomRight.isValid()) return;
    const QFont f = font();
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        if (size_t(r) >= laidOut_.size() ||
            QueueRow::height(f, rows->item(r), width()) != laidOut_[size_t(r)]) {
            relayout();
            return;
        }
    }
}

void QueueListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Wrapped errors take more lines when the list narrows.
    if (event->size().width() != event->oldSize().width()) relayout();
}

void QueueListView::keyPressEvent(QKeyEvent* event) {
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (menuKey && currentIndex().isValid()) {
        Q_EMIT menuRequested(currentIndex(),
                             viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        return;
    }
    QListView::keyPressEvent(event);
}

void QueueListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) Q_EMIT menuRequested(index, event->globalPos());
}

QueuePanel::QueuePanel(Model& model, const QColor& accent, QWidget* parent)
    : Panel(QString(), parent),
      model_(model),
      accent_(accent),
      thumbnails_(new Thumbnails(model, this)),
      rows_(new QueueListModel(model, this, thumbnails_)),
      delegate_(new QueueRow(this)),
      list_(new QueueListView(this)),
      progress_(new QProgressBar(this)),
      count_(new QLabel(this)),
      stop_(new QPushButton(ViewText::tr("Arrêter"), this)),
      clear_(new QPushButton(ViewText::tr("Vider la liste"), this)),
      convert_(new QPushButton(ViewText::tr("Convertir"), this)),
      spinner_(new QTimer(this)),
      progressTimer_(new QTimer(this)) {
    list_->setModel(rows_);
    list_->setItemDelegate(delegate_);
    body()->addWidget(list_);

    // Opaque like the rows: the count and the bar, drawn again ten times a second, stop here.
    auto* barRow = new QWidget(this);
    barRow->setBackgroundRole(QPalette::AlternateBase);
    barRow->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(barRow);
    bar->setContentsMargins(0, 0, 0, 0);
    progress_->setTextVisible(false);
    progress_->setAccessibleName(ViewText::tr("Progression"));
    progress_->setMaximumHeight(8);
    progress_->setMinimumWidth(160);
    count_->setForegroundRole(QPalette::PlaceholderText);
    stop_->setToolTip(ViewText::tr("Arrêter la conversion en cours"));
    convert_->setDefault(false);
    convert_->setAccessibleName(ViewText::tr("Convertir"));
    convert_->setToolTip(ViewText::tr("Convertir (Ctrl+↩)"));
    convert_->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
            " padding: 5px 16px; font-weight: 600; }"
            "QPushButton:focus { border: 2px solid palette(text); }"
            "QPushButton:disabled { background: palette(mid); color: palette(base); }")
            .arg(accent.name()));
    bar->addWidget(progress_, 1);
    bar->addWidget(count_);
    bar->addWidget(stop_);
    bar->addWidget(clear_);
    bar->addStretch(0);
    bar->addWidget(convert_);
    body()->addWidget(barRow);

    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (convert_->isEnabled() && convert_->isVisible()) convert_->click();
        });
    }
    connect(convert_, &QPushButton::clicked, this, [this] { model_.start(); });
    connect(clear_, &QPushButton::clicked, this, [this] { model_.clearQueue(); });
    connect(stop_, &QPushButton::clicked, this, [this] { model_.stop(); });
    connect(delegate_, &QueueRow::infoRequested, this, &QueuePanel::showInfo);
    connect(delegate_, &QueueRow::revealRequested, this, &QueuePanel::reveal);
    connect(delegate_, &QueueRow::helpRequested, this, &openHelpPage);
    connect(list_, &QueueListView::menuRequested, this, &QueuePanel::openMenu);
    // Return (or a double click) on an image's row opens its photo info.
    connect(list_, &QAbstractItemView::activated, this, &QueuePanel::showInfo);

    progressTimer_->setSingleShot(true);
    connect(progressTimer_, &QTimer::timeout, this, &QueuePanel::showProgress);
    spinner_->setInterval(80);
    connect(spinner_, &QTimer::timeout, this, [this] {
        delegate_->setSpinnerPhase(++phase_);
        // Only the working rows in sight are drawn again, not the whole screen behind them.
        const QRect seen = inSight(list_->viewport());
        if (seen.isEmpty()) return;
        const QModelIndex first = list_->indexAt(seen.topLeft());
        const int last = list_->indexAt(seen.bottomLeft()).isValid()
                             ? list_->indexAt(seen.bottomLeft()).row()
                             : rows_->rowCount() - 1;
        for (int r = first.isValid() ? first.row() : 0; r <= last; ++r) {
            if (rows_->item(r).state.is(QueueItem::State::Case::working))
                list_->viewport()->update(list_->visualRect(rows_->index(r)));
        }
    });

    connect(&model_, &Model::queueChanged, this, &QueuePanel::display);
    connect(&model_, &Model::runningChanged, this, &QueuePanel::display);
    connect(&model_, &Model::doneChanged, this, &QueuePanel::display);
    connect(&model_, &Model::stoppingChanged, this, &QueuePanel::display);
    connect(&model_, &Model::progressChanged, this, &QueuePanel::scheduleProgress);
    display();
}

void QueuePanel::display() {
    const auto& queue = model_.queue();
    setTitle(ViewText::tr("Fichiers (%1)").arg(queue.size()));
    const bool running = model_.running();
    bool waiting = false;
    int working = 0;
    int failed = 0;
    for (const QueueItem& item : queue) {
        waiting = waiting || item.state.is(QueueItem::State::Case::waiting);
        if (item.state.is(QueueItem::State::Case::working)) ++working;
        if (item.state.is(QueueItem::State::Case::failed)) ++failed;
    }
    progress_->setVisible(running);
    count_->setVisible(running);
    stop_->setVisible(running);
    stop_->setEnabled(!model_.stopping());
    clear_->setVisible(!running);
    if (running) {
        scheduleProgress();
    } else {
        shown_.invalidate();
    }
    convert_->setEnabled(!running && waiting);
    if (working > 0 && !spinner_->isActive()) spinner_->start();
    if (working == 0) spinner_->stop();
    // Only failed rows change height: lay the list out again when they or the rows change.
    const std::pair<size_t, int> shape{queue.size(), failed};
    if (shape != shape_) {
        shape_ = shape;
        list_->relayout();
    }
}

void QueuePanel::scheduleProgress() {
    // QProgressBar repaints at once on each new value; results and fractions come in bursts, so
    // the bar and its count catch up at most ten times a second. Never at once: the model's own
    // steps (running, then the count back to 0) end first.
    if (!model_.running() || progressTimer_->isActive()) return;
    const qint64 since = shown_.isValid() ? shown_.elapsed() : progressInterval;
    progressTimer_->start(int(std::max<qint64>(0, progressInterval - since)));
}

QueuePanel::BatchProgress QueuePanel::batchProgress() const {
    // The bar measures this batch: what it reported, and the share done of what it converts (a
    // file half converted counts one half).
    BatchProgress p;
    p.done = model_.done();
    p.total = p.done;
    for (const QueueItem& item : model_.queue()) {
        if (!item.state.is(QueueItem::State::Case::working)) continue;
        ++p.total;
        p.fraction += model_.progress(item.id).value_or(0.0);
    }
    p.fraction += p.done;
    return p;
}

void QueuePanel::showProgress() {
    progressTimer_->stop();
    shown_.start();
    const BatchProgress p = batchProgress();
    const int total = std::max(1, p.total);
    progress_->setRange(0, total * progressSteps);
    progress_->setValue(std::min(int(p.fraction * progressSteps), total * progressSteps));
    count_->setText(QStringLiteral("%1 / %2").arg(p.done).arg(p.total));
}

void QueuePanel::showInfo(const QModelIndex& index) {
    if (!index.isValid() || !QueueRow::hasInfo(rows_->item(index.row()))) return;
    if (info_) info_->close();
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(1, 1, 1, 1);
    auto* view = new MetadataView(rows_->item(index.row()).url, accent_, popover);
    column->addWidget(view);
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), popover);
    connect(close, &QShortcut::activated, popover, &QWidget::close);
    // Inside the window, whatever its size and wherever the row is: 420 × 420 when there is
    // room, smaller otherwise (the info scrolls), under the row or above it.
    const QRect row = list_->visualRect(index);
    const QRect rowOnScreen(list_->viewport()->mapToGlobal(row.topLeft()), row.size());
    const QRect area = infoArea(window());
    const int margin = 8;
    const int side = MetadataView::side;
    const QSize size(std::min(side, area.width() - 2 * margin), std::min(side, area.height() - 2 * margin));
    view->setFixedSize(std::max(size.width(), 120), std::max(size.height(), 120));
    popover->adjustSize();
    const QSize box = popover->size();
    int x = rowOnScreen.right() - box.width();
    int y = rowOnScreen.bottom() + 1;
    if (y + box.height() > area.bottom() - margin) y = rowOnScreen.top() - box.height();
    x = std::clamp(x, area.left() + margin, std::max(area.left() + margin, area.right() - margin - box.width()));
    y = std::clamp(y, area.top() + margin, std::max(area.top() + margin, area.bottom() - margin - box.height()));
    popover->move(x, y);
    info_ = popover;
    popover->show();
    // The keyboard scrolls the info at once.
    view->setFocus();
}

void QueuePanel::reveal(const QModelIndex& index) {
    if (!index.isValid()) return;
    const QueueItem& item = rows_->item(index.row());
    if (item.state.is(QueueItem::State::Case::done)) FileManager::showItem(item.state.output());
}

void QueuePanel::openMenu(const QModelIndex& index, const QPoint& globalPos) {
    const QueueItem item = rows_->item(index.row());
    QMenu menu(this);
    if (QueueRow::hasInfo(item))
        menu.addAction(ViewText::tr("Infos de la photo"), this,
                       [this, index] { showInfo(index); });
    if (item.state.is(QueueItem::State::Case::done))
        menu.addAction(ViewText::tr("Afficher dans le gestionnaire de fichiers"), this,
                       [this, index] { reveal(index); });
    const QString page = QueueRow::helpPage(item);
    if (!page.isEmpty())
        menu.addAction(ViewText::tr("Comment l’installer"), this, [page] { openHelpPage(page); });
    if (!menu.isEmpty()) menu.exec(globalPos);
}

}  // namespace plumo
