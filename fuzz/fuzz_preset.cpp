// Feeds arbitrary bytes to the preset readers: one preset file and the presets.json list.
#include "presets/Preset.h"
#include "presets/Summary.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const plumo::PresetRead read = plumo::Preset::decode(bytes);
    if (read.preset) {
        // What reads must write and read back the same, and summarise.
        const plumo::PresetRead again = plumo::Preset::decode(read.preset->encode());
        if (!again.preset || !(*again.preset == *read.preset)) __builtin_trap();
        (void)plumo::summary(read.preset->options);
    }
    (void)plumo::Preset::decodeList(bytes);
    return 0;
}
