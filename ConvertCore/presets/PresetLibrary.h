#pragma once

#include "base/Tools.h"
#include "media/ConversionSettings.h"
#include "presets/Preset.h"
#include "presets/PresetStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace plumo {

// The user's presets with their store: lookup, import, additions and removals, each change
// written back at once. Headless; the window's model and the command line share it.
class PresetLibrary {
public:
    // Loads the store; a file that does not load gives an empty list and no message.
    explicit PresetLibrary(PresetStore store);

    const PresetStore& store() const { return store_; }
    const std::vector<Preset>& userPresets() const { return userPresets_; }
    // The store was there at loading but did not read; it is kept aside at the next write.
    bool storeWasUnreadable() const { return storeWasUnreadable_; }
    // Built-in presets first, then the user's.
    std::vector<Preset> all() const;

    // First match in all(): built-ins win over a user preset with the same id.
    std::optional<Preset> byID(const QString& id) const;
    // By exact id first, else by name without regard to case; first match in all() each time.
    std::optional<Preset> find(const QString& idOrName) const;

    // The last message for the user, each new one replacing the previous.
    const std::optional<QString>& message() const { return message_; }
    // Forgets it, so that the next operation's own message (or none) can be told.
    void clearMessage() { message_.reset(); }

    struct ImportReport {
        std::vector<Preset> added;
        // One French sentence per refused file, in the order given.
        QStringList refusals;
        bool saved = true;
        // Why the store could not be written, in the system's words.
        QString saveError;
    };
    // Reads each file as one preset and appends it (a taken id gets a fresh one), then writes
    // the store once, even when every file was refused unless `alwaysWrite` is false.
    ImportReport importFiles(const QStringList& paths, bool alwaysWrite = true);

    // A new user preset from options; writes the store.
    Preset add(const QString& name, const PresetOptions& options, const QDateTime& now);
    // Removes every user preset with this id; writes the store.
    void remove(const QString& id);

    // Writes one preset (any, built-in or not) to a file; false and the message on failure.
    bool exportPreset(const Preset& preset, const QString& path, QString* error = nullptr);

    // Writes userPresets to the store; false (and the message) on failure, the list kept.
    bool persist(QString* error = nullptr);

    // A fresh id for a user preset: a random UUID in lower case.
    static QString newID();

    struct Applied {
        ConversionSettings settings;
        MediaKind kind;
        std::optional<QString> message;
    };
    // The preset's options replace those of its kind; WebP without cwebp becomes JPEG, and a
    // missing ffmpeg is only warned about.
    static Applied apply(const Preset& preset, const ConversionSettings& settings, const Tools::Paths& tools);

private:
    bool idTaken(const QString& id) const;

    PresetStore store_;
    std::vector<Preset> userPresets_;
    bool storeWasUnreadable_ = false;
    std::optional<QString> message_;
};

}  // namespace plumo
