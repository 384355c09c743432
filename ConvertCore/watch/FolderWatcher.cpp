#include "watch/FolderWatcher.h"

#include "base/CoreText.h"
#include "watch/InotifyEvents.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plumo {

namespace {

// Folders: what appears in them, what leaves them, and the folder itself going away. Writes end
// with IN_CLOSE_WRITE and mode changes raise IN_ATTRIB: neither hands a file over, but both move
// the position past the file's new change time.
constexpr quint32 watchMask = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_ATTRIB |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Folders above a watched folder that is gone: only what may bring it back.
constexpr quint32 aboveMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

quint64 timesOf(const struct stat& st) {
    const auto ns = [](const struct timespec& t) {
        return static_cast<quint64>(t.tv_sec) * 1'000'000'000ULL + static_cast<quint64>(t.tv_nsec);
    };
    return std::max(ns(st.st_ctim), ns(st.st_mtim));
}

// File times come from a coarser clock than ours: what is compared with them stays this far back.
quint64 marginBefore(quint64 time) {
    return time > FolderWatcher::margin ? time - FolderWatcher::margin : 0;
}

bool isDirectory(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The nearest folder above `path` that exists ("/" at worst).
QString nearestAbove(const QString& path) {
    QString folder = path;
    while (folder.size() > 1) {
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        folder = slash <= 0 ? QStringLiteral("/") : folder.left(slash);
        if (isDirectory(folder)) return folder;
    }
    return QStringLiteral("/");
}

bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString child(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool isUnder(const QString& path, const QString& folder) {
    return path == folder ||
           path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

}  // namespace

quint64 FolderWatcher::nowNanoseconds() {
    // The clock that stamps file times: a file changed after a delivery never carries an earlier
    // time than the delivery's, as it could against the finer clock.
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return static_cast<quint64>(t.tv_sec) * 1'000'000'000ULL + static_cast<quint64>(t.tv_nsec);
}

std::optional<quint64> FolderWatcher::changeTime(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return timesOf(st);
}

QString FolderWatcher::lostText(const QString& folder) {
    return CoreText::tr(
               "Le dossier surveillé « %1 » a disparu : il sera de nouveau surveillé "
               "dès qu’il existera.")
        .arg(folder);
}

QString FolderWatcher::backText(const QString& folder) {
    return CoreText::tr("Le dossier surveillé « %1 » est de nouveau là : il est surveillé.")
        .arg(folder);
}

FolderWatcher::FolderWatcher(const QStringList& paths, std::optional<quint64> since,
                             OnFiles onFiles, Environment environment, QObject* parent)
    : QObject(parent), onFiles_(std::move(onFiles)), environment_(std::move(environment)) {
    if (!environment_.now) environment_.now = nowNanoseconds;
    const quint64 start = environment_.now();
    // With a saved position the files found by the first scan are still to be handed over: the
    // position moves on when they are, so quitting before that loses none of them.
    lastEventID_ = since.value_or(start);
    lastCleanRead_ = start;
    lastReadStart_ = start;
    flush_.setSingleShot(true);
    flush_.setInterval(environment_.latency);
    connect(&flush_, &QTimer::timeout, this, &FolderWatcher::deliver);

    for (const QString& path : paths) {
        if (!QDir::isAbsolutePath(path)) continue;
        const QString root = QDir::cleanPath(path);
        if (!roots_.contains(root)) roots_ << root;
    }
    if (roots_.isEmpty()) return;

    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        report(errno == EMFILE
                   ? CoreText::tr("Les dossiers ne peuvent pas être surveillés : le système "
                                    "limite le nombre de surveillances ouvertes. Augmentez le "
                                    "réglage fs.inotify.max_user_instances (par exemple « sudo "
                                    "sysctl fs.inotify.max_user_instances=1024 »).")
                   : CoreText::tr("Les dossiers ne peuvent pas être surveillés : le système "
                                    "refuse d’ouvrir une surveillance."));
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FolderWatcher::readEvents);

    for (const QString& root : roots_) {
        if (isDirectory(root))
            addTree(root, since ? Take::changedSince : Take::none, since.value_or(0));
        else
            lose(root);
    }
    if (since) {
        ++eventsSinceDelivery_;
        flush_.start();
    }
}

FolderWatcher::~FolderWatcher() { stop(); }

void FolderWatcher::stop() {
    if (fd_ < 0) return;
    flush_.stop();
    delete notifier_;
    notifier_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    paths_.clear();
    watches_.clear();
    movedFrom_.clear();
    pending_.clear();
    pendingSet_.clear();
    eventsSinceDelivery_ = 0;
    missing_.clear();
    above_.clear();
}

void FolderWatcher::flush() {
    readEvents();
    flush_.stop();
    deliver();
}

void FolderWatcher::lose(const QString& root) {
    if (missing_.contains(root)) return;
    removeTree(root);
    missing_.insert(root, QString());
    report(lostText(root));
    checkMissing();
}

void FolderWatcher::checkMissing() {
    if (fd_ < 0) return;
    for (;;) {
        QStringList back;
        for (auto it = missing_.begin(); it != missing_.end(); ++it) {
            if (isDirectory(it.key()))
                back << it.key();
            else
                it.value() = nearestAbove(it.key());
        }
        for (const QString& root : std::as_const(back)) missing_.remove(root);
        // One watch for each folder above still needed; a folder of the trees has its own.
        QSet<QString> needed;
        for (const QString& above : std::as_const(missing_)) needed.insert(above);
        for (auto it = above_.begin(); it != above_.end();) {
            if (needed.remove(it.value())) {
                ++it;
                continue;
            }
            if (!paths_.contains(it.key())) ::inotify_rm_watch(fd_, it.key());
            it = above_.erase(it);
        }
        for (const QString& above : std::as_const(needed)) {
            int wd = watches_.value(above, -1);
            if (wd < 0)
                wd = ::inotify_add_watch(fd_, QFile::encodeName(above).constData(), aboveMask);
            if (wd >= 0) above_.insert(wd, above);
        }
        for (const QString& root : std::as_const(back)) {
            // Everything in it arrived while it was not watched.
            addTree(root, Take::all);
            Q_EMIT resolved(lostText(root), backText(root));
        }
        if (!back.isEmpty() && eventsSinceDelivery_ == 0) ++eventsSinceDelivery_;
        if (!back.isEmpty() && !flush_.isActive()) flush_.start();
        // A folder made again between the look and the watch is seen by looking once more.
        bool again = false;
        for (auto it = missing_.cbegin(); it != missing_.cend(); ++it)
            again = again || isDirectory(it.key());
        if (!again) return;
    }
}

void FolderWatcher::report(const QString& text) {
    problems_ << text;
    Q_EMIT problem(text);
}

int FolderWatcher::addWatch(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    const int wd = environment_.addWatch ? environment_.addWatch(fd_, native, watchMask)
                                         : ::inotify_add_watch(fd_, native.constData(), watchMask);
    if (wd < 0) {
        const int error = errno;
        if ((error == ENOSPC || error == ENOMEM) && !limitReported_) {
            limitReported_ = true;
            report(CoreText::tr(
                "La limite de surveillance du système est atteinte : certains dossiers ne sont "
                "pas surveillés. Augmentez le réglage fs.inotify.max_user_watches (par exemple "
                "« sudo sysctl fs.inotify.max_user_watches=524288 »)."));
        } else if (error != ENOSPC && error != ENOMEM && roots_.contains(folder)) {
            report(CoreText::tr("Le dossier surveillé « %1 » est introuvable ou illisible : il "
                                  "n’est pas surveillé.")
                       .arg(folder));
        }
        return -1;
    }
    if (!paths_.contains(wd)) {
        paths_.insert(wd, folder);
        watches_.insert(folder, wd);
    }
    return wd;
}

void FolderWatcher::addTree(const QString& root, Take take, quint64 since) {
    std::vector<QString> folders{root};
    QSet<int> visited;
    while (!folders.empty()) {
        const QString folder = std::move(folders.back());
        folders.pop_back();
        // The watch comes before the listing, so nothing created in between is missed.
        const int wd = addWatch(folder);
        if (wd < 0 || visited.contains(wd)) continue;
        visited.insert(wd);
        // A folder already watched under another path (nested watched folders, a bind mount)
        // is that path's to report.
        if (paths_.value(wd) != folder) continue;
        DIR* dir = ::opendir(QFile::encodeName(folder).constData());
        if (!dir) continue;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            const QString path = child(folder, QFile::decodeName(name));
            unsigned char type = entry->d_type;
            struct stat st {};
            const bool needStat =
                type == DT_UNKNOWN || (type == DT_REG && take == Take::changedSince);
            if (needStat) {
                if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                // Nothing under a hidden folder is ever converted: no watch spent on it.
                if (name[0] != '.') folders.push_back(path);
            } else if (type == DT_REG) {
                // A file stamped in the very tick of the position may have come just after
                // it: taken again rather than lost.
                if (take == Take::all || (take == Take::changedSince && timesOf(st) >= since))
                    queue(path);
            }
        }
        ::closedir(dir);
    }
}

void FolderWatcher::removeTree(const QString& folder) {
    for (auto it = watches_.begin(); it != watches_.end();) {
        if (isUnder(it.key(), folder)) {
            if (!above_.contains(it.value())) ::inotify_rm_watch(fd_, it.value());
            paths_.remove(it.value());
            it = watches_.erase(it);
        } else {
            ++it;
        }
    }
}

void FolderWatcher::renameTree(const QString& from, const QString& to) {
    QHash<QString, int> renamed;
    for (auto it = watches_.begin(); it != watches_.end();) {
        if (isUnder(it.key(), from)) {
            const QString path = to + it.key().mid(from.size());
            renamed.insert(path, it.value());
            paths_.insert(it.value(), path);
            it = watches_.erase(it);
        } else {
            ++it;
        }
    }
    watches_.insert(renamed);
    // Files seen in the folder before it was renamed are now under the new name.
    for (QString& file : pending_) {
        if (!isUnder(file, from)) continue;
        pendingSet_.remove(file);
        file = to + file.mid(from.size());
        pendingSet_.insert(file);
    }
}

void FolderWatcher::rescan(quint64 since) {
    for (const QString& root : roots_) addTree(root, Take::changedSince, since);
}

void FolderWatcher::queue(const QString& file) {
    if (pendingSet_.contains(file)) return;
    pendingSet_.insert(file);
    pending_ << file;
}

void FolderWatcher::readEvents() {
    if (fd_ < 0) return;
    const quint64 readStart = environment_.now();
    lastReadStart_ = readStart;
    bool overflow = false;
    bool aboveChanged = false;
    readInotifyEvents<64 * 1024>(fd_, [&](const struct inotify_event& event) {
        ++eventsSinceDelivery_;
        if (event.mask & IN_Q_OVERFLOW) {
            overflow = true;
            return;
        }
        if (above_.contains(event.wd)) {
            aboveChanged = true;
            if (event.mask & IN_IGNORED) above_.remove(event.wd);
        }
        const auto folder = paths_.constFind(event.wd);
        if (folder == paths_.constEnd()) return;
        const QString folderPath = *folder;
        if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
            // A watched folder gone (deleted, moved away, its disk unmounted) is awaited.
            // A moved one keeps its watch on the moved folder, whose paths no longer say
            // where it is. A sub-folder's move is seen from its parent instead.
            if (roots_.contains(folderPath)) {
                lose(folderPath);
            } else if (event.mask & IN_IGNORED) {
                watches_.remove(folderPath);
                paths_.remove(event.wd);
            }
            return;
        }
        if (event.len == 0) return;
        const QString name = QFile::decodeName(event.name);
        const QString path = child(folderPath, name);
        if (event.mask & IN_ISDIR) {
            const bool hidden = name.startsWith(QLatin1Char('.'));
            if (event.mask & IN_MOVED_FROM) {
                movedFrom_.insert(event.cookie, path);
            } else if (event.mask & IN_MOVED_TO) {
                // Moved within the trees: the same folders under a new name. Moved in from
                // elsewhere (or from a hidden folder): new folders, with all their files.
                const QString from = movedFrom_.take(event.cookie);
                const bool known = !from.isEmpty() && watches_.contains(from);
                if (known && !hidden)
                    renameTree(from, path);
                else if (known)
                    removeTree(from);
                else if (!hidden)
                    addTree(path, Take::all);
            } else if ((event.mask & IN_CREATE) && !hidden) {
                addTree(path, Take::all);
            }
        } else if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            queue(path);
        }
    });
    if (overflow) {
        rescan(marginBefore(lastCleanRead_));
    } else {
        lastCleanRead_ = readStart;
    }
    if (aboveChanged) checkMissing();
    if (eventsSinceDelivery_ > 0 && !flush_.isActive()) flush_.start();
}

void FolderWatcher::deliver() {
    if (fd_ < 0) return;
    // A folder moved away with no arrival in the trees has left them.
    for (const QString& from : std::as_const(movedFrom_)) removeTree(from);
    movedFrom_.clear();
    // Every event queued before the last read began is handed over now; one queued just after
    // may concern a file stamped a little earlier, which a rescan from the position still finds.
    if (eventsSinceDelivery_ > 0)
        lastEventID_ = std::max(lastEventID_, marginBefore(lastReadStart_));
    eventsSinceDelivery_ = 0;
    QStringList files;
    for (const QString& file : std::as_const(pending_)) {
        if (isRegularFile(file)) files << file;
    }
    pending_.clear();
    pendingSet_.clear();
    if (files.isEmpty() || !onFiles_) return;
    // The receiver may stop or delete this watcher.
    const OnFiles onFiles = onFiles_;
    onFiles(files);
}

}  // namespace plumo
