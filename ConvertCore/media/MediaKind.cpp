/*
 * Tells images, videos and sounds apart by the extension alone; the file is never opened. of()
 * first tests a few extensions itself, then looks in the table of registry(). Both rely on
 * extension() having lower-cased the text, so new entries must be written in lower case.
 */
#include "MediaKind.h"

#include "base/CoreText.h"

#include <QHash>

namespace plumo {

QString label(MediaKind kind) {
    switch (kind) {
        case MediaKind::image: return CoreText::tr("Images");
        case MediaKind::video: return CoreText::tr("Vidéos");
        case MediaKind::audio: return CoreText::tr("Sons");
    }
    return {};
}

namespace MediaKinds {

// MediaConverter consults this set when there is no `ffmpeg` program, to choose between saying
// that it is needed and saying that the file is unreadable.
const QSet<QString>& ffmpegOnlyInputs() {
    static const QSet<QString> set{QStringLiteral("mkv"), QStringLiteral("webm"),
                                   QStringLiteral("avi"), QStringLiteral("ogg"),
                                   QStringLiteral("opus")};
    return set;
}

// The folder is cut off first, so that a dot in its name does not count: "/clips.v2/Film" gives an
// empty text, "/clips/Film.MP4" gives "mp4". Without a slash, lastIndexOf returns -1 and the whole
// path is the name. A leading dot counts too: ".mp4" gives "mp4".
QString extension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {};
    return name.mid(dot + 1).toLower();
}

namespace {

// Stands in for the platform's type registry: the formats the drop zone names, with their usual
// spellings, and a few common relatives.
const QHash<QString, MediaKind>& registry() {
    // Built on the first call and constant from then on, so threads can share it without a lock.
    static const QHash<QString, MediaKind> table = [] {
        QHash<QString, MediaKind> t;
        for (const char* e : {"jpg", "jpeg", "jpe", "jfif", "png", "tif", "tiff", "gif", "webp",
                              "heic", "heif", "hif", "avif", "bmp", "jp2", "j2k", "jxl", "pbm",
                              "pgm", "ppm", "pnm", "svg", "svgz", "ico", "dng", "cr2", "nef",
                              "arw", "exr", "hdr", "tga", "psd"}) {
            t.insert(QLatin1String(e), MediaKind::image);
        }
        for (const char* e : {"mp4", "mov", "m4v", "qt", "3gp", "3g2", "mpg", "mpeg", "m2v",
                              "ts", "mts", "m2ts", "wmv", "flv", "ogv", "dv"}) {
            t.insert(QLatin1String(e), MediaKind::video);
        }
        for (const char* e : {"m4a", "m4b", "aac", "wav", "wave", "aif", "aiff", "aifc", "caf",
                              "mp2", "ac3", "amr", "au", "snd", "wma", "oga"}) {
            t.insert(QLatin1String(e), MediaKind::audio);
        }
        return t;
    }();
    return table;
}

}  // namespace

// The extensions tested by hand are absent from the table, so removing a test here would make its
// files unknown. An empty extension matches nothing and gives none.
std::optional<MediaKind> of(const QString& path) {
    const QString ext = extension(path);
    if (ext == QLatin1String("mkv") || ext == QLatin1String("webm") || ext == QLatin1String("avi")) {
        return MediaKind::video;
    }
    if (ext == QLatin1String("flac") || ext == QLatin1String("opus") ||
        ext == QLatin1String("ogg") || ext == QLatin1String("mp3")) {
        return MediaKind::audio;
    }
    const auto it = registry().constFind(ext);
    if (it == registry().constEnd()) return std::nullopt;
    return *it;
}

}  // namespace MediaKinds

}  // namespace plumo
