// Storage of the module-wide state, as it stands when the module is loaded.
#include "host/module_state.h"

namespace host {

ModuleState moduleState = {1, "", "", song::kDefaultSongSettings, {}};

}  // namespace host
