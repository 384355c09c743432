#pragma once

#include <QTimeZone>
#include <QtGlobal>

namespace plumo {

// UTC for QDateTime: Qt 6.5 made it a QTimeZone of its own, and Qt 6.8 deprecates the
// constructors that take a Qt::TimeSpec.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
inline QTimeZone utc() { return QTimeZone(QTimeZone::UTC); }
#else
inline Qt::TimeSpec utc() { return Qt::UTC; }
#endif

}  // namespace plumo
