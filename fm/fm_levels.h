// Each operator's attenuation over a block of FM samples, worked out ahead of the samples for a
// channel without an SSG-type envelope: its envelope through the block's ticks, and the tremolo.
#pragma once
#include <cstdint>

#include "fm/fm_block.h"
#include "fm/fm_engine.h"

namespace fm {

// Gives the least entry it writes.
uint32_t envelopeLevels(FmOperator* op, const BlockClocks& clocks, int run, uint32_t* levels, uint32_t* held);
// Adds the tremolo the channel's AMS lets through to levels [0, run).
void addTremolo(const BlockClocks& clocks, uint8_t amShift, int run, uint32_t* levels, uint32_t* held);

}  // namespace fm
