/*
 * Walks the candidate name and its numbered forms on disk until a file's mark equals the one
 * computed from the source and settings.
 */
#include "batch/AlreadyConverted.h"

#include "base/FilePaths.h"
#include "base/SourceMark.h"
#include "image/Converter.h"

namespace plumo::Batch {

std::optional<QString> alreadyConverted(const QString& source, const ConversionSettings& settings,
                                        const std::optional<QString>& folder) {
    const QString candidate = Converter::outputURL(source, settings.fileExtension(source), folder);
    std::optional<SourceMark::Mark> wanted;
    // A name deleted in the middle of the numbers does not hide those after it.
    constexpr int kMissesAllowed = 2;
    int misses = 0;
    for (qint64 n = 1; misses < kMissesAllowed; ++n) {
        const QString name = n == 1 ? candidate : FilePaths::numbered(candidate, n);
        if (!FilePaths::exists(name)) {
            ++misses;
            continue;
        }
        // Only misses in a row count: with 1, 2 and 4 present, 4 clears the miss at 3, then 5 and
        // 6 end the search.
        misses = 0;
        const auto mark = SourceMark::read(name);
        if (!mark) continue;
        // Computed only once a marked file turns up, then reused for later names.
        if (!wanted) {
            wanted = SourceMark::of(source, settings.fingerprint(source));
            if (!wanted) return std::nullopt;
        }
        if (*mark == *wanted) return name;
    }
    return std::nullopt;
}

}  // namespace plumo::Batch
