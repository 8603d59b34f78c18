// The FM channels' outputs through a block, summed by the sides they are heard on and written to
// the stereo output once per block.
#pragma once
#include <cstdint>

#include "fm/fm_block.h"

namespace fm {

// The first output a sum takes is copied into it, so no sum is cleared first; a sum no channel
// reaches is not written at all, and reads as 0.
enum Side { kBothSides, kLeftSide, kRightSide, kUnheard, kSides };
struct PanSums {
  int32_t sum[kSides][BlockClocks::kSamples];
  bool written[kSides];
};

Side sideOf(bool left, bool right);
// The sum for a channel that adds its output sample by sample: cleared on first use.
int32_t* sumToAddTo(PanSums* sums, Side side, int run);
// Adds a channel's block of output, each sample through `slot` (the chip's rule for a channel's
// share, fm_chip_output.h), to its side's sum, or copies it into a sum not yet written.
template <typename Slot>
void addToSum(PanSums* sums, Side side, const int32_t* __restrict samples, int run, Slot slot) {
  int32_t* __restrict sum = sums->sum[side];
  if (sums->written[side]) {
    for (int n = 0; n < run; ++n) sum[n] += slot(samples[n]);
  } else {
    for (int n = 0; n < run; ++n) sum[n] = slot(samples[n]);
    sums->written[side] = true;
  }
}
// Adds `value` on every sample of the block to a side's sum.
void addConstantToSum(PanSums* sums, Side side, int32_t value, int run);
// Both sides of the block, left and right interleaved, each with `silence` added: what the sum
// of a side holds when no channel is heard.
void writePanSums(const PanSums& sums, int run, int32_t silence, int32_t* stereo);

}  // namespace fm
