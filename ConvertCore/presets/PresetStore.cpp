#include "PresetStore.h"

#include "base/StoreFile.h"
#include "base/SupportFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace plumo {

PresetStore::Loaded PresetStore::load() const {
    const StoreFile::ReadResult read = StoreFile::read(file, maxFileBytes);
    if (read.status == StoreFile::ReadStatus::missing) return {};
    if (read.status == StoreFile::ReadStatus::ok) {
        if (auto presets = Preset::decodeList(read.bytes)) return {std::move(*presets), false};
    }
    return {{}, true};
}

bool PresetStore::save(const std::vector<Preset>& presets, QString* error) const {
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("Le dossier « %1 » ne peut pas être créé.").arg(folder);
        return false;
    }
    struct stat st{};
    const bool present = ::lstat(QFile::encodeName(file).constData(), &st) == 0;
    if (present && load().unreadable && !StoreFile::keepAside(file)) {
        if (error) {
            *error = QStringLiteral("« %1 » ne se lit pas et ne peut pas être mis de côté.")
                         .arg(QFileInfo(file).fileName());
        }
        return false;
    }
    return StoreFile::writeAtomically(file, Preset::encodeList(presets), error);
}

PresetStore PresetStore::standard() { return {SupportFolder::file(QStringLiteral("presets.json"))}; }

}  // namespace plumo
