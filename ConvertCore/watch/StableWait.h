#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Waiting, without blocking the thread, until a file that is being written stops changing.
namespace plumo::Watch {

// What is compared between two looks at the file.
struct Reading {
    qint64 size = 0;
    // Nanoseconds since the epoch; none when the system does not give it.
    std::optional<qint64> modified;

    bool operator==(const Reading&) const = default;
};

// None when the file's attributes cannot be read.
std::optional<Reading> reading(const QString& path);

// Calls `then` once `delay` has passed. Tests replace it to run without waiting.
using Sleep = std::function<void(std::chrono::milliseconds delay, std::function<void()> then)>;

// A timer of `context`'s thread; nothing is called once `context` is gone.
Sleep timerSleep(QObject* context);

// Tells `done` whether the file settled: two unchanged readings in a row, `every` apart, with a
// size above zero. Only unchanged time counts towards `timeout`, so a file that keeps growing is
// waited for; false when the file vanishes or stays empty and unchanged for `timeout`.
void waitUntilStable(const QString& path, std::chrono::milliseconds every,
                     std::chrono::milliseconds timeout, const Sleep& sleep,
                     std::function<void(bool settled)> done);

}  // namespace plumo::Watch
