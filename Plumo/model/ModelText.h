#pragma once

#include <QCoreApplication>

namespace plumo {

// The model's texts: written in French, translated (translations/plumo_en.ts) with ModelText::tr, which
// lupdate finds.
struct ModelText {
    Q_DECLARE_TR_FUNCTIONS(Model)
};

}  // namespace plumo
