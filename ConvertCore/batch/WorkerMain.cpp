#include "batch/Workers.h"

#include "base/FilePaths.h"
#include "base/Json.h"
#include "base/Landlock.h"
#include "base/ProcessFd.h"
#include "base/Seccomp.h"
#include "base/Language.h"
#include "base/Progress.h"
#include "base/WorkFolder.h"
#include "batch/WorkerProtocol.h"
#include "image/ImageLibraries.h"
#include "media/MediaEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace plumo::Workers {

namespace {

using Clock = std::chrono::steady_clock;

// Writes a whole line to the parent; a parent gone ends the worker (SIGPIPE).
void tell(const QByteArray& line) {
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, line.constData() + done,
                                  static_cast<size_t>(line.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(3);
        done += n;
    }
}

// The lines of standard input, one at a time; none at its end.
class Lines {
public:
    std::optional<QByteArray> next() {
        for (;;) {
            if (const qsizetype end = pending_.indexOf('\n'); end >= 0) {
                QByteArray line = pending_.left(end);
                pending_.remove(0, end + 1);
                return line;
            }
            char buffer[65536];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::nullopt;
            pending_.append(buffer, n);
        }
    }

private:
    QByteArray pending_;
};

qint64 residentBytes() {
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    if (fields.size() < 2) return 0;
    return fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE);
}

// A parent gone while a conversion runs: the worker and the cwebp or ffmpeg of its group end at
// once rather than finish a file nobody waits for. (PR_SET_PDEATHSIG would follow the parent's
// thread that started the worker, not the parent process.)
void* watchParent(void* argument) {
    const int parent = static_cast<int>(reinterpret_cast<intptr_t>(argument));
    if (parent < 0) return nullptr;
    pollfd p{parent, POLLIN, 0};
    for (;;) {
        const int rc = ::poll(&p, 1, -1);
        if (rc < 0 && errno == EINTR) continue;
        if (rc > 0) break;
        return nullptr;
    }
    if (::getpgrp() == ::getpid()) ::kill(0, SIGKILL);
    ::_exit(0);
}

int parentPidfd(int given) {
    if (given >= 0) return given;
    const pid_t parent = ::getppid();
    const int fd = ProcessFd::open(parent);
    // Gone already (this process was handed to init) before it could be watched.
    if (fd >= 0 && ::getppid() != parent) ::_exit(0);
    return fd;
}

// The folder of a path, or the path itself when it is a folder.
QString folderOf(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

// Read the sources, run the system's programs and libraries, write its own folder; nothing else.
int restrictTo(const QStringList& sources, const Tools::Paths& tools) {
    Landlock::Rules rules;
    rules.executeTrees = {QStringLiteral("/usr"),       QStringLiteral("/lib"),
                          QStringLiteral("/lib64"),     QStringLiteral("/lib32"),
                          QStringLiteral("/libx32"),    QStringLiteral("/bin"),
                          QStringLiteral("/sbin"),      QStringLiteral("/opt"),
                          QStringLiteral("/nix/store"), QStringLiteral("/gnu/store")};
    // This program and the libraries beside it (a build folder, an install prefix).
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty()) rules.executeTrees << QFileInfo(self).absolutePath();
    for (const QString& folder :
         qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        rules.executeTrees << folder;
    // The media engine, loaded on the first video or sound.
    if (const QString engine = MediaEngine::location(); !engine.isEmpty())
        rules.executeTrees << QFileInfo(engine).absolutePath();
    for (const auto& tool : {tools.cwebp, tools.ffmpeg})
        if (tool) rules.executeTrees << folderOf(QFileInfo(*tool).canonicalFilePath());
    rules.readTrees = {QStringLiteral("/etc"), QStringLiteral("/proc"), QStringLiteral("/sys"),
                       QStringLiteral("/dev")};
    rules.writeFiles = {QStringLiteral("/dev/null")};
    rules.readFiles = sources;
    rules.fullTrees = {QDir::tempPath()};
    return Landlock::restrict(rules);
}

// Sockets: none made, none reached, for the worker and the programs it starts. What the parent
// gave (its channel) was made before and keeps working.
bool refuseSockets() { return Seccomp::refuseSockets() == 0; }

}  // namespace

int serve(int parentProcess) {
    // glibc gives each new thread an arena of its own, and libvips and the codecs make many:
    // two keep a long-lived worker's memory flat at the same speed.
    // ($PLUMO_WORKER_ARENAS sets another count for measurements; 0 leaves glibc's.)
    bool set = false;
    const int arenas = qEnvironmentVariableIntValue("PLUMO_WORKER_ARENAS", &set);
    if (!set || arenas > 0) ::mallopt(M_ARENA_MAX, set ? arenas : 2);
    // Blocks of 4 MiB and more (whole frames and pictures) always mapped, and given back when
    // freed: glibc otherwise raises its threshold to the largest block freed so far, and a
    // long-lived worker keeps growing its heap with them (its resident memory 25 % higher after
    // 250 photos). Lower thresholds cost more page faults than they save (AVIF: 8 % more
    // processor time at 256 KiB, 4 % at 4 MiB, for a memory as flat).
    // ($PLUMO_WORKER_MMAP sets another threshold in bytes; 0 leaves glibc's moving one.)
    const int threshold = qEnvironmentVariableIntValue("PLUMO_WORKER_MMAP", &set);
    if (!set || threshold > 0) ::mallopt(M_MMAP_THRESHOLD, set ? threshold : 4 << 20);
    // A crash leaves no core file: it would hold the user's pictures, wherever cores go.
    // PLUMO_WORKER_CORE=1 keeps them for whoever debugs a decoder.
    if (qEnvironmentVariable("PLUMO_WORKER_CORE") != QLatin1String("1")) {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    }
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGINT, SIG_IGN);
    // One conversion at a time here: libvips' vector code is safe on every version.
    ImageLibraries::runOnePipelineAtATime();
    // The worker's messages in the user's language: translations need an application object.
    // Its start sets the C library's locale from the environment; the worker keeps the one it
    // had, so that the libraries read and write numbers as before.
    std::optional<QCoreApplication> application;
    if (!QCoreApplication::instance()) {
        const std::string cLocale = std::setlocale(LC_ALL, nullptr);
        static int argc = 1;
        static char name[] = "plumo-worker";
        static char* argv[] = {name, nullptr};
        application.emplace(argc, argv);
        std::setlocale(LC_ALL, cLocale.c_str());
    }
    Language::install(Language::fromEnvironment());

    const int parent = parentPidfd(parentProcess);
    // Started with the first job, once the sandbox is in place: Landlock binds the thread that
    // asks and the threads it starts afterwards, so every thread of the worker is in it. Until
    // then a parent gone only ends the wait for a line.
    bool watching = false;
    const auto watch = [&] {
        if (watching) return;
        watching = true;
        pthread_t watcher;
        if (::pthread_create(&watcher, nullptr, watchParent,
                             reinterpret_cast<void*>(static_cast<intptr_t>(parent))) == 0)
            ::pthread_detach(watcher);
    };

    // The finished file stays in the worker's folder under a short name of its own, whatever the
    // length of the destination's; the parent takes it by that bare name and gives it its own.
    std::optional<QString> handed;
    int sequence = 0;
    setCommitHook(
        [&](const QString& finished, const QString& destination, bool replace,
            WhenTaken whenTaken) -> Outcome {
            // With keep both, a name taken by now is the parent's to number.
            if (!replace && whenTaken != WhenTaken::nextFree && FilePaths::exists(destination))
                return ConvertError::exists(destination);
            const QString name = QStringLiteral("result-") + QString::number(++sequence);
            if (::rename(QFile::encodeName(finished).constData(),
                         QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + name)
                             .constData()) != 0)
                return ConvertError::fromErrno(errno);
            handed = name;
            return Outcome::success();
        });

    Lines lines;
    bool sandboxed = false;
    int sandbox = 0;
    bool sockets = true;
    while (const std::optional<QByteArray> line = lines.next()) {
        WorkerProtocol::Answer answer;
        handed.reset();
        try {
            const WorkerProtocol::Job job = WorkerProtocol::decodeJob(*line);
            if (!sandboxed && job.readable) {
                sandboxed = true;
                sandbox = std::max(0, restrictTo(*job.readable, job.tools));
                sockets = !refuseSockets();
            }
            watch();
            ImageLibraries::setThreads(job.threads);
            auto lastTold = Clock::now() - std::chrono::seconds(1);
            const Progress::Listener listener([&](double fraction) {
                // At most ten lines a second.
                const auto now = Clock::now();
                if (now - lastTold < std::chrono::milliseconds(100)) return;
                lastTold = now;
                tell(WorkerProtocol::encode(WorkerProtocol::Progress{fraction}));
            });
            Outcome outcome = Outcome::success();
            try {
                outcome = Batch::convertHere(job.item, job.settings, job.tools);
            } catch (const std::exception& e) {
                outcome = ConvertError::media(QString::fromLocal8Bit(e.what()));
            } catch (...) {
                outcome = ConvertError::media(QStringLiteral("erreur inattendue"));
            }
            if (!outcome.ok())
                answer.error = outcome.error();
            else if (handed)
                answer.finished = handed;
            else
                answer.error = ConvertError::encode();
        } catch (const Json::Error& e) {
            answer.error = ConvertError::system(e.description());
        }
        answer.resident = residentBytes();
        answer.sandbox = sandbox;
        answer.sockets = sockets;
        answer.threads = ImageLibraries::threads();
        answer.vectors = ImageLibraries::vectorsOn();
        tell(WorkerProtocol::encode(answer));
    }
    // Nothing more to do: leave at once, without the libraries' long goodbyes.
    ::_exit(0);
}

}  // namespace plumo::Workers
