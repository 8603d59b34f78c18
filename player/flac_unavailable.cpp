// FLAC in a player built without libFLAC: no writer, so -o NAME.flac and --format flac are
// refused before anything is rendered.
#include "player/flac_file.h"

namespace player {

std::unique_ptr<AudioFile> makeFlacFile() { return nullptr; }

}  // namespace player
