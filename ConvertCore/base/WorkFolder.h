#pragma once

#include "ConvertError.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace plumo {

// A private folder "plumo-<UUID>" in the temporary directory (TMPDIR), removed with everything
// it holds when the value goes away, whatever happened.
class WorkFolder {
public:
    // The folder, or the system's error when it cannot be made.
    static std::variant<WorkFolder, ConvertError> create();

    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&&) = delete;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder();

    const QString& path() const { return path_; }
    QString file(const QString& name) const { return path_ + QLatin1Char('/') + name; }

private:
    explicit WorkFolder(QString path) : path_(std::move(path)) {}
    QString path_;
};

// Puts a finished file at `destination` in one step. Without `replace`, a file already there
// is never touched and the result is `exists`. Works across file systems: the file is first
// copied next to the destination, flushed, then renamed or linked into place.
Outcome commitFile(const QString& finished, const QString& destination, bool replace);

// What `commitFile` does instead in this process, when set: a worker process hands its finished
// files to its parent, which puts them in place (see batch/Workers.h). Set once, before any
// conversion starts.
using CommitHook =
    std::function<Outcome(const QString& finished, const QString& destination, bool replace)>;
void setCommitHook(CommitHook hook);

}  // namespace plumo
