#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Discovery of the two outside programs Plumo can use but never ships.
namespace plumo::Tools {

// Answers whether a usable program sits at a path.
using ExistsTest = std::function<bool(const QString& path)>;

bool isExecutableFile(const QString& path);

const QStringList& cwebpCandidates();
const QStringList& ffmpegExtraFolders();

QString noWebP();
QString noFFmpeg();
const QString& webpHelp();
const QString& ffmpegHelp();

// The first `cwebp` candidate that passes the test. PATH is not consulted.
std::optional<QString> cwebp(const ExistsTest& exists = isExecutableFile);

// The first "<folder>/ffmpeg" that passes, over PATH's folders then the extra folders.
std::optional<QString> ffmpeg(const std::optional<QString>& searchPath,
                              const ExistsTest& exists = isExecutableFile);

struct Paths {
    std::optional<QString> cwebp;
    std::optional<QString> ffmpeg;

    // Both tools, looked for now with the process's PATH.
    static Paths found();

    bool operator==(const Paths&) const = default;
};

// The install page for a message about a missing tool, or none.
std::optional<QString> help(const std::optional<QString>& message);

}  // namespace plumo::Tools
