/*
 * Parses a Markdown change log into version entries, selects those newer than a given version, and
 * splits item text into bold and plain runs. Parsing works line by line with one open entry, which
 * is stored when the next "## " heading or the end of the text is reached. Links and backticks are
 * removed during parsing, while "**" marks stay in the items until the styling step.
 */
#include "whatsnew/WhatsNew.h"

#include <QRegularExpression>

#include <algorithm>

namespace vey::WhatsNew {

namespace {

// Keeps a link's label and drops its address: "see [the `guide`](page)" becomes "see the guide".
QString clean(QString text) {
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]]*)\]\([^)]*\))"));
    text.remove(QLatin1Char('`'));
    return text.replace(link, QStringLiteral("\\1"));
}

// Strips spaces and tabs only; QString::trimmed would also take other white space, such as
// no-break spaces.
QString trimmed(const QString& line) {
    qsizetype start = 0;
    qsizetype end = line.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(line[start])) ++start;
    while (end > start && blank(line[end - 1])) --end;
    return line.mid(start, end - start);
}

std::optional<ChangelogEntry> heading(const QString& line) {
    static const QRegularExpression version(QStringLiteral(R"(\d+(\.\d+)+)"));
    const QRegularExpressionMatch match = version.match(line);
    if (!match.hasMatch()) return std::nullopt;
    ChangelogEntry entry{match.captured(0), std::nullopt, {}};
    const QString separator = QStringLiteral(" — ");
    const qsizetype at = line.indexOf(separator);
    if (at >= 0) {
        const QString title = clean(line.mid(at + separator.size()));
        if (!title.isEmpty()) entry.title = title;
    }
    return entry;
}

}  // namespace

QList<ChangelogEntry> parse(const QString& text) {
    QList<ChangelogEntry> result;
    std::optional<ChangelogEntry> current;
    // "\r\n" comes first so that the pair counts as one break.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& raw : text.split(lineBreak)) {
        const QString line = trimmed(raw);
        if (line.startsWith(QLatin1String("## "))) {
            if (current) result.append(*current);
            // A heading without a version leaves no open entry, so the lines under it are skipped
            // until the next versioned heading.
            current = heading(line);
            continue;
        }
        if (!current || line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* "))) {
            current->bullets.append(clean(line.mid(2)));
        } else if (!current->bullets.isEmpty()) {
            // A line without a marker continues the last item; text before an entry's first item
            // is dropped.
            current->bullets.last() += QLatin1Char(' ') + clean(line);
        }
    }
    if (current) result.append(*current);
    return result;
}

bool isNewer(const QString& a, const QString& than) {
    // Each piece as a decimal number of any length (a version piece is not bounded by a machine
    // word: 99999999999999999999999 is larger than 2), a piece that is not a number as 0.
    const auto pieces = [](const QString& version) {
        QStringList numbers;
        for (const QString& piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
            const bool digits = std::all_of(piece.begin(), piece.end(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            });
            qsizetype zeros = 0;
            while (digits && zeros < piece.size() && piece[zeros] == QLatin1Char('0')) ++zeros;
            // Leading zeros go, so "010" becomes "10", while "0" and non-numeric pieces both
            // become empty text.
            numbers.append(digits ? piece.mid(zeros) : QString());
        }
        return numbers;
    };
    const QStringList left = pieces(a);
    const QStringList right = pieces(than);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // `value` gives empty text past the end, which equals a zero piece: 1.2 and 1.2.0 compare
        // as equal.
        const QString x = left.value(i);
        const QString y = right.value(i);
        // Without leading zeros the longer number is the larger, so "10" beats "9"; at equal
        // length, text order is numeric order.
        if (x.size() != y.size()) return x.size() > y.size();
        if (x != y) return x > y;
    }
    return false;
}

QList<ChangelogEntry> entries(const QString& text, const QString& newerThan) {
    QList<ChangelogEntry> newer;
    for (const ChangelogEntry& entry : parse(text)) {
        if (isNewer(entry.version, newerThan)) newer.append(entry);
    }
    return newer;
}

// Pieces at odd positions follow an opening mark. "a **b** c **d" splits into four pieces, and the
// last, at index 3, has no closing mark: the result is "a ", bold "b", then " c **d" as one plain
// run.
StyledText styled(const QString& text) {
    const QStringList parts = text.split(QStringLiteral("**"));
    StyledText runs;
    const auto add = [&runs](const QString& piece, bool bold) {
        if (piece.isEmpty()) return;
        if (!runs.isEmpty() && runs.last().bold == bold) {
            runs.last().text += piece;
        } else {
            runs.append({piece, bold});
        }
    };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool opened = i % 2 == 1;
        // A last "**" with no partner stays as written.
        if (opened && i == parts.size() - 1) {
            add(QStringLiteral("**") + parts[i], false);
        } else {
            add(parts[i], opened);
        }
    }
    return runs;
}

}  // namespace vey::WhatsNew
