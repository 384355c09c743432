/*
 * Builds the window's content, a sidebar of screens beside a message banner and a stack of pages,
 * and keeps both sides in step with the model. A choice in the sidebar only calls
 * Model::setScreen(); the model's screenChanged then brings showScreen(), which moves the stack
 * and the sidebar. Rows and pages are both created in the order of allScreens, while showScreen()
 * uses the enum's value as their index: the two orders must agree, or a row would open another
 * screen's page.
 */
#include "RootView.h"

#include "ViewText.h"

#include "ConflictQuestion.h"
#include "HistoryView.h"
#include "HomeView.h"
#include "PresetsView.h"
#include "MessageBanner.h"
#include "Model.h"
#include "Screen.h"

#include "AppBackdrop.h"
#include "AppIdentity.h"
#include "AppSidebar.h"
#include "base/Tools.h"

#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace plumo {

namespace {

// The desktop theme's icon when it has one, else the drawing from the application's resources.
QIcon screenIcon(Screen screen) {
    switch (screen) {
        case Screen::convertir:
            return QIcon::fromTheme(QStringLiteral("image-x-generic"),
                                    QIcon(QStringLiteral(":/icons/screen-convertir.svg")));
        case Screen::prereglages:
            return QIcon::fromTheme(QStringLiteral("preferences-other"),
                                    QIcon(QStringLiteral(":/icons/screen-prereglages.svg")));
        case Screen::historique:
            return QIcon::fromTheme(QStringLiteral("document-open-recent"),
                                    QIcon(QStringLiteral(":/icons/screen-historique.svg")));
    }
    return {};
}

}  // namespace

RootView::RootView(Model& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      sidebar_(new QListView),
      screens_(new QStandardItemModel(this)),
      banner_(new MessageBanner(model, this)),
      detail_(new QStackedWidget) {
    setMinimumSize(860, 560);
    const vey::AppIdentity identity = vey::AppIdentity::plumo();

    // Created without a parent, like several widgets below: the layouts, the splitter and the
    // stack take ownership as they are added.
    auto* side = new QWidget;
    side->setObjectName(QStringLiteral("sidebar"));
    side->setMinimumWidth(160);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(4);
    sideColumn->addWidget(new vey::AppSidebarHeader(identity));
    for (const Screen screen : allScreens) {
        auto* row = new QStandardItem(screenIcon(screen), label(screen));
        row->setEditable(false);
        screens_->appendRow(row);
    }
    // Has to precede the connections below: setModel() gives the view a new selection model, and
    // signals connected to the former one would be lost.
    sidebar_->setModel(screens_);
    sidebar_->setAccessibleName(ViewText::tr("Écrans"));
    vey::appSidebar(*sidebar_, identity);
    sideColumn->addWidget(sidebar_, 1);
    sideColumn->addWidget(new vey::AppSidebarFooter(identity));

    auto* main = new QWidget;
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    mainColumn->addWidget(banner_);
    for (const Screen screen : allScreens) {
        auto* page = new vey::AppBackdrop(identity, QPalette::Base);
        page->setObjectName(QStringLiteral("screen-") + rawValue(screen));
        page->setAccessibleName(label(screen));
        if (screen == Screen::convertir) {
            // Kept in home_, unlike the two other views, which only their page holds.
            home_ = new HomeView(model_);
            page->setContent(home_);
        } else if (screen == Screen::prereglages) {
            page->setContent(new PresetsView(model_));
        } else {
            // Takes whatever is not named above: a screen added to allScreens would show the
            // history until it has its own branch.
            page->setContent(new HistoryView(model_));
        }
        detail_->addWidget(page);
    }
    mainColumn->addWidget(detail_, 1);

    auto* split = new QSplitter(Qt::Horizontal);
    // Neither side can be dragged down to nothing, so the sidebar stays within reach.
    split->setChildrenCollapsible(false);
    split->addWidget(side);
    split->addWidget(main);
    // Extra width goes to the main side when the window grows. The sizes below are shared out in
    // proportion to the real width.
    split->setStretchFactor(1, 1);
    split->setSizes({180, 820});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(sidebar_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) model_.setScreen(allScreens.at(current.row()));
            });
    // Assistive technology selects a row without making it current: the screen follows too.
    connect(sidebar_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // Holds only the newly selected rows: a plain deselection gives an empty list and
                // leaves the screen alone. A click may pass through both handlers, which then ask
                // for the same screen.
                const QModelIndexList rows = selected.indexes();
                if (rows.size() == 1 && rows.front().isValid())
                    model_.setScreen(allScreens.at(rows.front().row()));
            });
    connect(&model_, &Model::screenChanged, this, &RootView::showScreen);
    // The signal only tells of later changes, so the first screen is shown by hand.
    showScreen();
    conflicts_ = new ConflictQuestion(model_, this);
}

void RootView::showScreen() {
    // No screen selected shows the conversion screen.
    const Screen screen = model_.screen().value_or(Screen::convertir);
    const int row = static_cast<int>(screen);
    detail_->setCurrentIndex(row);
    // The sidebar is one column, so the row alone finds the entry.
    const QModelIndex index = screens_->index(row, 0);
    // Moving the current row calls setScreen() again through the handler above. The comparison
    // leaves the sidebar alone when it already agrees, as it does after a click.
    if (sidebar_->currentIndex() != index) sidebar_->setCurrentIndex(index);
    // One selected row, the current screen's, whichever way it was chosen.
    if (sidebar_->selectionModel()->selectedIndexes() != QModelIndexList{index})
        sidebar_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
}

}  // namespace plumo
