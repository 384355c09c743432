#include "batch/Workers.h"

#include "base/CoreText.h"

#include "base/FilePaths.h"
#include "base/Json.h"
#include "base/ProcessFd.h"
#include "base/Progress.h"
#include "base/WorkFolder.h"
#include "batch/SealedSpawn.h"
#include "batch/WorkerProtocol.h"
#include "batch/WorkerResult.h"
#include "batch/Zygote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

namespace plumo::Workers {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a waiting parent looks at its worker between lines.
constexpr int kTickMilliseconds = 200;

// A signal to a process by its pidfd (never a process that took its number since), else by pid.
void signalProcess(int pidfd, pid_t pid, int signal) {
#ifdef SYS_pidfd_send_signal
    if (pidfd >= 0 && ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0) return;
    if (pidfd >= 0 && errno == ESRCH) return;
#endif
    if (pid > 0) ::kill(pid, signal);
}

// Whether the process behind a pidfd has ended, waiting at most `ms` (0: just looking).
bool endedWithin(int pidfd, int ms) {
    if (pidfd < 0) return true;
    pollfd p{pidfd, POLLIN, 0};
    for (;;) {
        const int rc = ::poll(&p, 1, ms);
        if (rc < 0 && errno == EINTR) continue;
        return rc != 0;
    }
}

// Fields of /proc/PID/stat after the command name: state is [0], pgid [2], utime [11], stime [12].
QList<QByteArray> statFields(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return {};
    return text.mid(close + 2).split(' ');
}

// Clock ticks of processor time a process used so far, -1 when it is gone.
qint64 processorTicks(pid_t pid) {
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 13) return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> found;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/children"));
        if (!file.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& word : file.readAll().simplified().split(' '))
            if (const pid_t child = static_cast<pid_t>(word.toInt()); child > 0)
                found.push_back(child);
    }
    return found;
}

// The state of one job that a stop request, from any thread, may cancel.
struct Cancel {
    std::mutex mutex;
    bool active = true;
    bool requested = false;
    int wake = -1;  // an eventfd the parent's wait polls
};

// How a worker that left without an answer ended, by its wait status (none: unknown, its zygote
// went before it could say): killed from outside, as the out-of-memory killer does, or by its
// own crash on the file.
bool endedFromOutside(const std::optional<int>& status) {
    if (!status) return true;
    return WIFSIGNALED(*status) && (WTERMSIG(*status) == SIGKILL || WTERMSIG(*status) == SIGTERM);
}

// The worker's own folder inside its work folder: the sandbox's writable tree. The work folder
// itself, which the worker cannot reach, takes its results before they go to their place.
constexpr char kWorkerFolder[] = "work";

}  // namespace

QString crashedText() {
    return CoreText::tr("La conversion s’est arrêtée sur ce fichier : il est sans doute abîmé.");
}

QString endedFromOutsideText() {
    return CoreText::tr("La conversion a été arrêtée de l’extérieur (mémoire insuffisante ?)");
}

QString hungText() {
    return CoreText::tr(
        "La conversion ne répondait plus sur ce fichier : elle a été arrêtée (il est sans doute "
        "abîmé).");
}

std::optional<QString> program(const Settings& settings) {
    if (settings.program) {
        if (settings.program->isEmpty()) return std::nullopt;
        return settings.program;
    }
    if (qEnvironmentVariableIsSet("PLUMO_WORKER")) {
        const QString value = qEnvironmentVariable("PLUMO_WORKER");
        if (value.isEmpty() || value == QLatin1String("off") || value == QLatin1String("0"))
            return std::nullopt;
        return value;
    }
    static const std::optional<QString> found = []() -> std::optional<QString> {
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (self.isEmpty()) return std::nullopt;
        const QString folder = QFileInfo(self).absolutePath();
        // Beside the program (a bundle), in its prefix's libexec folder (a package, moved or
        // not), where this build installs it.
        QStringList candidates{folder + QStringLiteral("/plumo-worker"),
                               folder + QStringLiteral("/../libexec/plumo/plumo-worker")};
#ifdef PLUMO_WORKER_INSTALLED
        candidates << QStringLiteral(PLUMO_WORKER_INSTALLED);
#endif
#ifdef PLUMO_BUILD_DIR
        // A development run from the build tree, where the worker has a folder of its own. Only
        // a program of that tree looks there.
        const QString tree = QStringLiteral(PLUMO_BUILD_DIR);
        if (self.startsWith(tree + QLatin1Char('/')))
            candidates << tree + QStringLiteral("/PlumoWorker/plumo-worker");
#endif
        for (const QString& candidate : candidates)
            if (Tools::isExecutableFile(candidate)) return QFileInfo(candidate).canonicalFilePath();
        return std::nullopt;
    }();
    return found;
}

namespace {

// A worker starts its threads with its first job, which it has not had yet: the threads it
// starts, and the tools it runs, take this niceness from its first one.
void yieldProcessor(pid_t worker, int niceness) {
    if (niceness <= 0) return;
    errno = 0;
    const int ours = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    ::setpriority(PRIO_PROCESS, id_t(worker), std::min(19, ours + niceness));
}

}  // namespace

Settings Settings::standard() {
    Settings settings;
    bool ok = false;
    const int files = qEnvironmentVariableIntValue("PLUMO_WORKER_FILES", &ok);
    if (ok && files > 0) settings.filesPerWorker = files;
    const int threads = qEnvironmentVariableIntValue("PLUMO_WORKER_THREADS", &ok);
    if (ok && threads > 0) settings.threads = threads;
    if (qEnvironmentVariable("PLUMO_SANDBOX") == QLatin1String("off")) settings.sandbox = false;
    return settings;
}

int threadsPerWorker(int workers, int processors) {
    if (workers < 1 || processors < 1) return 1;
    return std::max(1, (processors + workers / 2) / workers);
}

bool available(const Settings& settings) {
    if (settings.program) return !settings.program->isEmpty();
    if (qEnvironmentVariableIsSet("PLUMO_WORKER") && !program(settings)) return false;
    return Zygote::running() || program(settings).has_value();
}

// One worker process, used by one conversion at a time.
struct Pool::Worker {
    pid_t pid = -1;
    int pidfd = -1;
    int channel = -1;  // jobs out, lines in
    // Its work folder, the program's; the worker's own folder inside it, open.
    std::optional<WorkFolder> folder;
    QString own;
    int ownFd = -1;
    QByteArray pending;  // bytes read that do not make a line yet
    int files = 0;
    bool ours = true;  // ours to reap; else the zygote's child, followed through its pidfd
    int statusLine = -1;  // the zygote's word on how it ended, for one that is not ours
    bool reaped = false;
    std::optional<int> status;
    // Its cwebp or ffmpeg, seen while it ran: killed with it, waited for before its folder goes.
    struct Child {
        pid_t pid;
        int pidfd;
    };
    std::vector<Child> children;

    ~Worker() {
        if (channel >= 0) ::close(channel);
        if (pid > 0 && !reaped) {
            signalProcess(pidfd, pid, SIGKILL);
            reap();
        }
        waitForChildren();
        for (const Child& c : children)
            if (c.pidfd >= 0) ::close(c.pidfd);
        if (pidfd >= 0) ::close(pidfd);
        if (statusLine >= 0) ::close(statusLine);
        if (ownFd >= 0) ::close(ownFd);
        // The folder goes last, once nothing writes into it any more.
    }

    // Its wait status, none when nobody could tell (its zygote went first); blocks until it has
    // ended.
    std::optional<int> reap() {
        if (reaped) return status;
        reaped = true;
        if (ours) {
            int s = 0;
            pid_t rc = -1;
            while ((rc = ::waitpid(pid, &s, 0)) < 0 && errno == EINTR) {
            }
            if (rc == pid) status = s;
            return status;
        }
        endedWithin(pidfd, -1);
        // The zygote says it as soon as it has reaped it.
        pollfd p{statusLine, POLLIN, 0};
        while (statusLine >= 0 && ::poll(&p, 1, 2000) < 0 && errno == EINTR) {
        }
        int s = 0;
        if (statusLine >= 0 && (p.revents & (POLLIN | POLLHUP)) &&
            ::read(statusLine, &s, sizeof s) == static_cast<ssize_t>(sizeof s))
            status = s;
        return status;
    }

    void noteChildren() {
        for (const pid_t child : childrenOf(pid)) {
            const bool known = std::any_of(children.begin(), children.end(),
                                           [&](const Child& c) { return c.pid == child; });
            if (!known) children.push_back({child, ProcessFd::open(child)});
        }
    }

    qint64 processorTicks() const {
        qint64 total = Workers::processorTicks(pid);
        for (const Child& c : children)
            if (!endedWithin(c.pidfd, 0))
                total += std::max<qint64>(0, Workers::processorTicks(c.pid));
        return total;
    }

    void signalAll(int signal) {
        noteChildren();
        // The worker leads its own process group, which its children join unless they lead one
        // of their own.
        if (::kill(-pid, signal) != 0) signalProcess(pidfd, pid, signal);
        for (const Child& c : children) {
            if (endedWithin(c.pidfd, 0)) continue;
            const QList<QByteArray> fields = statFields(c.pid);
            if (fields.size() > 2 && fields[2].toInt() == c.pid) ::kill(-c.pid, signal);
            signalProcess(c.pidfd, c.pid, signal);
        }
    }

    void waitForChildren() {
        for (const Child& c : children) {
            if (endedWithin(c.pidfd, 2000)) continue;
            signalProcess(c.pidfd, c.pid, SIGKILL);
            endedWithin(c.pidfd, 2000);
        }
    }

    // Ends it: politely, then by force after `grace`; returns its wait status (that of its own
    // end when it had ended already).
    std::optional<int> end(int graceMs) {
        signalAll(SIGTERM);
        if (!endedWithin(pidfd, graceMs)) signalAll(SIGKILL);
        const std::optional<int> ended = reap();
        // A child in a group of its own outlives its parent unless told.
        for (const Child& c : children)
            if (!endedWithin(c.pidfd, 0)) signalProcess(c.pidfd, c.pid, SIGKILL);
        waitForChildren();
        return ended;
    }

    bool send(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(channel, bytes.constData() + done,
                                     static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }

    // The next complete line when one is there; reads what is ready otherwise. False at the end.
    bool readSome() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(channel, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            pending.append(buffer, n);
            return true;
        }
    }

    std::optional<QByteArray> nextLine() {
        const qsizetype end = pending.indexOf('\n');
        if (end < 0) return std::nullopt;
        QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        return line;
    }
};

Pool::Pool(QString program, Settings settings, QStringList readable)
    : program_(std::move(program)),
      settings_(std::move(settings)),
      readable_(std::move(readable)) {}

Pool::~Pool() {
    std::vector<std::unique_ptr<Worker>> idle;
    {
        std::lock_guard lock(mutex_);
        idle.swap(idle_);
    }
    // Closing its channel is a worker's sign to leave; all leave together.
    for (auto& w : idle) {
        ::shutdown(w->channel, SHUT_RDWR);
        ::close(w->channel);
        w->channel = -1;
    }
    for (auto& w : idle) {
        if (!endedWithin(w->pidfd, 1000)) w->signalAll(SIGKILL);
        w->reap();
    }
}

int Pool::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

std::vector<int> Pool::processes() const {
    std::lock_guard lock(mutex_);
    std::vector<int> list = busy_;
    for (const auto& w : idle_) list.push_back(w->pid);
    return list;
}

int Pool::sandbox() const {
    std::lock_guard lock(mutex_);
    return sandbox_;
}

bool Pool::sockets() const {
    std::lock_guard lock(mutex_);
    return sockets_;
}

Pool::Libvips Pool::libvips() const {
    std::lock_guard lock(mutex_);
    return libvips_;
}

std::unique_ptr<Pool::Worker> Pool::take(QString* failure) {
    std::vector<std::unique_ptr<Worker>> unfit;
    {
        std::lock_guard lock(mutex_);
        while (!idle_.empty()) {
            std::unique_ptr<Worker> w = std::move(idle_.back());
            idle_.pop_back();
            // One that died while it waited is of no use, nor one whose folder went (a
            // cleaner of TMPDIR): its sandbox would not let it write a new one.
            if (endedWithin(w->pidfd, 0) || !QFileInfo(w->own).isDir()) {
                unfit.push_back(std::move(w));
                continue;
            }
            busy_.push_back(w->pid);
            return w;
        }
    }
    for (auto& w : unfit) w->end(0);
    unfit.clear();
    auto worker = std::make_unique<Worker>();
    auto created = WorkFolder::create();
    if (auto* e = std::get_if<ConvertError>(&created)) {
        *failure = e->description();
        return nullptr;
    }
    worker->folder.emplace(std::move(std::get<WorkFolder>(created)));
    worker->own = worker->folder->file(QLatin1String(kWorkerFolder));
    const QByteArray own = QFile::encodeName(worker->own);
    if (::mkdir(own.constData(), 0700) != 0 ||
        (worker->ownFd = ::open(own.constData(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0) {
        *failure = ConvertError::fromErrno(errno).description();
        return nullptr;
    }

    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        *failure = ConvertError::fromErrno(errno).description();
        return nullptr;
    }
    // Its end becomes its standard input and output; nothing else of ours reaches it.
    int theirs = ends[1];
    if (theirs <= STDERR_FILENO) {
        theirs = ::fcntl(ends[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(ends[1]);
    }
    // However it started: nicer than us when asked, on its line, counted and busy.
    const auto started = [&] {
        yieldProcessor(worker->pid, settings_.niceness);
        worker->channel = ends[0];
        std::lock_guard lock(mutex_);
        ++started_;
        busy_.push_back(worker->pid);
        return std::move(worker);
    };
    // From the zygote when there is one (and no program was asked for by name).
    if (!settings_.program && Zygote::running()) {
        if (const std::optional<Zygote::Spawned> spawned = Zygote::spawn(theirs, worker->own)) {
            ::close(theirs);
            worker->pid = spawned->pid;
            worker->pidfd = spawned->pidfd;
            worker->statusLine = spawned->status;
            worker->ours = false;
            return started();
        }
    }
    if (program_.isEmpty()) {
        ::close(theirs);
        ::close(ends[0]);
        *failure = ConvertError::fromErrno(ENOENT).description();
        return nullptr;
    }

    pid_t pid = -1;
    const int rc = spawnSealed(program_, "worker", theirs, theirs, worker->own, &pid);
    ::close(theirs);
    if (rc != 0) {
        ::close(ends[0]);
        *failure = ConvertError::fromErrno(rc).description();
        return nullptr;
    }
    worker->pid = pid;
    worker->pidfd = ProcessFd::open(pid);
    return started();
}

void Pool::give(std::unique_ptr<Worker> worker) {
    const bool spent = worker->files >= settings_.filesPerWorker;
    std::unique_lock lock(mutex_);
    std::erase(busy_, worker->pid);
    if (!spent) {
        idle_.push_back(std::move(worker));
        return;
    }
    lock.unlock();
    ::shutdown(worker->channel, SHUT_RDWR);
    if (!endedWithin(worker->pidfd, 1000)) worker->signalAll(SIGKILL);
    worker->reap();
}

Result Pool::convert(const PlannedItem& item, const ConversionSettings& settings,
                     const Tools::Paths& tools, Batch::StopFlag* stop,
                     const std::function<void()>& taken) {
    if (!item.output) return {ConvertError::encode(), false};
    // A worker ended from outside costs one more try on a fresh one.
    for (int attempt = 1;; ++attempt) {
        Attempt tried = once(item, settings, tools, stop, taken);
        if (!tried.endedFromOutside) return tried.result;
        if (attempt >= 2) return {ConvertError::system(endedFromOutsideText()), false};
    }
}

Pool::Attempt Pool::once(const PlannedItem& item, const ConversionSettings& settings,
                         const Tools::Paths& tools, Batch::StopFlag* stop,
                         const std::function<void()>& taken) {
    if (stop && stop->requested()) return {{ConvertError::encode(), true}};

    QString failure;
    std::unique_ptr<Worker> worker = take(&failure);
    if (!worker) return {{ConvertError::system(failure), false, true}};
    const auto forget = [&] {
        std::lock_guard lock(mutex_);
        std::erase(busy_, worker->pid);
    };
    // A worker gone without an answer, by its wait status: ended from outside, or by its own
    // crash on the file.
    const auto goneWith = [](const std::optional<int>& status) -> Attempt {
        if (endedFromOutside(status)) return {{Outcome::success(), false}, true};
        return {{ConvertError::system(crashedText()), false}};
    };

    WorkerProtocol::Job job{item, settings, tools, std::nullopt, settings_.threads};
    if (worker->files == 0 && settings_.sandbox) job.readable = readable_;
    if (!worker->send(WorkerProtocol::encode(job))) {
        // It died before it could be told; another takes the job.
        worker->end(0);
        forget();
        worker = take(&failure);
        if (!worker) return {{ConvertError::system(failure), false, true}};
        job.readable = settings_.sandbox ? std::optional(readable_) : std::nullopt;
        if (!worker->send(WorkerProtocol::encode(job))) {
            const std::optional<int> status = worker->end(0);
            forget();
            return goneWith(status);
        }
    }
    if (taken) taken();

    auto cancel = std::make_shared<Cancel>();
    cancel->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int registration = -1;
    if (stop) {
        registration = stop->onRequest([cancel] {
            std::lock_guard lock(cancel->mutex);
            if (!cancel->active) return;
            cancel->requested = true;
            const uint64_t one = 1;
            if (cancel->wake >= 0) (void)!::write(cancel->wake, &one, sizeof one);
        });
    }
    const auto cancelled = [&] {
        std::lock_guard lock(cancel->mutex);
        return cancel->requested;
    };
    const auto finish = [&] {
        {
            std::lock_guard lock(cancel->mutex);
            cancel->active = false;
            if (cancel->wake >= 0) ::close(cancel->wake);
            cancel->wake = -1;
        }
        if (stop) stop->forget(registration);
    };
    // Ends a worker that failed its job, and says how.
    const auto drop = [&](const QString& text, bool stopped) -> Attempt {
        worker->end(settings_.graceMilliseconds);
        finish();
        forget();
        worker.reset();  // its folder goes, with whatever the job left there
        return {{ConvertError::system(text), stopped}};
    };
    const auto lost = [&]() -> Attempt {
        const std::optional<int> status = worker->end(settings_.graceMilliseconds);
        finish();
        forget();
        worker.reset();
        return goneWith(status);
    };

    std::optional<WorkerProtocol::Answer> answer;
    auto lastSign = Clock::now();
    qint64 lastTicks = -1;
    while (!answer) {
        if (cancelled()) return drop(QString(), true);
        bool broken = false;
        while (const std::optional<QByteArray> line = worker->nextLine()) {
            lastSign = Clock::now();
            try {
                const WorkerProtocol::Message message = WorkerProtocol::decodeMessage(*line);
                if (const auto* p = std::get_if<WorkerProtocol::Progress>(&message)) {
                    Progress::report(p->fraction);
                } else {
                    answer = std::get<WorkerProtocol::Answer>(message);
                    break;
                }
            } catch (const Json::Error&) {
                broken = true;
                break;
            }
        }
        if (broken) return drop(crashedText(), false);
        if (answer) break;

        pollfd fds[2] = {{worker->channel, POLLIN, 0}, {cancel->wake, POLLIN, 0}};
        const int rc = ::poll(fds, cancel->wake >= 0 ? 2 : 1, kTickMilliseconds);
        if (rc < 0 && errno != EINTR) return drop(crashedText(), false);
        if (rc > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (!worker->readSome()) {
                if (cancelled()) return drop(QString(), true);
                return lost();
            }
            continue;
        }
        // Between lines: note its children, and whether it still does anything at all.
        worker->noteChildren();
        const qint64 ticks = worker->processorTicks();
        if (ticks != lastTicks) {
            lastTicks = ticks;
            lastSign = Clock::now();
        } else if (Clock::now() - lastSign > std::chrono::seconds(settings_.silentSeconds)) {
            return drop(hungText(), false);
        }
    }
    finish();

    ++worker->files;
    {
        std::lock_guard lock(mutex_);
        sandbox_ = answer->sandbox;
        sockets_ = answer->sockets;
        libvips_ = {answer->threads, answer->vectors};
    }
    if (answer->resident > settings_.residentLimit) worker->files = settings_.filesPerWorker;

    Result result{Outcome::success(), false};
    if (answer->error) {
        result.outcome = *answer->error;
    } else {
        // Taken by its bare name, into the work folder that the worker cannot reach.
        const QString staged = worker->folder->file(QStringLiteral("result"));
        const Outcome took = takeResult(worker->ownFd, *answer->finished, staged);
        if (!took.ok()) {
            result.outcome = took;
        } else if (stop && stop->requested()) {
            result.stopped = true;
            result.outcome = ConvertError::encode();
        } else {
            result.outcome = commitFile(staged, *item.output, item.replaces, item.whenTaken);
        }
        QFile::remove(staged);
    }
    give(std::move(worker));
    return {result};
}

}  // namespace plumo::Workers
