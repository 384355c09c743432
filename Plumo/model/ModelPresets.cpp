/*
 * Passes preset actions to the preset library and turns their outcome into signals and the user's
 * message. The library holds its message between calls, so the actions that read it clear it
 * first, or an old failure would show again. Applying a preset instead takes the message from the
 * result it gets back.
 */
#include "Model.h"

#include "ExportName.h"

namespace plumo {

void Model::apply(const Preset& preset) {
    setPresetID(preset.id);
    const PresetLibrary::Applied applied = PresetLibrary::apply(preset, settings_, tools());
    setSettings(applied.settings);
    setKind(applied.kind);
    // Set only when there is one, so an earlier message stays otherwise.
    if (applied.message) setMessage(applied.message);
}

void Model::saveCurrent(const QString& name) {
    library_.clearMessage();
    const QDateTime now =
        environment_.batch.now ? environment_.batch.now() : QDateTime::currentDateTimeUtc();
    // Only the current kind's options go in: with video current, settings_.video is saved, not the
    // image or audio settings.
    const Preset preset = library_.add(name, currentOptions(), now);
    Q_EMIT userPresetsChanged();
    setPresetID(preset.id);
    if (library_.message()) setMessage(library_.message());
}

void Model::deletePreset(const Preset& preset) {
    library_.clearMessage();
    // A copy taken before the removal, to announce a change only if the list really differs.
    const PresetList before = library_.userPresets();
    library_.remove(preset.id);
    if (library_.userPresets() != before) Q_EMIT userPresetsChanged();
    if (presetID_ == preset.id) setPresetID(std::nullopt);
    if (library_.message()) setMessage(library_.message());
}

void Model::importPreset() {
    if (!environment_.panels) return;
    OpenPanelRequest request;
    request.multiple = true;
    request.types = {PanelType::veypreset, PanelType::json};
    const std::optional<QStringList> chosen = environment_.panels->open(request);
    if (!chosen) return;
    library_.clearMessage();
    const PresetLibrary::ImportReport report = library_.importFiles(*chosen);
    // The two tests are independent: an import can both add presets and leave a message.
    if (!report.added.empty()) Q_EMIT userPresetsChanged();
    if (library_.message()) setMessage(library_.message());
}

void Model::exportPreset(const Preset& preset) {
    if (!environment_.panels) return;
    const std::optional<QString> path =
        environment_.panels->save(
            SavePanelRequest{exportFileName(preset.name), {PanelType::veypreset}});
    if (!path || path->isEmpty()) return;
    library_.clearMessage();
    if (!library_.exportPreset(preset, *path)) setMessage(library_.message());
}

bool Model::persistPresets() {
    library_.clearMessage();
    if (library_.persist()) return true;
    setMessage(library_.message());
    return false;
}

}  // namespace plumo
