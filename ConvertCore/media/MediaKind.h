#pragma once

#include "base/EnumText.h"

#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace plumo {

enum class MediaKind { image, video, audio };

template <>
struct EnumTraits<MediaKind> {
    static constexpr std::array values{std::pair{MediaKind::image, "image"},
                                       std::pair{MediaKind::video, "video"},
                                       std::pair{MediaKind::audio, "audio"}};
};

QString label(MediaKind kind);

namespace MediaKinds {

// Extensions (lower case) whose files only the `ffmpeg` program reads.
const QSet<QString>& ffmpegOnlyInputs();

// The kind of a file from its name alone; none when it is not media.
std::optional<MediaKind> of(const QString& path);

// The lower-cased text after the last dot of the file name, empty when there is none.
QString extension(const QString& path);

}  // namespace MediaKinds

}  // namespace plumo
