#pragma once

#include "presets/Preset.h"

#include <QString>

#include <vector>

namespace plumo {

// The user's presets in one JSON array file (presets.json in the support folder).
struct PresetStore {
    // Far beyond any real list, small enough to read at once.
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

    QString file;

    struct Loaded {
        std::vector<Preset> presets;
        // The file was there but did not read as a whole.
        bool unreadable = false;
    };

    // A missing or unreadable file gives an empty list.
    Loaded load() const;

    // Writes the whole list atomically, creating the folder if needed. A file in the way that
    // does not load is moved aside first, so that nothing it held is lost.
    bool save(const std::vector<Preset>& presets, QString* error = nullptr) const;

    // The store of this user's support folder.
    static PresetStore standard();
};

}  // namespace plumo
