#include "image/Converter.h"

namespace plumo::Converter {

Outcome convert(const QString&, const ImageOptions&, const QString&, bool,
                const std::optional<QString>&) {
    return ConvertError::encode();  // not built yet
}

std::optional<QSize> targetSize(double, double, const ResizeOptions&) { return std::nullopt; }

QStringList cwebpArguments(const QString&, const QString&, const ImageOptions&) { return {}; }

}  // namespace plumo::Converter
