// Files handed over from outside the window: a plumo://convert link, the file manager.
#include "Model.h"

#include "ModelText.h"

#include <QCollator>
#include <QLocale>

namespace plumo {

namespace {

// Built-ins then the user's; on each preset the id and then the name (without regard to case,
// as the user's language compares) are tried before going on to the next.
std::optional<Preset> presetNamed(const std::vector<Preset>& presets, const QString& text) {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (const Preset& preset : presets) {
        if (preset.id == text || collator.compare(preset.name, text) == 0) return preset;
    }
    return std::nullopt;
}

}  // namespace

QString Model::handOverRefusedMessage() {
    return ModelText::tr(
        "Certains fichiers n’ont pas été pris : seuls ceux de Téléchargements, Documents, Bureau, "
        "Images et Vidéos peuvent être passés à Plumo.");
}

void Model::handOver(const QList<QUrl>& files, const std::optional<QString>& preset, int refused) {
    setScreen(Screen::convertir);
    add(files);
    if (preset) {
        if (const std::optional<Preset> found = presetNamed(allPresets(), *preset)) apply(*found);
    }
    if (refused > 0) setMessage(handOverRefusedMessage());
}

}  // namespace plumo
