#include "WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plumo {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// rename(2) that refuses to replace; EINVAL or ENOSYS where the file system lacks it.
int renameNoReplace(const QByteArray& from, const QByteArray& to) {
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
}

int noReplaceInPlace(const QByteArray& from, const QByteArray& to) {
    if (renameNoReplace(from, to) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // link(2) fails with EEXIST rather than replace, so it is as safe.
    if (::link(from.constData(), to.constData()) != 0) return -1;
    ::unlink(from.constData());
    return 0;
}

// Copies `from` to a new hidden file in the folder of `destination`, flushed to disk.
std::variant<QByteArray, int> copyBeside(const QByteArray& from, const QString& destination) {
    const QFileInfo dest(destination);
    const QString tmp = dest.absolutePath() + QStringLiteral("/.") + dest.fileName() +
                        QStringLiteral(".plumo-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray tmpNative = native(tmp);
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    const int out = ::open(tmpNative.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int failure = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                failure = errno;
                break;
            }
            done += w;
        }
        if (failure) break;
    }
    if (!failure && ::fsync(out) != 0) failure = errno;
    if (::close(out) != 0 && !failure) failure = errno;
    ::close(in);
    if (failure) {
        ::unlink(tmpNative.constData());
        return failure;
    }
    return tmpNative;
}

}  // namespace

std::variant<WorkFolder, ConvertError> WorkFolder::create() {
    const QString path = QDir::tempPath() + QStringLiteral("/plumo-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!QDir().mkpath(path)) {
        // mkpath hides errno; ask once more to learn why.
        if (::mkdir(native(path).constData(), 0700) != 0) return ConvertError::fromErrno(errno);
    }
    return WorkFolder(path);
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
}

WorkFolder::~WorkFolder() {
    if (!path_.isEmpty()) QDir(path_).removeRecursively();
}

namespace {

CommitHook& commitHook() {
    static CommitHook hook;
    return hook;
}

}  // namespace

void setCommitHook(CommitHook hook) { commitHook() = std::move(hook); }

Outcome commitFile(const QString& finished, const QString& destination, bool replace) {
    if (const CommitHook& hook = commitHook()) return hook(finished, destination, replace);
    const QByteArray from = native(finished);
    const QByteArray to = native(destination);

    const int moved = replace ? ::rename(from.constData(), to.constData()) : noReplaceInPlace(from, to);
    if (moved == 0) return Outcome::success();
    if (errno == EEXIST) return ConvertError::exists(destination);
    if (errno != EXDEV) return ConvertError::fromErrno(errno);

    // Another file system: copy beside the destination first, so the last step is still one rename.
    auto copied = copyBeside(from, destination);
    if (const int* err = std::get_if<int>(&copied)) return ConvertError::fromErrno(*err);
    const QByteArray& beside = std::get<QByteArray>(copied);
    const int placed = replace ? ::rename(beside.constData(), to.constData())
                               : noReplaceInPlace(beside, to);
    if (placed == 0) return Outcome::success();
    const int err = errno;
    ::unlink(beside.constData());
    if (err == EEXIST) return ConvertError::exists(destination);
    return ConvertError::fromErrno(err);
}

}  // namespace plumo
