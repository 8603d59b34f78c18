// Each operator's attenuation over a block of FM samples, worked out ahead of the samples: its
// envelope through the block's ticks (and an SSG-type envelope's cycle through its samples), and
// the tremolo.
#pragma once
#include <cstdint>

#include "fm/fm_block.h"
#include "fm/fm_engine.h"

namespace fm {

// An operator without an SSG-type envelope; gives the least entry it writes.
uint32_t envelopeLevels(FmOperator* op, const BlockClocks& clocks, int run, uint32_t* levels, uint32_t* held);
// An operator with one, which also sets `bit` in restarts[n] for each sample n on which its cycle
// restarts its phase; gives the least entry it writes.
uint32_t ssgEnvelopeLevels(FmOperator* op, const BlockClocks& clocks, int run, uint32_t* levels, uint32_t* held,
                           uint8_t* restarts, unsigned bit);
// Adds the tremolo the channel's AMS lets through to levels [0, run).
void addTremolo(const BlockClocks& clocks, uint8_t amShift, int run, uint32_t* levels, uint32_t* held);

}  // namespace fm
