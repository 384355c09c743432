#pragma once

#include <QCoreApplication>

namespace plumo {

// The program's texts: written in French, translated (translations/plumo_en.ts) with AppText::tr, which
// lupdate finds.
struct AppText {
    Q_DECLARE_TR_FUNCTIONS(App)
};

}  // namespace plumo
