#pragma once

#include <QString>

#include <array>
#include <optional>

namespace plumo {

// The three screens of the main window, in their order.
enum class Screen { convertir, prereglages, historique };

inline constexpr std::array allScreens{Screen::convertir, Screen::prereglages, Screen::historique};

// "Convertir", "Préréglages", "Historique": the raw value, the same in every language (object
// names, the saved screen).
QString rawValue(Screen screen);
// Its name in the user's language.
QString label(Screen screen);
std::optional<Screen> screenFromRawValue(const QString& raw);

}  // namespace plumo
