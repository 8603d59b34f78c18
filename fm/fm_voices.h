// The sample loop of FM channels ("voices"): their levels are worked out for the block first,
// and channels run two at a time with their phases, increments and feedback history in locals.
#pragma once
#include <cstdint>

#include "fm/fm_block.h"
#include "fm/fm_engine.h"
#include "fm/fm_sample.h"
#include "fm/fm_sides.h"
#include "fm/tables.h"

namespace fm {

// What changes from sample to sample is a VoiceState, which the loops keep in locals so that the
// output's stores do not force it back to memory. The four phases step together as one vector
// where the target has vectors (GCC's and Clang's vector types, which fall back to scalar code
// elsewhere); the sine indices, 10 bits each, are then read as the low halves of the shifted lanes.
typedef uint32_t PhaseLanes __attribute__((vector_size(16)));
struct VoiceState {
  PhaseLanes phase, increment;
  int32_t history[2];
  Feedback feedback;
};
// The samples of a block on which a channel's SSG-type envelopes restart phases, in order, each
// with the operators it restarts (bit k for op[k]).
struct PhaseRestarts {
  int count;
  uint8_t sample[BlockClocks::kSamples];
  uint8_t operators[BlockClocks::kSamples];
};

struct Voice {
  FmChannel* channel;
  VoiceState state;
  const uint32_t (*levels)[kFmBlockSamples];  // by operator and sample
  int32_t samples[BlockClocks::kSamples];      // the channel's output, added to its side after the block
  PhaseRestarts restarts;                      // by its SSG-type envelopes
  PanSums* sums;
  Side side;
  int32_t carrierPeaks;  // the carriers' largest outputs in the block, in 9 bits, added up
};

// Readies a channel for the block: its levels (kept in `levels` from block to block) and its
// state; with `peaks`, its carrier peaks too.
void startVoice(const FmOperatorTables& tables, Voice* voice, FmChannel* ch, FmChannelLevels* levels,
                const BlockClocks& clocks, int run, PanSums* sums, Side side, bool peaks);
// Runs `count` started voices through the block, in pairs, and adds their outputs to their sides,
// each channel summed by the chip's Output rules (fm_chip_output.h).
template <class Output>
void runVoices(const FmOperatorTables& tables, Voice* voices, int count, const BlockClocks& clocks, int run);

}  // namespace fm
