#include "whatsnew/WhatsNew.h"

#include <QRegularExpression>

namespace vey::WhatsNew {

namespace {

QString clean(QString text) {
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]]*)\]\([^)]*\))"));
    text.remove(QLatin1Char('`'));
    return text.replace(link, QStringLiteral("\\1"));
}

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
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& raw : text.split(lineBreak)) {
        const QString line = trimmed(raw);
        if (line.startsWith(QLatin1String("## "))) {
            if (current) result.append(*current);
            current = heading(line);
            continue;
        }
        if (!current || line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* "))) {
            current->bullets.append(clean(line.mid(2)));
        } else if (!current->bullets.isEmpty()) {
            current->bullets.last() += QLatin1Char(' ') + clean(line);
        }
    }
    if (current) result.append(*current);
    return result;
}

bool isNewer(const QString& a, const QString& than) {
    const auto pieces = [](const QString& version) {
        QList<qulonglong> numbers;
        for (const QString& piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qulonglong value = piece.toULongLong(&ok);
            numbers.append(ok ? value : 0);
        }
        return numbers;
    };
    const QList<qulonglong> left = pieces(a);
    const QList<qulonglong> right = pieces(than);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qulonglong x = i < left.size() ? left[i] : 0;
        const qulonglong y = i < right.size() ? right[i] : 0;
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
