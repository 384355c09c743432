// Until the update layer exists, updates come from the package manager: no hook is set.
#include "AppHooks.h"

namespace plumo {

void prepareUpdates(AppHooks&, Model&) {}

}  // namespace plumo
