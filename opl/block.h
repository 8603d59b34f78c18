// A block of samples made at once: the operators' envelopes, phases and LFO attenuation are
// stepped through the block first and kept per sample, then the channels read them sample by
// sample. A block holds no register write, crosses no vibrato step and ends at a CSM key-on.
#pragma once
#include <cstdint>

#include "opl/chip.h"

namespace opl {

constexpr int kBlockSamples = 64;

// An operator's two rows: its waveform index before modulation on each sample, then its total
// attenuation as a level offset. Kept side by side, so that one pointer reaches both.
struct OperatorRows {
  uint16_t phase[kBlockSamples];
  uint16_t attenuation[kBlockSamples];
};

struct BlockInputs {
  OperatorRows op[kOperators];
  uint8_t noise[kBlockSamples];  // the noise bit of each sample
};

// Steps the operators, the LFOs and the noise of `chip` through the next `count` samples (at
// most kBlockSamples, none past a vibrato step) and keeps what the channels read of each sample.
void prepareBlock(Chip* chip, int count, BlockInputs* inputs);

}  // namespace opl
