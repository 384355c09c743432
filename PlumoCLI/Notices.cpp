/*
 * Compares the flags the user gave with the kinds of file in the batch and the chosen formats, and
 * returns sentences about flags that have no effect or not the one asked for. Flags for absent
 * kinds come first, then ranges, then the codec, these last two only for kinds that are present.
 * Out-of-range numbers are also corrected in the settings, so the call belongs before the settings
 * are used.
 */
#include "Notices.h"

#include "CliText.h"

#include "OptionTable.h"

#include <algorithm>

namespace plumo::cli {

namespace {

// The kinds as the notices name them.
QString plural(MediaKind kind) {
    switch (kind) {
        case MediaKind::image:
            return CliText::tr("photos");
        case MediaKind::video:
            return CliText::tr("vidéos");
        case MediaKind::audio:
            return CliText::tr("sons");
    }
    return {};
}

QString none(MediaKind kind) {
    switch (kind) {
        case MediaKind::image:
            return CliText::tr("aucune photo");
        case MediaKind::video:
            return CliText::tr("aucune vidéo");
        case MediaKind::audio:
            return CliText::tr("aucun son");
    }
    return {};
}

}  // namespace

QStringList notApplicable(const ConvertArguments& request, ConversionSettings* settings,
                          const std::vector<InputFile>& files) {
    QStringList lines;
    const auto given = [&](const char* name) {
        return request.settingsFlags.contains(QLatin1String(name));
    };
    QSet<MediaKind> present;
    for (const InputFile& file : files)
        if (const auto kind = MediaKinds::of(file.path)) present.insert(*kind);

    // Flags for a kind of file that is not in the batch.
    for (const MediaKind kind : {MediaKind::image, MediaKind::video, MediaKind::audio}) {
        // An empty batch gives no such lines, since every kind would then be absent.
        if (present.contains(kind) || files.empty()) continue;
        QStringList flags;
        for (const QString& name : request.settingsFlags) {
            // The option table tells which kind a flag concerns; flags bound to no kind, or not
            // found, are passed over. The longForm() test keeps a flag from being named twice.
            const Option* option = command(QStringLiteral("convert"))->find(name);
            if (option && option->concerns == kind && !flags.contains(option->longForm()))
                flags << option->longForm();
        }
        if (flags.isEmpty()) continue;
        const QString sentence =
            flags.size() > 1 ? CliText::tr("%1 ne concernent que les %2 : %3 parmi ces fichiers.")
                             : CliText::tr("%1 ne concerne que les %2 : %3 parmi ces fichiers.");
        lines << sentence.arg(flags.join(QStringLiteral(", ")), plural(kind), none(kind));
    }

    const auto clamp = [&](const char* flag, qint64* value, qint64 low, qint64 high,
                           const QString& range) {
        // A value out of range that came without its flag is left as it is, with no line.
        if (!given(flag) || (*value >= low && *value <= high)) return;
        // With --gif-fps 50 and the range 1 to 30, the line names both numbers and the setting
        // becomes 30.
        const qint64 used = std::clamp(*value, low, high);
        lines << CliText::tr("--%1 %2 : %3 ; %4 est utilisé.")
                     .arg(QLatin1String(flag))
                     .arg(*value)
                     .arg(range)
                     .arg(used);
        *value = used;
    };
    if (present.contains(MediaKind::image))
        clamp("quality", &settings->image.quality, 1, 100, CliText::tr("la qualité va de 1 à 100"));
    if (present.contains(MediaKind::video) && settings->video.format == VideoFormat::gif)
        clamp("gif-fps", &settings->video.gifFps, 1, 30,
              CliText::tr("un GIF va de 1 à 30 images par seconde"));
    if (present.contains(MediaKind::audio) && given("bitrate")) {
        const AudioFormat format = settings->audio.format;
        // Such a format skips the range check, and the setting keeps its value.
        if (!hasBitrate(format)) {
            lines << CliText::tr("--bitrate ne s’applique pas au format %1, qui n’a pas de débit à choisir.")
                         .arg(label(format));
        } else {
            // The lowest rate each path takes: FFmpeg's libraries 64, the ffmpeg program 32.
            const qint64 low = needsFFmpeg(format) ? 32 : 64;
            // So --bitrate 48 stays 48 for a format that needs the ffmpeg program and becomes 64
            // for the others that have a bitrate.
            clamp("bitrate", &settings->audio.bitrate, low, 320,
                  CliText::tr("le débit va de %1 à 320 kbit/s").arg(low));
        }
    }
    if (present.contains(MediaKind::video) && given("codec")) {
        const VideoOptions& video = settings->video;
        const auto effective = video.effectiveCodec();
        // No effective codec means the flag has nothing to act on; a different one means the
        // format replaces the choice. Both are only reported: the codec setting is not changed
        // here.
        if (!effective) {
            lines << CliText::tr("--codec %1 ne s’applique pas au format %2.")
                         .arg(rawValue(video.codec), label(video.format));
        } else if (*effective != video.codec) {
            lines << CliText::tr("--codec %1 : le format %2 ne prend pas %3 ; %4 est utilisé.")
                         .arg(rawValue(video.codec), label(video.format), label(video.codec),
                              label(*effective));
        }
    }
    return lines;
}

}  // namespace plumo::cli
