/*
 * Copies one file's modification time to another by path, following symbolic links at both ends.
 */
#include "base/FileDates.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace plumo::FileDates {

bool copyModificationTime(const QString& from, const QString& to) {
    struct stat source {};
    if (::stat(QFile::encodeName(from).constData(), &source) != 0) return false;
    // The order is fixed: access time first, then modification time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0) == 0;
}

}  // namespace plumo::FileDates
