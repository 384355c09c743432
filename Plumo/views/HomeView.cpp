/*
 * Builds the conversion screen as one scrollable column and keeps it in step with the model. The
 * constructor creates the parts from top to bottom, then wires them in two directions: requests
 * from the drop zone go to the model, and the model's signals update what is visible. Each
 * follower is also run once by hand, because a signal reports later changes and not the state the
 * model already has.
 */
#include "HomeView.h"

#include "ViewText.h"

#include "DesktopMotion.h"
#include "DropZone.h"
#include "Fonts.h"
#include "Greeting.h"
#include "MediaInFolders.h"
#include "Model.h"
#include "QueuePanel.h"
#include "ScreenColumn.h"
#include "SettingsPanel.h"

#include "AppIdentity.h"
#include "batch/HistoryEntry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace plumo {

HomeView::HomeView(Model& model, QWidget* parent) : QScrollArea(parent), model_(model) {
    const QColor accent = vey::AppIdentity::plumo().accent;
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(ViewText::tr("Écran de conversion"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The backdrop's texture shows through.
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The style sheet covers the scroll area, while the viewport is a separate widget that could
    // fill its own background, so both are turned off.
    viewport()->setAutoFillBackground(false);

    // Made without a parent: setWidget() below takes ownership of the page and everything laid out
    // in it.
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(28, 24, 28, 24);
    auto* column = new QVBoxLayout;
    column->setSpacing(18);
    auto* content = new QWidget(page);
    // A comfortable reading width, centred in a wider window.
    content->setMaximumWidth(maxWidth);
    content->setLayout(column);
    column->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content, 1, Qt::AlignTop);
    // The 28 here matches the left and right margins given to `outer`; change them together.
    centreColumn(page, outer, maxWidth, 28);

    greeting_ = new Greeting(hello(sharedUserName()), content);
    DesktopMotion::ask(greeting_, [g = greeting_](bool reduce) { g->setReduceMotion(reduce); });
    summary_ = new QLabel(content);
    summary_->setFont(Fonts::title3(font()));
    summary_->setWordWrap(true);
    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(greeting_);
    header->addWidget(summary_);
    column->addLayout(header);

    drop_ = new DropZone(accent, content);
    column->addWidget(drop_);
    settings_ = new SettingsPanel(model, content);
    column->addWidget(settings_);
    queue_ = new QueuePanel(model, accent, content);
    column->addWidget(queue_);
    // Takes the spare height, so the parts stay packed at the top when the queue is hidden.
    column->addStretch(1);
    setWidget(page);
    // setWidget turns the page's own background on; the backdrop is to show through it.
    page->setAutoFillBackground(false);

    connect(drop_, &DropZone::dropped, this,
            [this](const QStringList& paths) { addWithFolders(model_, paths); });
    connect(drop_, &DropZone::addRequested, this, [this] { model_.addWithPanel(); });
    connect(drop_, &DropZone::addFolderRequested, this, [this] { addFolderWithPanel(model_); });
    const auto followTools = [this] { drop_->setFFmpeg(model_.ffmpeg().has_value()); };
    connect(&model_, &Model::ffmpegChanged, this, followTools);
    followTools();
    // With an empty queue the panel is hidden, not destroyed, so queuePanel() stays valid.
    const auto followQueue = [this] { queue_->setVisible(!model_.queue().empty()); };
    connect(&model_, &Model::queueChanged, this, followQueue);
    followQueue();
    connect(&model_, &Model::lastBatchChanged, this, &HomeView::displaySummary);
    displaySummary();
}

// Without a message for the last batch, the label is emptied and hidden and the greeting drops its
// attention state; all three follow the same optional, so they can't disagree.
void HomeView::displaySummary() {
    const std::optional<QString> message = attention(model_.lastBatch());
    greeting_->setAttention(message.has_value());
    summary_->setText(message.value_or(QString()));
    summary_->setVisible(message.has_value());
}

}  // namespace plumo
