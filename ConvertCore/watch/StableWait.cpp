/*
 * Samples a file's size and modification time with stat at a fixed interval until it settles,
 * vanishes or stays unchanged for too long. waitUntilStable takes a first reading and starts a
 * Waiter on the given Sleep. Each callback samples once, then either answers or schedules the
 * next.
 */
#include "watch/StableWait.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

namespace plumo::Watch {

std::optional<Reading> reading(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    Reading r;
    r.size = static_cast<qint64>(st.st_size);
    r.modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return r;
}

Sleep timerSleep(QObject* context) {
    QPointer<QObject> guard(context);
    return [guard](std::chrono::milliseconds delay, std::function<void()> then) {
        if (!guard) return;
        QTimer::singleShot(delay, guard.data(), std::move(then));
    };
}

namespace {

// One wait: each sample schedules the next and holds the state alive until the answer.
struct Waiter : std::enable_shared_from_this<Waiter> {
    QString path;
    std::chrono::milliseconds every{};
    std::chrono::milliseconds timeout{};
    Sleep sleep;
    std::function<void(bool)> done;
    std::optional<Reading> last;
    std::chrono::milliseconds quiet{0};
    int count = 0;

    void next() {
        // The callback holds the only lasting reference: if it is dropped because its context is
        // gone, the waiter is freed and done is never called.
        sleep(every, [self = shared_from_this()] { self->sample(); });
    }

    void sample() {
        const std::optional<Reading> now = reading(path);
        if (!now) return done(false);
        if (last && *now == *last) {
            quiet += every;
            ++count;
            // Two matches need three equal readings: with every at 500 ms, an untouched file
            // settles after 1 s. Testing this before the timeout lets a timeout of 1 s still
            // answer true.
            if (count >= 2 && now->size > 0) return done(true);
        } else {
            quiet = std::chrono::milliseconds(0);
            count = 0;
        }
        if (quiet >= timeout) return done(false);
        last = now;
        next();
    }
};

}  // namespace

void waitUntilStable(const QString& path, std::chrono::milliseconds every,
                     std::chrono::milliseconds timeout, const Sleep& sleep,
                     std::function<void(bool settled)> done) {
    if (timeout.count() <= 0) return done(false);
    auto waiter = std::make_shared<Waiter>();
    waiter->path = path;
    waiter->every = every;
    waiter->timeout = timeout;
    waiter->sleep = sleep;
    waiter->done = std::move(done);
    // May be none; the first sample then only sets the baseline, or fails if the file is still
    // absent.
    waiter->last = reading(path);
    waiter->next();
}

}  // namespace plumo::Watch
