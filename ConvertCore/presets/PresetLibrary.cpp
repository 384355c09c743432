/*
 * Keeps the user's presets in memory in step with their store, and offers them together with the
 * built-in ones. The list is loaded once, at construction; importing, adding and removing change
 * it first and then call persist(), which writes all of it. A failed write leaves the change in
 * memory and a sentence in message_. Lookups go through all(), so its order decides which preset
 * wins.
 */
#include "PresetLibrary.h"

#include "base/CoreText.h"

#include "base/FilePaths.h"

#include <QUuid>

#include <algorithm>

namespace plumo {

PresetLibrary::PresetLibrary(PresetStore store) : store_(std::move(store)) {
    PresetStore::Loaded loaded = store_.load();
    userPresets_ = std::move(loaded.presets);
    storeWasUnreadable_ = loaded.unreadable;
}

// Returns a fresh copy at each call, so callers may keep or alter it without touching the library.
std::vector<Preset> PresetLibrary::all() const {
    std::vector<Preset> list = Preset::builtIn();
    list.insert(list.end(), userPresets_.begin(), userPresets_.end());
    return list;
}

std::optional<Preset> PresetLibrary::byID(const QString& id) const {
    for (const Preset& p : all()) {
        if (p.id == id) return p;
    }
    return std::nullopt;
}

std::optional<Preset> PresetLibrary::find(const QString& idOrName) const {
    // Ids are tried over the whole list before any name, so a preset whose id matches beats an
    // earlier one whose name does.
    if (auto p = byID(idOrName)) return p;
    for (const Preset& p : all()) {
        if (p.name.compare(idOrName, Qt::CaseInsensitive) == 0) return p;
    }
    return std::nullopt;
}

bool PresetLibrary::idTaken(const QString& id) const {
    // An empty id could not be told apart nor named: it counts as taken.
    return id.isEmpty() || Preset::isBuiltInID(id) ||
           std::any_of(userPresets_.begin(), userPresets_.end(), [&id](const Preset& p) { return p.id == id; });
}

PresetLibrary::ImportReport PresetLibrary::importFiles(const QStringList& paths, bool alwaysWrite) {
    ImportReport report;
    for (const QString& path : paths) {
        const QString name = FilePaths::fileName(path);
        PresetRead read = Preset::importFile(path);
        if (read.failure) {
            // Both arguments go into one arg() call, which substitutes in a single pass: a file
            // name containing "%2" is left alone.
            message_ = CoreText::tr("« %1 » ne s’ouvre pas : %2.").arg(name, read.failure->message());
            report.refusals << *message_;
            continue;
        }
        if (!read.preset) {
            message_ = CoreText::tr("« %1 » n’est pas un préréglage lisible.").arg(name);
            report.refusals << *message_;
            continue;
        }
        // Each accepted preset joins the list before the next file is read, so two files with the
        // same id do not clash: the first may keep it, the second gets a new one.
        Preset preset = std::move(*read.preset);
        while (idTaken(preset.id)) preset.id = newID();
        userPresets_.push_back(preset);
        report.added.push_back(std::move(preset));
    }
    // When nothing is written, saved keeps its initial true: it means that no write failed, not
    // that one took place.
    if (alwaysWrite || !report.added.empty()) report.saved = persist(&report.saveError);
    return report;
}

Preset PresetLibrary::add(const QString& name, const PresetOptions& options, const QDateTime& now) {
    Preset preset(newID(), name, options, now);
    userPresets_.push_back(preset);
    // The result is not passed on: the preset is returned even if the write failed, and only
    // message_ tells.
    persist();
    return preset;
}

void PresetLibrary::remove(const QString& id) {
    // An id that matches no user preset leaves the list as it was, but the store is still written.
    std::erase_if(userPresets_, [&id](const Preset& p) { return p.id == id; });
    persist();
}

bool PresetLibrary::exportPreset(const Preset& preset, const QString& path, QString* error) {
    if (preset.exportFile(path, error)) return true;
    message_ = CoreText::tr("Le préréglage n’a pas pu être enregistré.");
    return false;
}

bool PresetLibrary::persist(QString* error) {
    if (store_.save(userPresets_, error)) {
        // The file now holds the list just saved, so the earlier reading trouble no longer
        // describes it.
        storeWasUnreadable_ = false;
        return true;
    }
    message_ = CoreText::tr("Les préréglages n’ont pas pu être enregistrés.");
    return false;
}

QString PresetLibrary::newID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

PresetLibrary::Applied PresetLibrary::apply(const Preset& preset, const ConversionSettings& settings,
                                            const Tools::Paths& tools) {
    // Works on a copy of the settings and, being static, leaves message_ alone: the caller gets
    // the text in the result.
    Applied out{settings.applying(preset.options), preset.options.kind(), std::nullopt};
    if (out.settings.image.outputFormat == OutputFormat::webp && !tools.cwebp) {
        out.settings.image.outputFormat = OutputFormat::jpeg;
        out.message = CoreText::tr("« %1 » sort en WebP : en JPEG pour l’instant. %2")
                          .arg(preset.name, Tools::noWebP());
    }
    if (!tools.ffmpeg) {
        // Only the preset's own kind is examined, so an image preset raises no ffmpeg warning. The
        // settings stay unchanged here.
        const bool needed = (out.kind == MediaKind::video && out.settings.video.needsFFmpeg()) ||
                            (out.kind == MediaKind::audio && needsFFmpeg(out.settings.audio.format));
        if (needed) out.message = CoreText::tr("« %1 » : %2").arg(preset.name, Tools::noFFmpeg());
    }
    return out;
}

}  // namespace plumo
