#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;

namespace plumo {

class ConflictQuestion;
class HomeView;
class Model;

// The main window's content: the sidebar of the three screens beside the selected screen, with
// the model's message above it.
class RootView : public QWidget {
public:
    explicit RootView(Model& model, QWidget* parent = nullptr);

    HomeView* home() const { return home_; }
    ConflictQuestion* conflictQuestion() const { return conflicts_; }

private:
    void showScreen();

    Model& model_;
    QListView* sidebar_;
    QStandardItemModel* screens_;
    QLabel* banner_;
    QStackedWidget* detail_;
    HomeView* home_ = nullptr;
    ConflictQuestion* conflicts_ = nullptr;
};

}  // namespace plumo
