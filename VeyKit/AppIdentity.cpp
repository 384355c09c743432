/*
 * Builds the fixed identity record of one application and turns a texture value into its text
 * name, without keeping any state.
 */
#include "AppIdentity.h"

#include "KitText.h"

namespace vey {

AppIdentity AppIdentity::plumo() {
    return {QStringLiteral("Plumo"), QColor::fromRgb(194, 16, 63), Texture::morph};
}

QString textureName(AppIdentity::Texture texture) {
    switch (texture) {
        case AppIdentity::Texture::notch:
            return QStringLiteral("notch");
        case AppIdentity::Texture::notebook:
            return QStringLiteral("notebook");
        case AppIdentity::Texture::blueprint:
            return QStringLiteral("blueprint");
        case AppIdentity::Texture::filmStrip:
            return QStringLiteral("filmStrip");
        case AppIdentity::Texture::dots:
            return QStringLiteral("dots");
        case AppIdentity::Texture::ledger:
            return QStringLiteral("ledger");
        case AppIdentity::Texture::bubbles:
            return QStringLiteral("bubbles");
        case AppIdentity::Texture::morph:
            return QStringLiteral("morph");
    }
    // Reached only by a value outside the enum, which gives an empty string. The switch has no
    // default, so a compiler can warn when a new texture lacks its case.
    return {};
}

}  // namespace vey
