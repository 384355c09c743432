#pragma once

#include <QFont>

// The text styles the screens use, derived from the application font so they follow its size.
namespace plumo::Fonts {

QFont caption(const QFont& base);
QFont subheadline(const QFont& base);
QFont headline(const QFont& base);
QFont title3(const QFont& base);

}  // namespace plumo::Fonts
