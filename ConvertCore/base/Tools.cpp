/*
 * Finds the external programs cwebp and ffmpeg and supplies the texts and pages shown when one is
 * lacking. cwebp is sought at fixed paths, ffmpeg along a search path and then in extra folders;
 * the first hit wins. The existence test is passed in, so the search itself does not touch the
 * disk. Help pages are chosen by recognising the text of a message.
 */
#include "Tools.h"

#include "base/CoreText.h"

#include <unistd.h>
#include <sys/stat.h>

#include <QFile>

namespace plumo::Tools {

bool isExecutableFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st{};
    // The regular file test matters because folders usually have execute permission too, where it
    // means they may be entered.
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(native.constData(), X_OK) == 0;
}

const QStringList& cwebpCandidates() {
    static const QStringList list{QStringLiteral("/opt/homebrew/bin/cwebp"),
                                  QStringLiteral("/usr/local/bin/cwebp"),
                                  QStringLiteral("/usr/bin/cwebp")};
    return list;
}

const QStringList& ffmpegExtraFolders() {
    static const QStringList list{QStringLiteral("/opt/homebrew/bin"),
                                  QStringLiteral("/usr/local/bin")};
    return list;
}

// help() recognises this message by its whole text, so callers must pass it on unaltered, though
// they may add words around it.
QString noWebP() {
    return CoreText::tr(
        "Pour enregistrer en WebP, Plumo a besoin d’un outil gratuit à installer une fois (dans le "
        "Terminal : « sudo apt install webp »), puis reviens dans Plumo. Les autres formats marchent "
        "sans.");
}

QString noFFmpeg() {
    return CoreText::tr(
        "Pour WebM, AV1, Opus, MP3, MKV et AVI, Plumo a besoin d’un outil gratuit à installer une "
        "fois (dans le Terminal : « sudo apt install ffmpeg »), puis reviens dans Plumo. Le reste "
        "marche sans.");
}

const QString& webpHelp() {
    static const QString url = QStringLiteral("https://packages.debian.org/bookworm/webp");
    return url;
}

const QString& ffmpegHelp() {
    static const QString url = QStringLiteral("https://packages.debian.org/bookworm/ffmpeg");
    return url;
}

std::optional<QString> cwebp(const ExistsTest& exists) {
    for (const QString& candidate : cwebpCandidates()) {
        if (exists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<QString> ffmpeg(const std::optional<QString>& searchPath, const ExistsTest& exists) {
    QStringList folders;
    // Folders of the search path come before the extra ones. "/usr/bin::/srv/bin" gives
    // /usr/bin/ffmpeg, /srv/bin/ffmpeg, then the extra folders; the empty entry is dropped.
    if (searchPath) folders = searchPath->split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders += ffmpegExtraFolders();
    for (const QString& folder : folders) {
        const QString candidate = folder + QStringLiteral("/ffmpeg");
        if (exists(candidate)) return candidate;
    }
    return std::nullopt;
}

Paths Paths::found() {
    std::optional<QString> path;
    // An unset PATH stays none; ffmpeg is then sought in the extra folders alone, as with an empty
    // one.
    if (qEnvironmentVariableIsSet("PATH")) path = qEnvironmentVariable("PATH");
    return Paths{Tools::cwebp(), Tools::ffmpeg(path)};
}

std::optional<QString> help(const std::optional<QString>& message) {
    if (!message) return std::nullopt;
    // The comparison uses the texts in the current language, so a message made before a change of
    // language may not be recognised. One holding both texts gets the WebP page.
    if (message->contains(noWebP())) return webpHelp();
    if (message->contains(noFFmpeg())) return ffmpegHelp();
    return std::nullopt;
}

}  // namespace plumo::Tools
