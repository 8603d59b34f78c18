// A take that writes nothing: the song played into a loudness meter, through a gain, exactly as
// a render of it would go into its file (from --start, for the same frames, silence after an
// end). The module plays a song alike every time, so what the take measures is what such a
// render writes: --normalize finds its gain from it, a FLAC stream its ReplayGain comments, and
// info --loudness its figures.
#pragma once
#include <cstdint>
#include <string>

#include "player/commands.h"
#include "player/loudness_meter.h"

namespace player {

// Shows a bar named "NAME (measuring)" while it runs, as a render shows its own.
TakeResult measureTake(ModuleHost& host, const PlayerOptions& options, const std::string& file,
                       int64_t frames, int32_t gainHundredthsDb, LoudnessMeter& meter,
                       std::string& error);

}  // namespace player
