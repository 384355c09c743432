#pragma once

#include <QColor>
#include <QFrame>
#include <QStringList>

class QLabel;
class QMimeData;
class QPushButton;

namespace plumo {

// The formats the drop zone lists, one group per kind; MKV, WebM and AVI only with ffmpeg.
QStringList formatGroups(bool ffmpeg);
// The groups on one line.
QString formatsLine(bool ffmpeg);

// The local files of a drag, in its order; empty when it carries none.
QStringList localFiles(const QMimeData* data);

// Where files are dropped: a big rounded target, filled more strongly while files are dragged
// over it, with a button to pick files instead.
class DropZone : public QFrame {
    Q_OBJECT
public:
    explicit DropZone(const QColor& accent, QWidget* parent = nullptr);

    void setFFmpeg(bool ffmpeg);
    bool targeted() const { return targeted_; }
    // The formats line; its accessible name is the line whole, its text may break between groups.
    QLabel* formatsLabel() const { return formats_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* addFolderButton() const { return addFolder_; }

Q_SIGNALS:
    // Files (and folders) dropped, as absolute local paths.
    void dropped(const QStringList& paths);
    // "Ajouter des fichiers…" was pressed.
    void addRequested();
    // "Ajouter un dossier…" was pressed.
    void addFolderRequested();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setTargeted(bool targeted);
    void drawIcon();
    void fitFormats();

    QColor accent_;
    bool targeted_ = false;
    QStringList groups_;
    QString line_;
    QLabel* icon_;
    QLabel* formats_;
    QPushButton* add_;
    QPushButton* addFolder_;
};

}  // namespace plumo
