#include "Model.h"

namespace plumo {

// The watched folders are not loaded yet; this is where they and their watcher start.
void Model::startWatching() {}

}  // namespace plumo
