#pragma once

#include <QCoreApplication>

namespace vey {

// The kit's texts: written in French, translated (translations/plumo_en.ts) with KitText::tr, which
// lupdate finds.
struct KitText {
    Q_DECLARE_TR_FUNCTIONS(VeyKit)
};

}  // namespace vey
