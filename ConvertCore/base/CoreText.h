#pragma once

#include <QCoreApplication>

namespace plumo {

// The core's texts: written in French, translated (translations/plumo_en.ts) with CoreText::tr,
// which lupdate finds. A label that is also a key (photo-info rows) is looked up translated.
struct CoreText {
    Q_DECLARE_TR_FUNCTIONS(Core)
};

}  // namespace plumo
