#include "Commands.h"

namespace plumo::cli {

int infoCommand(const QStringList&) {
    err(QStringLiteral("« info » n’est pas encore là."));
    return 1;
}

}  // namespace plumo::cli
