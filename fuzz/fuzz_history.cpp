// Feeds arbitrary bytes to the history reader.
#include "batch/HistoryStore.h"

#include "base/Json.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const std::vector<plumo::HistoryEntry> entries = plumo::HistoryStore::decode(bytes);
        // What reads must write and read back the same.
        if (plumo::HistoryStore::decode(plumo::HistoryStore::encode(entries)) != entries)
            __builtin_trap();
        for (const plumo::HistoryEntry& e : entries) (void)e.saving();
        (void)plumo::attention(entries);
    } catch (const plumo::Json::Error&) {
    }
    return 0;
}
