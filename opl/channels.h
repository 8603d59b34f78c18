// The channels through a block: each sample, every channel's operators read their phases and
// attenuations from the block's inputs and are connected by the channel's form; the channels'
// sum goes to the chip's output format.
#pragma once
#include <cstdint>

#include "opl/block.h"
#include "opl/chip.h"

namespace opl {

// Writes `count` frames of `chip`'s output (one value a frame, or outputs A and B on the OPL3).
void mixBlock(Chip* chip, const BlockInputs& inputs, int count, int32_t* out);

}  // namespace opl
