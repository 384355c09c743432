#pragma once

#include <QString>

// File locations are absolute local paths throughout the core; these are the few rules about them.
namespace plumo::FilePaths {

// Whether anything (file, folder, link) is at the path.
bool exists(const QString& path);

// The path with its "." and ".." segments resolved, compared exactly (letter case included).
QString standardized(const QString& path);

// The last path component.
QString fileName(const QString& path);

// The folder that holds the file: the path without its last component.
QString folderOf(const QString& path);

// The path as a percent-encoded file URL, and back (empty when it is not a local file URL).
QString toFileUrl(const QString& path);
QString fromFileUrl(const QString& url);

// Whether the last path component is longer than a file system takes (255 bytes).
bool nameTooLong(const QString& path);
// "name N.ext" beside `path` ("name.ext"): the names taken to keep both files.
QString numbered(const QString& path, qint64 n);

// Size in bytes as the file system reports it; 0 when unknown.
qint64 size(const QString& path);

}  // namespace plumo::FilePaths
