#pragma once

#include "image/ImageOptions.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace plumo {

// The record of one file handled: converted, failed or skipped.
struct HistoryEntry {
    QUuid id = QUuid::createUuid();
    QDateTime date = QDateTime::currentDateTimeUtc();
    QString source;
    std::optional<QString> output;
    QString format;
    qint64 bytesIn = 0;
    std::optional<qint64> bytesOut;
    std::optional<QString> error;

    HistoryEntry(QString source_, std::optional<QString> output_, QString format_, qint64 bytesIn_)
        : source(std::move(source_)),
          output(std::move(output_)),
          format(std::move(format_)),
          bytesIn(bytesIn_) {}
    HistoryEntry(QString source_, std::optional<QString> output_, OutputFormat format_,
                 qint64 bytesIn_)
        : HistoryEntry(std::move(source_), std::move(output_), label(format_), bytesIn_) {}

    bool operator==(const HistoryEntry&) const = default;

    // Nothing was written (a skip counts too).
    bool failed() const { return !output.has_value(); }
    // Failed for a reason other than a skip: what the end-of-batch count and exit status count.
    bool failedForReal() const;
    // "−75 %", "−0 %", "+12 %"; none without an output size or a positive source size.
    std::optional<QString> saving() const;
};

// The text a skipped item carries; the end-of-batch count relies on its first word.
QString skipText();

// The message after a batch: how many files failed, skips left out; none when nothing did.
std::optional<QString> attention(const std::vector<HistoryEntry>& lastBatch);

}  // namespace plumo
