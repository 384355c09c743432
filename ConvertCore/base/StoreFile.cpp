/*
 * Reads small files under a size limit and replaces them whole through a temporary file and a
 * rename. Saving a store goes through three layers: the outermost carries the caller's unreadable
 * flag, the next makes the folder and moves a damaged file aside, and the last writes the bytes.
 * The damaged file must be moved before the rename, which would otherwise replace it.
 */
#include "StoreFile.h"

#include "base/CoreText.h"

#include "ConvertError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace plumo::StoreFile {

ReadResult read(const QString& path, qint64 maxBytes) {
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK so that opening a FIFO cannot hang; the type is checked on the open descriptor.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {errno == ENOENT ? ReadStatus::missing : ReadStatus::unreadable, {}};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return {ReadStatus::unreadable, {}};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return {ReadStatus::notRegular, {}};
    }
    // Refuses a large file before reading any of it; the test inside the loop covers growth after
    // this point.
    if (st.st_size > maxBytes) {
        ::close(fd);
        return {ReadStatus::tooLarge, {}};
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any byte came; it is simply tried again.
            if (errno == EINTR) continue;
            ::close(fd);
            return {ReadStatus::unreadable, {}};
        }
        bytes.append(buffer, n);
        // The file may grow while it is read.
        if (bytes.size() > maxBytes) {
            ::close(fd);
            return {ReadStatus::tooLarge, {}};
        }
    }
    ::close(fd);
    return {ReadStatus::ok, bytes};
}

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    // Returns false so that each failing step can report and leave in one statement.
    const auto fail = [error](int errnum) {
        if (error) *error = ConvertError::fromErrno(errnum).description();
        return false;
    };
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(path);
    // The temporary file must be in the target's folder, since rename does not cross file systems.
    // For "history.json" the name is ".history.json.<uuid>.tmp", and O_EXCL refuses one that
    // already exists.
    const QByteArray tmp = QFile::encodeName(
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".") +
        QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp"));
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail(errno);
    qsizetype done = 0;
    // write may take fewer bytes than asked, so each turn continues from what is done.
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close and unlink may change errno.
            const int e = errno;
            ::close(fd);
            ::unlink(tmp.constData());
            return fail(e);
        }
        done += n;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        return fail(e);
    }
    if (::rename(tmp.constData(), target.constData()) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        return fail(e);
    }
    // Make the rename itself durable.
    const int dir = ::open(QFile::encodeName(info.absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a folder that cannot be opened does not make the
    // write fail.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<QString> keepAside(const QString& path) {
    struct stat st {};
    // lstat also sees a dangling link, which is then moved like any other entry.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".illisible-") + stamp;
    // The stamp counts whole seconds, so a second move within one gets "-2", then "-3". exists()
    // follows links and misses a dangling one, hence the isSymLink test; rename would silently
    // replace it.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n) {
        aside =
            path + QStringLiteral(".illisible-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
        return std::nullopt;
    }
    return aside;
}

bool writeStore(const QString& path, const QByteArray& bytes, const StoreWrite& how, QString* error,
                std::optional<QString>* keptAt) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error) *error = CoreText::tr("Le dossier « %1 » ne peut pas être créé.").arg(folder);
        return false;
    }
    if (how.keepCurrentAside) {
        struct stat st {};
        // With nothing at the path there is nothing to keep, and the write goes ahead.
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
            const std::optional<QString> aside = keepAside(path);
            if (!aside) {
                if (error) *error = how.cannotKeepAside;
                return false;
            }
            // Set before the write, so the caller learns where the old file went even if the write
            // then fails.
            if (keptAt) *keptAt = aside;
        }
    }
    return writeAtomically(path, bytes, error);
}

bool save(const QString& path, const QByteArray& bytes, bool& unreadable,
          std::optional<QString>& keptAside, const QString& cannotKeepAside, QString* error) {
    std::optional<QString> aside;
    const bool written =
        writeStore(path, bytes, StoreWrite{unreadable, cannotKeepAside}, error, &aside);
    // A save that moves nothing leaves the place recorded by an earlier one.
    if (aside) keptAside = aside;
    // Once the damaged file is aside, the flag is cleared even if the write failed: the path no
    // longer holds it. If the move itself failed, the flag stays and the next save tries again.
    if (written || aside) unreadable = false;
    return written;
}

QUuid uuid(const QString& text, const QString& where) {
    static const QRegularExpression canonical(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // The pattern comes first because QUuid::fromString reports malformed text only as a null
    // UUID, and also accepts braces.
    if (!canonical.match(text).hasMatch())
        throw Json::Error(where + CoreText::tr(" : identifiant mal formé"));
    return QUuid::fromString(text);
}

}  // namespace plumo::StoreFile
