/*
 * Decides, before any conversion starts, where each source's output goes and what happens when
 * that name is taken. The overloads lead to the plan that takes one folder per source, which goes
 * through the sources in order and remembers the names it has already given out. Existing files
 * are asked about through the exists callback, and each item carries a whenTaken rule for a name
 * that gets taken after planning.
 */
#include "batch/Batch.h"

#include "image/Converter.h"

#include <QSet>

namespace plumo::Batch {

namespace {

QString candidate(const QString& source, const ConversionSettings& settings,
                  const std::optional<QString>& folder) {
    return Converter::outputURL(source, settings.fileExtension(source), folder);
}

ConversionSettings settingsFor(OutputFormat format) {
    ConversionSettings settings;
    settings.image.outputFormat = format;
    return settings;
}

}  // namespace

// Looks at existing files alone: two sources that lead to the same output name are not reported
// unless that name already exists.
QStringList conflicts(const QStringList& sources, const ConversionSettings& settings,
                      const std::optional<QString>& folder, const ExistsTest& exists) {
    QStringList found;
    for (const QString& source : sources) {
        const QString name = candidate(source, settings, folder);
        if (exists(name)) found << name;
    }
    return found;
}

QStringList conflicts(const QStringList& sources, OutputFormat format,
                      const std::optional<QString>& folder, const ExistsTest& exists) {
    return conflicts(sources, settingsFor(format), folder, exists);
}

std::vector<PlannedItem> plan(const QStringList& sources, const ConversionSettings& settings,
                              const std::optional<QString>& folder, ConflictChoice choice,
                              const ExistsTest& exists) {
    return plan(sources, settings,
                std::vector<std::optional<QString>>(static_cast<size_t>(sources.size()), folder),
                choice, exists);
}

std::vector<PlannedItem> plan(const QStringList& sources, const ConversionSettings& settings,
                              const std::vector<std::optional<QString>>& folders,
                              ConflictChoice choice, const ExistsTest& exists) {
    // With replace, an item carries WhenTaken::fail; the permission to overwrite is its replaces
    // flag, set further down only for a name seen to exist.
    const WhenTaken whenTaken = choice == ConflictChoice::keepBoth ? WhenTaken::nextFree
                                : choice == ConflictChoice::skip   ? WhenTaken::skip
                                                                   : WhenTaken::fail;
    std::vector<PlannedItem> items;
    items.reserve(static_cast<size_t>(sources.size()));
    QSet<QString> taken;
    // No source of the batch is ever replaced, not only an item's own: replacing a later
    // item's source would destroy that original before it is converted.
    QSet<QString> originals;
    for (const QString& source : sources) originals.insert(FilePaths::standardized(source));
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QString& source = sources[i];
        // A list of folders shorter than the sources leaves the remaining items without a folder.
        const auto folder = size_t(i) < folders.size() ? folders[size_t(i)] : std::nullopt;
        const QString name = candidate(source, settings, folder);
        const bool there = exists(name);
        const QString standardName = FilePaths::standardized(name);
        PlannedItem item{source, std::nullopt, false, whenTaken};
        bool numbered = false;
        // Tested before the user's choice, so it holds for replace and skip too. If a.png and
        // a.jpg both lead to a.webp, the second gets a free name instead of landing on the first
        // one's output.
        if (taken.contains(standardName)) {
            numbered = true;
        } else if (!there) {
            item.output = name;
        } else {
            switch (choice) {
                case ConflictChoice::replace:
                    if (originals.contains(standardName)) {
                        numbered = true;
                    } else {
                        item.output = name;
                        item.replaces = true;
                    }
                    break;
                case ConflictChoice::keepBoth:
                    numbered = true;
                    break;
                case ConflictChoice::skip:
                    // The output stays empty, which convertOne later records as a skip, and no
                    // name is reserved.
                    break;
            }
        }
        if (numbered) item.output = Converter::freeURL(name, taken, exists);
        // Stored in the standardized form used for the lookup, so that two spellings of one path
        // count as the same name for later items.
        if (item.output) taken.insert(FilePaths::standardized(*item.output));
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<PlannedItem> plan(const QStringList& sources, OutputFormat format,
                              const std::optional<QString>& folder, ConflictChoice choice,
                              const ExistsTest& exists) {
    return plan(sources, settingsFor(format), folder, choice, exists);
}

}  // namespace plumo::Batch
