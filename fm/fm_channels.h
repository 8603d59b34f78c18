// The FM channels through one block of samples: each silent, left out or replaced by the DAC,
// stepped sample by sample (an SSG-type envelope, the OPM's noise) or run as a voice, and their
// outputs summed by side.
#pragma once
#include <cstdint>

#include "fm/fm_block.h"
#include "fm/fm_engine.h"
#include "fm/tables.h"

namespace fm {

// Writes the block's `run` FM samples, left and right interleaved, to `stereo`.
void fmRunChannels(const FmOperatorTables& tables, FmEngine* fm, const BlockClocks& clocks, int run, int32_t* stereo);

}  // namespace fm
