#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace plumo {

// Each closed enumeration that reaches a file specialises this with its cases, in their fixed
// order, and their string identity:
//   template <> struct EnumTraits<X> { static constexpr std::array values{
//       std::pair{X::a, "a"}, ... }; };
template <class E>
struct EnumTraits;

template <class E>
QString rawValue(E value) {
    for (const auto& [v, raw] : EnumTraits<E>::values) {
        if (v == value) return QString::fromLatin1(raw);
    }
    return {};
}

template <class E>
std::optional<E> fromRawValue(QStringView raw) {
    for (const auto& [v, text] : EnumTraits<E>::values) {
        if (raw == QLatin1String(text)) return v;
    }
    return std::nullopt;
}

template <class E>
std::vector<E> allCases() {
    std::vector<E> out;
    for (const auto& entry : EnumTraits<E>::values) out.push_back(entry.first);
    return out;
}

}  // namespace plumo
