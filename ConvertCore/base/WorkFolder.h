#pragma once

#include "ConvertError.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace plumo {

// A private folder "plumo-<UUID>" in the temporary directory (TMPDIR, or the system's when TMPDIR
// names no folder), removed with everything it holds when the value goes away, whatever happened.
// While it lives, a lock inside it (".lock", flock) says that a running Plumo owns it; folders
// whose lock nobody holds were left by a Plumo that was killed, and `removeStale` takes them.
class WorkFolder {
public:
    // The folder, or the system's error when it cannot be made.
    static std::variant<WorkFolder, ConvertError> create();

    // Where work folders go: TMPDIR when it names a folder, else /tmp.
    static QString temporaryDirectory();

    // Removes the work folders of this user that no running Plumo owns, with the hidden copies
    // they had begun beside a destination on another file system. Returns how many folders went.
    static int removeStale();

    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&&) = delete;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder();

    const QString& path() const { return path_; }
    QString file(const QString& name) const { return path_ + QLatin1Char('/') + name; }
    // The short name in the folder of the file that will become `destination`: "out" and the
    // destination's extension (which tells encoders the format), whatever the length of its name,
    // which it is given only when it is put in place.
    QString fileFor(const QString& destination) const;
    // The disk-full error when the folder's file system has (almost) no room left: what an
    // encoder that failed without saying why most likely met.
    std::optional<ConvertError> spaceProblem() const;

private:
    WorkFolder(QString path, int lock) : path_(std::move(path)), lock_(lock) {}
    QString path_;
    int lock_ = -1;
};

// What the final move does, without `replace`, when the destination is taken although it was free
// when the batch was planned: most often another process writing into the same folder.
enum class WhenTaken {
    fail,      // the result is `exists`
    nextFree,  // "name 2.ext", "name 3.ext"...: the first free one, the result says which
    skip,      // the result is `exists`; the batch counts it as skipped
};

// Puts a finished file at `destination` in one step. Without `replace`, a file already there
// is never touched: the result is `exists`, or with `nextFree` the file goes to the first free
// numbered name (`Outcome::movedTo`), each try atomic so concurrent writers never meet. Works
// across file systems: the file is first copied next to the destination, flushed, then renamed
// or linked into place.
Outcome commitFile(const QString& finished, const QString& destination, bool replace,
                   WhenTaken whenTaken = WhenTaken::fail);

// What `commitFile` does instead in this process, when set: a worker process hands its finished
// files to its parent, which puts them in place (see batch/Workers.h). Set once, before any
// conversion starts.
using CommitHook = std::function<Outcome(const QString& finished, const QString& destination,
                                         bool replace, WhenTaken whenTaken)>;
void setCommitHook(CommitHook hook);

}  // namespace plumo
