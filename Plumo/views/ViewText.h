#pragma once

#include <QCoreApplication>

namespace plumo {

// The window's texts: written in French, translated (translations/plumo_en.ts) with ViewText::tr, which
// lupdate finds.
struct ViewText {
    Q_DECLARE_TR_FUNCTIONS(Views)
};

}  // namespace plumo
