/*
 * Turns the arguments of convert into a ConvertArguments value. parseOptions() splits the input by
 * the option table, then each option given either sets a field or adds a small function to the
 * edits. No settings exist at that point: apply() later runs those functions over the settings it
 * is handed. Values are read and checked before their edit is stored, so a refused one ends the
 * parse with nullopt and no edit has to report an error. Contradictions between flags and a lack
 * of files are looked for last.
 */
#include "ConvertArguments.h"

#include "CliText.h"

#include "OptionTable.h"

#include <QRegularExpression>

#include <cmath>

namespace plumo::cli {

// Works on its own copy, so the caller's settings stay as they were. Order matters: after edits
// for quality 80 and then 60, the second overwrites the first and 60 remains.
ConversionSettings ConvertArguments::apply(ConversionSettings settings) const {
    for (const auto& edit : edits) edit(settings);
    return settings;
}

namespace {

// The whole text must be a number in base 10: "12px", an empty text or a value beyond 64 bits
// gives nullopt.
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
    // Either side may be empty for the pattern, so "fit:x" matches too and is refused further
    // down, where at least one side is required.
    static const QRegularExpression re(QStringLiteral("^(fit|fill|cover|exact):(\\d*)x(\\d*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    ResizeOptions r;
    // The result is dereferenced at once, so each word in the pattern must be a raw value of
    // ResizeMode. It is lowercased first because the pattern ignores case and lets "FIT" through.
    r.mode = *fromRawValue<ResizeMode>(m.captured(1).toLower());
    // An empty capture leaves its side unset: "fit:1920x" captures "1920" and "", giving a width
    // and no height.
    if (!m.captured(2).isEmpty()) r.width = m.captured(2).toLongLong();
    if (!m.captured(3).isEmpty()) r.height = m.captured(3).toLongLong();
    if (!r.width && !r.height) return std::nullopt;
    return r;
}

// Any word other than the two named here counts as images; the word itself is not checked.
MediaKind kindOfWord(const QString& word) {
    if (word == QLatin1String("videos")) return MediaKind::video;
    if (word == QLatin1String("sounds")) return MediaKind::audio;
    return MediaKind::image;
}

// What a refused value should have looked like, after the option's name.
QString expected(const Option& option, const QString& value) {
    if (option.name == QLatin1String("resize")) {
        static const QRegularExpression sizeOnly(QStringLiteral("^\\d*x\\d*$"));
        // A size typed without its mode comes back completed: "800x600" suggests "fit:800x600".
        // The length test keeps out a lone "x", which also matches the pattern but holds no size.
        const QString example = sizeOnly.match(value).hasMatch() && value.size() > 1
                                    ? QStringLiteral("fit:") + value
                                    : QStringLiteral("fit:1920x1080");
        return CliText::tr(" : MODE:LxH, MODE étant fit, fill, cover ou exact, par exemple %1")
            .arg(example);
    }
    if (option.kind == ValueKind::number) return CliText::tr(" : un nombre");
    return {};
}

// Flags that cannot both hold: refused before anything runs.
std::optional<QString> contradictionIn(const ParsedOptions& given) {
    // Gives the message when both flags are present, else nullopt. Names go in without their
    // dashes, which the message adds.
    const auto both = [&](const char* a, const char* b) -> std::optional<QString> {
        if (!given.has(QLatin1String(a)) || !given.has(QLatin1String(b))) return std::nullopt;
        return CliText::tr("--%1 et --%2 se contredisent : choisis l’un des deux.")
            .arg(QLatin1String(a), QLatin1String(b));
    };
    if (auto said = both("lossless", "quality")) return said;
    // Both write image.resize, so without this refusal the later flag would silently replace the
    // earlier one.
    if (auto said = both("scale", "resize")) return said;
    // The last value of a repeated flag is the one compared, as it is also the one that holds once
    // apply() has run every edit.
    const auto start = given.last(QStringLiteral("trim-start"));
    const auto end = given.last(QStringLiteral("trim-end"));
    if (start && end) {
        const auto s = parseNumber(*start), e = parseNumber(*end);
        // Equal times are refused too, as nothing would lie between them: a start of 5 rejects an
        // end of 5 or 3 and accepts 5.5.
        if (s && e && *e <= *s)
            return CliText::tr("--trim-end (%1) doit venir après --trim-start (%2).")
                .arg(*end, *start);
    }
    return std::nullopt;
}

}  // namespace

// `error` must point to a string, since refusals write through it.
std::optional<ConvertArguments> parseConvertArguments(const QStringList& input, QString* error) {
    const auto parsed = parseOptions(command(QStringLiteral("convert"))->options, input, error);
    if (!parsed) return std::nullopt;
    ConvertArguments out;
    out.files = parsed->operands;
    for (const auto& [option, v] : parsed->given) {
        const QString& a = option->name;
        // Writes the message and returns nullopt, so a branch can refuse with a single `return
        // bad(v)`. The option is captured by name because C++17 does not let a lambda capture a
        // structured binding implicitly.
        const auto bad = [&, option = option](const QString& value) {
            *error = CliText::tr("Valeur « %1 » non comprise pour %2")
                         .arg(value, option->longForm()) +
                     expected(*option, value) + QLatin1Char('.');
            return std::nullopt;
        };
        // Adds the change and the flag's name together, so edits and settingsFlags keep the same
        // length and order. Options that are not settings, such as --json, do not go through it.
        // The functions passed in capture by value, as they run long after this loop's variables
        // are gone.
        const auto edit = [&](std::function<void(ConversionSettings&)> f) {
            out.edits.push_back(std::move(f));
            out.settingsFlags << a;
        };
        if (a == QLatin1String("lossless")) {
            edit([](ConversionSettings& s) { s.image.lossless = true; });
        } else if (a == QLatin1String("srgb")) {
            edit([](ConversionSettings& s) { s.image.cmykHandling = CMYKHandling::forceSrgb; });
        } else if (a == QLatin1String("no-audio")) {
            edit([](ConversionSettings& s) { s.video.keepAudio = false; });
        } else if (a == QLatin1String("json")) {
            out.json = true;
        } else if (a == QLatin1String("recursive")) {
            out.recursive = true;
        } else if (a == QLatin1String("null")) {
            out.nullSeparated = true;
        } else if (a == QLatin1String("dry-run")) {
            out.dryRun = true;
        } else if (a == QLatin1String("keep-dates")) {
            out.keepDates = true;
        } else if (a == QLatin1String("help")) {
            out.help = true;
        } else if (a == QLatin1String("files-from")) {
            out.filesFrom << v;
        } else if (a == QLatin1String("only")) {
            // Repeating the option adds kinds: videos and then sounds leaves both in the set.
            out.only.insert(kindOfWord(v));
        } else if (a == QLatin1String("jobs")) {
            // parseJobs() is handed `error` itself, so bad() is not used here.
            const auto jobs = parseJobs(v, error);
            if (!jobs) return std::nullopt;
            out.jobs = jobs;
        } else if (a == QLatin1String("format")) {
            // "jpg" is rewritten to "jpeg" before the lookup, so both spellings give the same
            // format.
            const auto f =
                fromRawValue<OutputFormat>(v == QLatin1String("jpg") ? QStringLiteral("jpeg") : v);
            if (!f) return bad(v);
            out.formatGiven = true;
            edit([f](ConversionSettings& s) { s.image.outputFormat = *f; });
        } else if (a == QLatin1String("quality")) {
            const auto q = parseInteger(v);
            if (!q) return bad(v);
            edit([q](ConversionSettings& s) { s.image.quality = *q; });
        } else if (a == QLatin1String("resize")) {
            const auto r = parseResize(v);
            if (!r) return bad(v);
            edit([r](ConversionSettings& s) { s.image.resize = r; });
        } else if (a == QLatin1String("scale")) {
            const auto p = parseNumber(v);
            if (!p || *p <= 0) return bad(v);
            // A scale is stored as a resize with neither side set, just the factor.
            edit([p](ConversionSettings& s) {
                s.image.resize = ResizeOptions(ResizeMode::fit, std::nullopt, std::nullopt, *p);
            });
        } else if (a == QLatin1String("metadata")) {
            // Just "keep" preserves the metadata; any other word that gets here strips it.
            const bool keep = v == QLatin1String("keep");
            edit([keep](ConversionSettings& s) {
                s.image.metadataHandling =
                    keep ? MetadataHandling::preserve() : MetadataHandling::strip();
            });
        } else if (a == QLatin1String("video-format")) {
            const auto f = fromRawValue<VideoFormat>(v);
            if (!f) return bad(v);
            edit([f](ConversionSettings& s) { s.video.format = *f; });
        } else if (a == QLatin1String("codec")) {
            const auto c = fromRawValue<VideoCodec>(v);
            if (!c) return bad(v);
            edit([c](ConversionSettings& s) { s.video.codec = *c; });
        } else if (a == QLatin1String("video-quality")) {
            const auto q = fromRawValue<VideoQuality>(v);
            if (!q) return bad(v);
            edit([q](ConversionSettings& s) { s.video.quality = *q; });
        } else if (a == QLatin1String("max-height")) {
            const auto h = parseInteger(v);
            if (!h || *h < 1) return bad(v);
            edit([h](ConversionSettings& s) { s.video.maxHeight = h; });
        } else if (a == QLatin1String("trim-start")) {
            const auto t = parseNumber(v);
            if (!t) return bad(v);
            edit([t](ConversionSettings& s) { s.video.trimStart = t; });
        } else if (a == QLatin1String("trim-end")) {
            const auto t = parseNumber(v);
            if (!t) return bad(v);
            edit([t](ConversionSettings& s) { s.video.trimEnd = t; });
        } else if (a == QLatin1String("gif-fps")) {
            const auto n = parseInteger(v);
            if (!n) return bad(v);
            edit([n](ConversionSettings& s) { s.video.gifFps = *n; });
        } else if (a == QLatin1String("gif-width")) {
            const auto n = parseInteger(v);
            if (!n || *n < 1) return bad(v);
            edit([n](ConversionSettings& s) { s.video.gifWidth = *n; });
        } else if (a == QLatin1String("audio-format")) {
            const auto f = fromRawValue<AudioFormat>(v);
            if (!f) return bad(v);
            edit([f](ConversionSettings& s) { s.audio.format = *f; });
        } else if (a == QLatin1String("bitrate")) {
            const auto b = parseInteger(v);
            if (!b) return bad(v);
            edit([b](ConversionSettings& s) { s.audio.bitrate = *b; });
        } else if (a == QLatin1String("output")) {
            out.outputFolder = v;
        } else if (a == QLatin1String("on-conflict")) {
            out.onConflict = v;
            // onConflict starts out as "keep-both", so its value alone cannot tell whether the
            // user asked for it.
            out.onConflictGiven = true;
        } else if (a == QLatin1String("preset")) {
            // The chain has no final else: an option added to the table needs its own branch here,
            // or it is accepted without effect.
            out.preset = v;
        }
    }
    // Runs after the loop, so a value that cannot be read is reported before a contradiction.
    if (const auto contradiction = contradictionIn(*parsed)) {
        *error = *contradiction;
        return std::nullopt;
    }
    // A --files-from counts as having files, though its list has not been read yet, and --help
    // needs none.
    if (out.files.isEmpty() && out.filesFrom.isEmpty() && !out.help) {
        *error = CliText::tr("Aucun fichier à convertir.");
        return std::nullopt;
    }
    return out;
}

}  // namespace plumo::cli
