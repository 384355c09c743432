#pragma once

#include "Panel.h"

#include <QColor>
#include <QElapsedTimer>
#include <QListView>
#include <QPointer>

#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace plumo {

class Model;
class QueueListModel;
class Thumbnails;
class QueueRow;

// The queue's list: as tall as its rows (the screen scrolls, not the list), rows dragged out as
// files, and the rows' buttons in a context menu for the keyboard.
class QueueListView : public QListView {
    Q_OBJECT
public:
    explicit QueueListView(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Lays the rows out again after their heights changed.
    void relayout();
    void doItemsLayout() override;

Q_SIGNALS:
    void menuRequested(const QModelIndex& index, const QPoint& globalPos);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Each row's height as the delegate sizes it now.
    std::vector<int> rowHeights() const;
    // The rows' total height, measured again after relayout().
    mutable int height_ = -1;
    // Each row's height when the list was last laid out.
    std::vector<int> laidOut_;
};

// "Fichiers (N)": the rows of the queue, then the batch's progress with "Arrêter" while it
// runs or "Vider la liste", and "Convertir".
class QueuePanel : public Panel {
    Q_OBJECT
public:
    QueuePanel(Model& model, const QColor& accent, QWidget* parent = nullptr);

    QueueListView* list() const { return list_; }
    QueueListModel* rows() const { return rows_; }
    // The rows' small pictures.
    Thumbnails* thumbnails() const { return thumbnails_; }
    QProgressBar* progress() const { return progress_; }
    QLabel* count() const { return count_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* convertButton() const { return convert_; }
    // The photo-info popover of a row, when one is open (QueueRow's `showInfo`).
    QWidget* infoPopover() const { return info_; }
    void showInfo(const QModelIndex& index);

    // How often at most the batch's bar and count are drawn again, in milliseconds.
    static constexpr int progressInterval = 100;
    // The bar's steps per file.
    static constexpr int progressSteps = 1000;

    // This batch: files reported, files in it, and files done counting each working one's
    // fraction.
    struct BatchProgress {
        int done = 0;
        int total = 0;
        double fraction = 0;
    };
    BatchProgress batchProgress() const;

private:
    void display();
    void showProgress();
    void scheduleProgress();
    void openMenu(const QModelIndex& index, const QPoint& globalPos);
    void reveal(const QModelIndex& index);

    Model& model_;
    QColor accent_;
    Thumbnails* thumbnails_;
    QueueListModel* rows_;
    QueueRow* delegate_;
    QueueListView* list_;
    QProgressBar* progress_;
    QLabel* count_;
    QPushButton* stop_;
    QPushButton* clear_;
    QPushButton* convert_;
    QTimer* spinner_;
    QTimer* progressTimer_;
    QElapsedTimer shown_;
    int phase_ = 0;
    std::pair<size_t, int> shape_{0, 0};
    QPointer<QWidget> info_;
};

}  // namespace plumo
