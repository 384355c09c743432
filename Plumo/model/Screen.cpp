/*
 * Gives each screen a fixed name and a translated one, and finds a screen again from the fixed
 * name.
 */
#include "Screen.h"

#include "ModelText.h"

namespace plumo {

QString rawValue(Screen screen) {
    switch (screen) {
        case Screen::convertir:
            return QStringLiteral("Convertir");
        case Screen::prereglages:
            return QStringLiteral("Préréglages");
        case Screen::historique:
            return QStringLiteral("Historique");
    }
    // Reached only by a value outside the enum.
    return {};
}

QString label(Screen screen) {
    switch (screen) {
        case Screen::convertir:
            return ModelText::tr("Convertir");
        case Screen::prereglages:
            return ModelText::tr("Préréglages");
        case Screen::historique:
            return ModelText::tr("Historique");
    }
    return {};
}

// The match is exact and on the raw value, so a translated label or an unknown text gives nullopt.
std::optional<Screen> screenFromRawValue(const QString& raw) {
    for (Screen screen : allScreens) {
        if (rawValue(screen) == raw) return screen;
    }
    return std::nullopt;
}

}  // namespace plumo
