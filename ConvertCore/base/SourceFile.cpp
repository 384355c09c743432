/*
 * Tests a path by name with stat, then opens it and tests the descriptor, because the name may
 * lead elsewhere by then. Comparing two paths needs only stat.
 */
#include "SourceFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace plumo::SourceFile {

std::optional<ConvertError> problem(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return ConvertError::fromErrno(errno);
    if (S_ISDIR(st.st_mode)) return ConvertError::fromErrno(EISDIR);
    if (!S_ISREG(st.st_mode)) return ConvertError::notRegularFile();
    // O_NONBLOCK: should the name have become a FIFO since, the open still returns at once.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // stat succeeds without read permission on the file itself; only this open reveals that it is
    // refused.
    if (fd < 0) return ConvertError::fromErrno(errno);
    struct stat opened {};
    const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    ::close(fd);
    if (!regular) return ConvertError::notRegularFile();
    return std::nullopt;
}

bool same(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    // Two paths that cannot be examined, such as two missing files, are never the same.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace plumo::SourceFile
