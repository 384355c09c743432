/*
 * Watches a file's folder through inotify and emits changed() once the events naming that file
 * have settled. If setup fails, fd_ stays at -1 and no signal comes.
 */
#include "watch/FileChanges.h"

#include "watch/InotifyEvents.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

namespace plumo {

// The name is kept as encoded bytes, ready to be compared with the raw names in events.
FileChanges::FileChanges(const QString& file, std::chrono::milliseconds settle, QObject* parent)
    : QObject(parent), name_(QFile::encodeName(QFileInfo(file).fileName())) {
    settle_.setSingleShot(true);
    settle_.setInterval(settle);
    connect(&settle_, &QTimer::timeout, this, &FileChanges::changed);
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    if (::inotify_add_watch(fd_, folder.constData(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR) <
        0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FileChanges::readEvents);
}

FileChanges::~FileChanges() {
    // The notifier goes first, so that it never watches a closed descriptor.
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

void FileChanges::readEvents() {
    bool ours = false;
    readInotifyEvents<16 * 1024>(fd_, [&](const struct inotify_event& event) {
        // A lost queue may have held ours.
        if (event.mask & IN_Q_OVERFLOW) ours = true;
        if (event.len > 0 && name_ == event.name) ours = true;
    });
    // start() restarts a running timer: with 100 ms, changes at 0 and 60 give one signal near 160.
    if (ours) settle_.start();
}

}  // namespace plumo
