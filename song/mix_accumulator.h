// The module-wide buffer in which the chip's output is summed before it becomes 16-bit frames.
#pragma once
#include <cstdint>

namespace song {

// Four seconds of stereo frames at 44.1 kHz, left and right 32-bit samples in turn.
constexpr int32_t kMixAccumulatorFrames = 176400;

// Used by the sequencer's render alone, on the play thread.
extern int32_t mixAccumulator[kMixAccumulatorFrames * 2];

}  // namespace song
