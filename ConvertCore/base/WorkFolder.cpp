#include "WorkFolder.h"

#include "FileCopy.h"
#include "FilePaths.h"
#include "SourceMark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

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

constexpr char kLockName[] = "/.lock";
constexpr char kBesideName[] = "/.beside";

// `prefix`, "plumo-" and a UUID in its text form, as the whole name.
QRegularExpression plumoName(const char* prefix) {
    return QRegularExpression(QLatin1String("^") + QLatin1String(prefix) +
                              QLatin1String("plumo-[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-"
                                            "[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
}

// A hidden copy as commitFile names it: ".<name>.plumo-<uuid>".
bool isBesideCopyName(const QString& name) {
    static const QRegularExpression pattern = plumoName("\\..+\\.");
    return pattern.match(name).hasMatch();
}

// A work folder as create names it, and nothing else a user may have called "plumo-...".
bool isWorkFolderName(const QString& name) {
    // `create` writes the UUID in capitals; a name in any other form is not one of ours.
    static const QRegularExpression pattern(
        QStringLiteral("^plumo-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return pattern.match(name).hasMatch();
}

// Written in the work folder before a copy is begun beside the destination, so that the copy of
// a killed Plumo is found again at the next start.
void noteBesideCopy(const QString& finished, const QString& copy) {
    const QString folder = FilePaths::folderOf(finished);
    if (!FilePaths::fileName(folder).startsWith(QLatin1String("plumo-"))) return;
    QFile note(folder + QLatin1String(kBesideName));
    if (note.open(QIODevice::Append)) note.write(QFile::encodeName(copy) + '\n');
}

void removeNotedCopies(const QString& folder) {
    QFile note(folder + QLatin1String(kBesideName));
    if (!note.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& line : note.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        struct stat st {};
        if (!isBesideCopyName(FilePaths::fileName(QFile::decodeName(line))) ||
            ::lstat(line.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        ::unlink(line.constData());
    }
}

// Plumo's mark travels with the file; a file system without user attributes simply loses it.
void copyMark(int from, int to) {
    char value[256];
    const ssize_t n = ::fgetxattr(from, SourceMark::kAttribute, value, sizeof value);
    if (n > 0) ::fsetxattr(to, SourceMark::kAttribute, value, size_t(n), 0);
}

// The destination's name as its hidden copy carries it: cut, on a character boundary, so that
// ".<name>.plumo-<uuid>" stays within the file-name limit whatever the name's length.
QString besideStem(const QString& name) {
    constexpr qsizetype kRoom = NAME_MAX - 1 - 7 - 36;  // ".", ".plumo-", the UUID
    QString stem = name;
    while (QFile::encodeName(stem).size() > kRoom) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    }
    return stem;
}

// Copies `from` to a new hidden file in the folder of `destination`, flushed to disk.
std::variant<QByteArray, int> copyBeside(const QByteArray& from, const QString& finished,
                                         const QString& destination) {
    const QFileInfo dest(destination);
    const QString tmp = dest.absolutePath() + QStringLiteral("/.") + besideStem(dest.fileName()) +
                        QStringLiteral(".plumo-") +
                        QUuid::createUuid().toString(QUuid::WithoutBraces);
    noteBesideCopy(finished, tmp);
    const QByteArray tmpNative = native(tmp);
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    const int out = ::open(tmpNative.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int failure = FileCopy::contents(in, out);
    if (!failure) copyMark(in, out);
    if (!failure && ::fsync(out) != 0) failure = errno;
    if (::close(out) != 0 && !failure) failure = errno;
    ::close(in);
    if (failure) {
        ::unlink(tmpNative.constData());
        return failure;
    }
    return tmpNative;
}

// Moves without replacing, to `destination` or, with `nextFree` when it is taken, to the first
// numbered name the move itself finds free: the name used in `placedAt`. -1 with errno on failure.
int placeNoReplace(const QByteArray& from, const QString& destination, WhenTaken whenTaken,
                   QString* placedAt) {
    *placedAt = destination;
    // A planned "name 2.ext" that is taken goes on with "name 3.ext", not "name 2 2.ext".
    QString base = destination;
    qint64 n = 2;
    static const QRegularExpression numberedName(QStringLiteral("^(.*) ([0-9]{1,9})(\\.[^./]*)?$"));
    if (const auto m = numberedName.match(destination); m.hasMatch()) {
        base = m.captured(1) + m.captured(3);
        n = m.captured(2).toLongLong() + 1;
    }
    for (;; ++n) {
        if (noReplaceInPlace(from, native(*placedAt)) == 0) return 0;
        if (errno != EEXIST || whenTaken != WhenTaken::nextFree) return -1;
        *placedAt = FilePaths::numbered(base, n);
    }
}

}  // namespace

QString WorkFolder::temporaryDirectory() {
    const QString tmp = QDir::tempPath();
    if (QFileInfo(tmp).isDir()) return tmp;
    return QStringLiteral("/tmp");
}

std::variant<WorkFolder, ConvertError> WorkFolder::create() {
    const QString base = temporaryDirectory();
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Made under a hidden name and renamed once locked, so that a folder named "plumo-..." without
    // a held lock is always a stale one.
    const QString staging = base + QStringLiteral("/.plumo-") + uuid;
    const QString path = base + QStringLiteral("/plumo-") + uuid;
    const QByteArray stagingNative = native(staging);
    if (::mkdir(stagingNative.constData(), 0700) != 0) return ConvertError::fromErrno(errno);
    const int lock = ::open(native(staging + QLatin1String(kLockName)).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0 ||
        ::rename(stagingNative.constData(), native(path).constData()) != 0) {
        const int e = errno;
        if (lock >= 0) ::close(lock);
        QDir(staging).removeRecursively();
        return ConvertError::fromErrno(e);
    }
    return WorkFolder(path, lock);
}

QString WorkFolder::fileFor(const QString& destination) const {
    const QString name = FilePaths::fileName(destination);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // An extension is a short word: anything longer is part of the name.
    const QString extension = dot <= 0 || name.size() - dot > 16 ? QString() : name.mid(dot);
    return file(QStringLiteral("out") + extension);
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : path_(std::move(other.path_)), lock_(other.lock_) {
    other.path_.clear();
    other.lock_ = -1;
}

std::optional<ConvertError> WorkFolder::spaceProblem() const {
    struct statvfs fs {};
    if (::statvfs(native(path_).constData(), &fs) != 0) return std::nullopt;
    constexpr double kNearlyFull = 1 << 20;
    if (static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize) >= kNearlyFull)
        return std::nullopt;
    return ConvertError::fromErrno(ENOSPC);
}

WorkFolder::~WorkFolder() {
    // Removed before the lock goes, so no one takes a live folder for a stale one.
    if (!path_.isEmpty()) QDir(path_).removeRecursively();
    if (lock_ >= 0) ::close(lock_);
}

int WorkFolder::removeStale() {
    int removed = 0;
    const QString base = temporaryDirectory();
    const QStringList names = QDir(base).entryList(
        {QStringLiteral("plumo-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        if (!isWorkFolderName(name)) continue;
        const QString folder = base + QLatin1Char('/') + name;
        struct stat st {};
        // A real folder of this user only: never a link, never someone else's.
        if (::lstat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const int lock = ::open(native(folder + QLatin1String(kLockName)).constData(),
                                O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);  // a running Plumo works in it
            continue;
        }
        removeNotedCopies(folder);
        if (QDir(folder).removeRecursively()) ++removed;
        if (lock >= 0) ::close(lock);
    }
    return removed;
}

namespace {

CommitHook& commitHook() {
    static CommitHook hook;
    return hook;
}

}  // namespace

void setCommitHook(CommitHook hook) { commitHook() = std::move(hook); }

Outcome commitFile(const QString& finished, const QString& destination, bool replace,
                   WhenTaken whenTaken) {
    if (const CommitHook& hook = commitHook())
        return hook(finished, destination, replace, whenTaken);
    const QByteArray from = native(finished);
    const QByteArray to = native(destination);
    QString placedAt = destination;
    const auto placed = [&]() -> Outcome {
        return placedAt == destination ? Outcome::success() : Outcome::movedTo(placedAt);
    };

    const int moved = replace ? ::rename(from.constData(), to.constData())
                              : placeNoReplace(from, destination, whenTaken, &placedAt);
    if (moved == 0) return placed();
    if (errno == EEXIST) return ConvertError::exists(destination);
    if (errno != EXDEV) return ConvertError::fromErrno(errno);

    // Another file system: copy beside the destination first, so the last step is still one rename.
    auto copied = copyBeside(from, finished, destination);
    if (const int* err = std::get_if<int>(&copied)) return ConvertError::fromErrno(*err);
    const QByteArray& beside = std::get<QByteArray>(copied);
    const int moved2 = replace ? ::rename(beside.constData(), to.constData())
                               : placeNoReplace(beside, destination, whenTaken, &placedAt);
    if (moved2 == 0) return placed();
    const int err = errno;
    ::unlink(beside.constData());
    if (err == EEXIST) return ConvertError::exists(destination);
    return ConvertError::fromErrno(err);
}

}  // namespace plumo
