#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QPushButton;

namespace plumo {

class HistoryListModel;
class HistoryRowDelegate;
class Model;
class Panel;

// The "Historique" screen: every result of the model's history, newest first, a button to clear
// it, and per row the install help of a missing tool and the reveal of the output.
class HistoryView : public QWidget {
    Q_OBJECT
public:
    explicit HistoryView(Model& model, QWidget* parent = nullptr);

    // For tests: the parts a person reads and presses.
    QPushButton* clearButton() const { return clear_; }
    QLabel* emptyText() const { return empty_; }
    Panel* panel() const { return panel_; }
    QListView* list() const { return list_; }
    HistoryListModel* rows() const { return rows_; }
    HistoryRowDelegate* delegate() const { return delegate_; }

    // Where the reveal button sends its output: the file manager, unless a test says otherwise.
    void setRevealer(std::function<void(const QString& output)> revealer) {
        revealer_ = std::move(revealer);
    }

    // "N conversions", the plural for every count.
    static QString panelTitle(qsizetype count);

Q_SIGNALS:
    // A reveal button was pressed (after the file manager was asked).
    void revealed(const QString& output);

private:
    void refresh();
    void fitList();
    void reveal(const QString& output);

    Model& model_;
    QPushButton* clear_;
    QLabel* empty_;
    Panel* panel_;
    QListView* list_;
    HistoryListModel* rows_;
    HistoryRowDelegate* delegate_;
    std::function<void(const QString&)> revealer_;
};

}  // namespace plumo
