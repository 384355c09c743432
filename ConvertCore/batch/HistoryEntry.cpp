#include "batch/HistoryEntry.h"

#include "base/CoreText.h"

#include <limits>

namespace plumo {

std::optional<QString> HistoryEntry::saving() const {
    if (!bytesOut || bytesIn <= 0) return std::nullopt;
    // Exact integer arithmetic: (out − in) × 100 ÷ in, halves away from zero. 128 bits hold
    // the product for any pair of 64-bit sizes.
    __extension__ using Wide = __int128;
    const Wide num = (Wide(*bytesOut) - Wide(bytesIn)) * 100;
    const Wide den = bytesIn;
    Wide p = num / den;
    const Wide rest = num % den;
    if ((rest < 0 ? -rest : rest) * 2 >= den) p += num < 0 ? -1 : 1;
    const Wide magnitude = p < 0 ? -p : p;
    // |p| ≤ 100 × 2^64, which a double shows exactly enough for a percentage this large.
    const QString digits = magnitude <= Wide(std::numeric_limits<qint64>::max())
                               ? QString::number(static_cast<qint64>(magnitude))
                               : QString::number(static_cast<double>(magnitude), 'f', 0);
    return CoreText::tr("%1 %").arg((p < 1 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
                                    digits);
}

bool HistoryEntry::failedForReal() const {
    // An entry without any text counts: only the skip's first word sets it apart, in the language
    // the entry was written in (the history keeps each text as it was written).
    return failed() && !(error && (error->startsWith(QStringLiteral("Passé")) ||
                                   error->startsWith(QStringLiteral("Skipped"))));
}

QString skipText() {
    return CoreText::tr("Passé : le nom était déjà pris.");
}

std::optional<QString> attention(const std::vector<HistoryEntry>& lastBatch) {
    qsizetype count = 0;
    for (const HistoryEntry& e : lastBatch) {
        if (e.failedForReal()) ++count;
    }
    if (count == 0) return std::nullopt;
    if (count == 1)
        return CoreText::tr("1 fichier n’a pas pu être converti : regarde l’historique.");
    return CoreText::tr("%1 fichiers n’ont pas pu être convertis : regarde l’historique.")
        .arg(count);
}

}  // namespace plumo
