#pragma once

#include <QCoreApplication>

namespace plumo::cli {

// The command line's texts: written in French, translated (translations/plumo_en.ts) with
// CliText::tr, which lupdate finds.
struct CliText {
    Q_DECLARE_TR_FUNCTIONS(Cli)
};

}  // namespace plumo::cli
