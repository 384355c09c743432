#include "batch/WorkerResult.h"

#include "base/CoreText.h"
#include "base/FileCopy.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace plumo::Workers {

namespace {

bool bareName(const QByteArray& name) {
    return !name.isEmpty() && name.size() <= NAME_MAX && name != "." && name != ".." &&
           !name.contains('/') && !name.contains('\0');
}

// Copies what `in` holds (from its start: it was only just opened) to a new file `to`; 0 or an
// errno.
int copyFrom(int in, const QByteArray& to) {
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) return errno;
    int failure = FileCopy::contents(in, out);
    if (::close(out) != 0 && !failure) failure = errno;
    if (failure) ::unlink(to.constData());
    return failure;
}

}  // namespace

QString refusedResultText() {
    return CoreText::tr(
        "Le résultat de la conversion a été refusé : ce n’était pas un simple fichier de son "
        "dossier de travail.");
}

Outcome takeResult(int folder, const QString& name, const QString& staged) {
    const QByteArray native = QFile::encodeName(name);
    if (!bareName(native)) return ConvertError::system(refusedResultText());
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; nothing else changes.
    const int fd = ::openat(folder, native.constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        ::unlinkat(folder, native.constData(), 0);
        // A link (ELOOP), a socket (ENXIO), nothing there: not a result of the worker's own.
        return e == ENOENT || e == ELOOP || e == ENXIO ? ConvertError::system(refusedResultText())
                                                       : ConvertError::fromErrno(e);
    }
    struct stat info {};
    const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
    int failure = 0;
    if (plain) {
        // Only the file checked through `fd` is taken, whatever the name holds by now; linked
        // before the name goes (a file without a name can no longer be linked).
        const QByteArray to = QFile::encodeName(staged);
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) != 0)
            failure = copyFrom(fd, to);
    }
    ::unlinkat(folder, native.constData(), 0);
    ::close(fd);
    if (!plain) return ConvertError::system(refusedResultText());
    if (failure) return ConvertError::fromErrno(failure);
    return Outcome::success();
}

}  // namespace plumo::Workers
