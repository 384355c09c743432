/*
 * Keeps the date choice, written to the defaults only when it changes, and applies it to each
 * result; one without an output is skipped.
 */
#include "Model.h"

#include "base/FileDates.h"

namespace plumo {

void Model::setKeepDates(bool keep) {
    if (keep == keepDates_) return;
    keepDates_ = keep;
    if (defaults_) defaults_->setValue(QStringLiteral("keepDates"), keep);
    Q_EMIT keepDatesChanged();
}

void Model::keepDateOf(const HistoryEntry& entry) const {
    if (keepDates_ && entry.output) FileDates::copyModificationTime(entry.source, *entry.output);
}

}  // namespace plumo
