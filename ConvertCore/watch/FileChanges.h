#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class QSocketNotifier;

namespace plumo {

// Tells, on the thread that made it, when one file is written, replaced (a store saved
// atomically is renamed over it) or removed, by this process or another; a burst of changes is
// told once. Watches the file's folder, so that the file may come and go.
class FileChanges : public QObject {
    Q_OBJECT

public:
    explicit FileChanges(const QString& file,
                         std::chrono::milliseconds settle = std::chrono::milliseconds(100),
                         QObject* parent = nullptr);
    ~FileChanges() override;
    FileChanges(const FileChanges&) = delete;
    FileChanges& operator=(const FileChanges&) = delete;

    // Whether the folder could be watched.
    bool isWatching() const { return fd_ >= 0; }

Q_SIGNALS:
    void changed();

private:
    void readEvents();

    // The file's name as inotify gives it.
    QByteArray name_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer settle_;
};

}  // namespace plumo
