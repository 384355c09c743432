#include "ConvertArguments.h"

#include <QRegularExpression>

#include <cmath>

namespace plumo::cli {

ConversionSettings ConvertArguments::apply(ConversionSettings settings) const {
    for (const auto& edit : edits) edit(settings);
    return settings;
}

namespace {

struct Parser {
    QStringList args;
    qsizetype index = 0;
    QString* error;

    bool fail(const QString& message) {
        *error = message;
        return false;
    }
};

std::optional<qint64> parseInteger(const QString& text) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// "fit:1920x1080", "fit:1920x", "cover:x1080".
std::optional<ResizeOptions> parseResize(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(fit|fill|cover|exact):(\\d*)x(\\d*)$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    ResizeOptions r;
    r.mode = *fromRawValue<ResizeMode>(m.captured(1));
    if (!m.captured(2).isEmpty()) r.width = m.captured(2).toLongLong();
    if (!m.captured(3).isEmpty()) r.height = m.captured(3).toLongLong();
    if (!r.width && !r.height) return std::nullopt;
    return r;
}

template <class E>
std::optional<E> parseEnum(const QString& text) {
    return fromRawValue<E>(text);
}

}  // namespace

std::optional<ConvertArguments> parseConvertArguments(const QStringList& input, QString* error) {
    ConvertArguments out;
    QStringList args;
    // Accept --flag=value as well as --flag value.
    for (const QString& a : input) {
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        if (a.startsWith(QStringLiteral("--")) && eq > 2) {
            args << a.left(eq) << a.mid(eq + 1);
        } else {
            args << a;
        }
    }
    bool onlyFiles = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (onlyFiles || !a.startsWith(QStringLiteral("--"))) {
            out.files << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("L’option %1 attend une valeur.").arg(a);
                return std::nullopt;
            }
            return args[++i];
        };
        const auto bad = [&](const QString& v) {
            *error = QStringLiteral("Valeur « %1 » non comprise pour %2.").arg(v, a);
            return std::nullopt;
        };
        const auto edit = [&](std::function<void(ConversionSettings&)> f) { out.edits.push_back(std::move(f)); };

        if (a == QLatin1String("--lossless")) {
            edit([](ConversionSettings& s) { s.image.lossless = true; });
        } else if (a == QLatin1String("--srgb")) {
            edit([](ConversionSettings& s) { s.image.cmykHandling = CMYKHandling::forceSrgb; });
        } else if (a == QLatin1String("--no-audio")) {
            edit([](ConversionSettings& s) { s.video.keepAudio = false; });
        } else if (a == QLatin1String("--json")) {
            out.json = true;
        } else {
            const auto v = value();
            if (!v) return std::nullopt;
            if (a == QLatin1String("--format")) {
                const auto f = parseEnum<OutputFormat>(*v == QLatin1String("jpg") ? QStringLiteral("jpeg") : *v);
                if (!f) return bad(*v);
                out.formatGiven = true;
                edit([f](ConversionSettings& s) { s.image.outputFormat = *f; });
            } else if (a == QLatin1String("--quality")) {
                const auto q = parseInteger(*v);
                if (!q) return bad(*v);
                edit([q](ConversionSettings& s) { s.image.quality = *q; });
            } else if (a == QLatin1String("--resize")) {
                const auto r = parseResize(*v);
                if (!r) return bad(*v);
                edit([r](ConversionSettings& s) { s.image.resize = r; });
            } else if (a == QLatin1String("--scale")) {
                const auto p = parseNumber(*v);
                if (!p || *p <= 0) return bad(*v);
                edit([p](ConversionSettings& s) {
                    s.image.resize = ResizeOptions(ResizeMode::fit, std::nullopt, std::nullopt, *p);
                });
            } else if (a == QLatin1String("--metadata")) {
                if (*v == QLatin1String("keep")) {
                    edit([](ConversionSettings& s) { s.image.metadataHandling = MetadataHandling::preserve(); });
                } else if (*v == QLatin1String("strip")) {
                    edit([](ConversionSettings& s) { s.image.metadataHandling = MetadataHandling::strip(); });
                } else {
                    return bad(*v);
                }
            } else if (a == QLatin1String("--video-format")) {
                const auto f = parseEnum<VideoFormat>(*v);
                if (!f) return bad(*v);
                edit([f](ConversionSettings& s) { s.video.format = *f; });
            } else if (a == QLatin1String("--codec")) {
                const auto c = parseEnum<VideoCodec>(*v);
                if (!c) return bad(*v);
                edit([c](ConversionSettings& s) { s.video.codec = *c; });
            } else if (a == QLatin1String("--video-quality")) {
                const auto q = parseEnum<VideoQuality>(*v);
                if (!q) return bad(*v);
                edit([q](ConversionSettings& s) { s.video.quality = *q; });
            } else if (a == QLatin1String("--max-height")) {
                const auto h = parseInteger(*v);
                if (!h || *h < 1) return bad(*v);
                edit([h](ConversionSettings& s) { s.video.maxHeight = h; });
            } else if (a == QLatin1String("--trim-start")) {
                const auto t = parseNumber(*v);
                if (!t) return bad(*v);
                edit([t](ConversionSettings& s) { s.video.trimStart = t; });
            } else if (a == QLatin1String("--trim-end")) {
                const auto t = parseNumber(*v);
                if (!t) return bad(*v);
                edit([t](ConversionSettings& s) { s.video.trimEnd = t; });
            } else if (a == QLatin1String("--gif-fps")) {
                const auto n = parseInteger(*v);
                if (!n) return bad(*v);
                edit([n](ConversionSettings& s) { s.video.gifFps = *n; });
            } else if (a == QLatin1String("--gif-width")) {
                const auto n = parseInteger(*v);
                if (!n || *n < 1) return bad(*v);
                edit([n](ConversionSettings& s) { s.video.gifWidth = *n; });
            } else if (a == QLatin1String("--audio-format")) {
                const auto f = parseEnum<AudioFormat>(*v);
                if (!f) return bad(*v);
                edit([f](ConversionSettings& s) { s.audio.format = *f; });
            } else if (a == QLatin1String("--bitrate")) {
                const auto b = parseInteger(*v);
                if (!b) return bad(*v);
                edit([b](ConversionSettings& s) { s.audio.bitrate = *b; });
            } else if (a == QLatin1String("--output")) {
                out.outputFolder = *v;
            } else if (a == QLatin1String("--on-conflict")) {
                if (*v != QLatin1String("keep-both") && *v != QLatin1String("replace") && *v != QLatin1String("skip")) {
                    return bad(*v);
                }
                out.onConflict = *v;
            } else if (a == QLatin1String("--preset")) {
                out.preset = *v;
            } else {
                *error = QStringLiteral("Option inconnue : %1").arg(a);
                return std::nullopt;
            }
        }
    }
    if (out.files.isEmpty()) {
        *error = QStringLiteral("Aucun fichier à convertir.");
        return std::nullopt;
    }
    return out;
}

}  // namespace plumo::cli
