// Feeds arbitrary bytes to the update feed reader: whatever it accepts must name an https
// download, a positive size, a 32-byte hash and a 64-byte signature.
#include "update/UpdateFeed.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = vey::UpdateFeed::parse(bytes);
    if (const auto* feed = std::get_if<vey::UpdateFeed>(&parsed)) {
        if (!vey::isSecureUpdateUrl(feed->url) || feed->size <= 0 || feed->sha256.size() != 32 ||
            feed->signature.size() != 64 || feed->version.isEmpty()) {
            __builtin_trap();
        }
    } else if (std::get<vey::UpdateError>(parsed).message.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
