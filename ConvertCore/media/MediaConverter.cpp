#include "media/MediaConverter.h"

namespace plumo::MediaConverter {

Outcome video(const QString&, const VideoOptions&, const QString&, bool,
              const std::optional<QString>&) {
    return ConvertError::noFFmpeg();  // not built yet
}

Outcome audio(const QString&, const AudioOptions&, const QString&, bool,
              const std::optional<QString>&) {
    return ConvertError::noFFmpeg();  // not built yet
}

Outcome write(const QString&, bool, const std::function<Outcome(const QString&)>&) {
    return ConvertError::encode();  // not built yet
}

}  // namespace plumo::MediaConverter
