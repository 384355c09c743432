/*
 * Loads and saves the user's preset list as one file, telling a missing file, which is a normal
 * start, from one that exists but cannot be read.
 */
#include "PresetStore.h"

#include "base/CoreText.h"

#include "base/FilePaths.h"
#include "base/StoreFile.h"
#include "base/SupportFolder.h"

#include <QFileInfo>

namespace plumo {

PresetStore::Loaded PresetStore::load() const {
    const StoreFile::ReadResult read = StoreFile::read(file, maxFileBytes);
    if (read.status == StoreFile::ReadStatus::missing) return {};
    if (read.status == StoreFile::ReadStatus::ok) {
        if (auto presets = Preset::decodeList(read.bytes)) return {std::move(*presets), false};
    }
    // Reached for a file that is too large, not regular or unreadable, and for one whose content
    // decodeList rejects.
    return {{}, true};
}

bool PresetStore::save(const std::vector<Preset>& presets, QString* error) const {
    // What is on disk now decides, so a file damaged since it was loaded is kept as well.
    const StoreFile::StoreWrite how{
        FilePaths::exists(file) && load().unreadable,
        CoreText::tr("« %1 » ne se lit pas et ne peut pas être mis de côté.")
            .arg(QFileInfo(file).fileName())};
    // The same pass hands over the new content and the decision about the old file, which was made
    // just before.
    return StoreFile::writeStore(file, Preset::encodeList(presets), how, error);
}

PresetStore PresetStore::standard() {
    return {SupportFolder::file(QStringLiteral("presets.json"))};
}

}  // namespace plumo
