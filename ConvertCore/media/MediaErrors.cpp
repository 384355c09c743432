/*
 * Turns FFmpeg's failures into sentences for the user. fromProgram() looks for a known cause in
 * the program's output with the ordered table kKnown and falls back on unknown() with the exit
 * code. forSound() later recognises the sentence of unknown() and swaps it for the one about
 * sounds, so the two depend on the code being the last number in the text.
 */
#include "media/MediaErrors.h"

#include "base/CoreText.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cerrno>

namespace plumo::MediaErrors {

namespace {

ConvertError unknownSound(int code) {
    return ConvertError::system(
        CoreText::tr("Le son n’a pas pu être lu. Code d’erreur : %1.").arg(code));
}

// The table below holds plain function pointers without arguments, so the errors that need an
// errno value get a small function each.
ConvertError refused() { return ConvertError::unreadableMedia(); }
ConvertError noSpace() { return ConvertError::fromErrno(ENOSPC); }
ConvertError noRight() { return ConvertError::fromErrno(EACCES); }
ConvertError noFile() { return ConvertError::fromErrno(ENOENT); }
ConvertError noMemory() { return ConvertError::fromErrno(ENOMEM); }

// What the program writes, by cause, most telling first: a line about the disk or a refused
// input explains the "Invalid argument" or "Conversion failed!" lines that follow it.
struct Known {
    ConvertError (*error)();
    const char* pattern;  // case-insensitive, on one line
};
// The broad words of `damaged`, such as "missing", come last so that they cannot hide a precise
// cause. Its lookahead lets "Invalid argument" through unmatched, since that line says nothing of
// the cause. Where a pattern spans several literals, the "|" that ends one keeps its last
// alternative apart from the first of the next.
const std::array kKnown{
    Known{refused, R"(not on whitelist|unsafe file name)"},
    Known{noSpace, R"(no space left on device|disk quota exceeded)"},
    Known{noRight, R"(permission denied)"},
    Known{noMemory, R"(cannot allocate memory|out of memory)"},
    Known{noFile, R"(no such file or directory)"},
    Known{noEncoder, R"(unknown encoder|encoder not found|no encoder|error while opening encoder)"},
    Known{noStream, R"(matches no streams|does not contain any stream|no stream|stream not found)"},
    Known{unsupported,
          R"(decoder \(codec [^)]*\) not found|unknown decoder|no decoder|decoder not found|)"
          R"(not supported|unsupported|unknown format|could not find codec)"},
    Known{endOfFile, R"(end of file|partial file|truncated|premature end|ended prematurely)"},
    Known{damaged,
          R"(invalid data|corrupt|cannot determine format|damaged|error while decoding|decode_|)"
          R"(exhausted|not allocated|\binvalid (?!argument)|overread|missing|)"
          R"(error submitting packet)"},
};

}  // namespace

ConvertError damaged() {
    return ConvertError::media(CoreText::tr("le fichier est endommagé ou illisible"));
}
ConvertError endOfFile() {
    return ConvertError::media(CoreText::tr("le fichier s’arrête avant la fin attendue"));
}
ConvertError unsupported() {
    return ConvertError::media(CoreText::tr("ce format n’est pas pris en charge"));
}
ConvertError noEncoder() {
    return ConvertError::media(CoreText::tr("l’encodeur nécessaire est absent"));
}
ConvertError noStream() {
    return ConvertError::media(CoreText::tr("le fichier n’a aucune piste à convertir"));
}

ConvertError unknown(int code) {
    return ConvertError::system(
        CoreText::tr("La vidéo n’a pas pu être lue. Code d’erreur : %1.").arg(code));
}

ConvertError forSound(const ConvertError& error) {
    // The last run of digits with its optional minus sign, as FFmpeg's codes are negative: a text
    // ending in "Code d’erreur : -22." gives -22.
    static const QRegularExpression lastNumber(QStringLiteral("(-?[0-9]+)[^0-9]*$"));
    const QRegularExpressionMatch code = lastNumber.match(error.payload());
    // Builds the whole error again from the number and compares, so an error that merely has a
    // number in it is returned untouched. The test follows any change of wording in unknown() by
    // itself.
    if (!code.hasMatch() || error != unknown(code.captured(1).toInt())) return error;
    return unknownSound(code.captured(1).toInt());
}

ConvertError fromProgram(const QString& said, int exitCode) {
    QStringList lines;
    for (const QString& line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty()) lines << line;
    if (lines.isEmpty()) return ConvertError::media(CoreText::tr("ffmpeg a échoué"));
    // Causes outside, lines inside: the order of the table wins over the order of the output.
    // "Invalid data" on the first line and "No space left on device" on the last give noSpace.
    for (const Known& known : kKnown) {
        const QRegularExpression pattern(QString::fromLatin1(known.pattern),
                                         QRegularExpression::CaseInsensitiveOption);
        for (const QString& line : lines)
            if (pattern.match(line).hasMatch()) return known.error();
    }
    return unknown(exitCode);
}

}  // namespace plumo::MediaErrors
