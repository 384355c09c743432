#include "Commands.h"

namespace plumo::cli {

int presetsCommand(const QStringList&) {
    err(QStringLiteral("« presets » n’est pas encore là."));
    return 1;
}

}  // namespace plumo::cli
