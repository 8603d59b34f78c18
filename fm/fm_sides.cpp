// The FM channels' outputs summed by side (see the header).
#include "fm/fm_sides.h"

#include <cstring>

namespace fm {

namespace {

// Sums channel outputs by side and mixes them into interleaved stereo once per block. A sum not
// flagged as written holds stale samples, so the mix reads this row of zeros in its place.
constexpr int32_t kNoOutput[BlockClocks::kSamples] = {};

}  // namespace

Side sideOf(bool left, bool right) {
  if (left) return right ? kBothSides : kLeftSide;
  return right ? kRightSide : kUnheard;
}

int32_t* sumToAddTo(PanSums* sums, Side side, int run) {
  // Clears only `run` samples, so one block must keep one run.
  if (!sums->written[side]) std::memset(sums->sum[side], 0, sizeof(int32_t) * static_cast<size_t>(run));
  sums->written[side] = true;
  return sums->sum[side];
}

void addConstantToSum(PanSums* sums, Side side, int32_t value, int run) {
  int32_t* sum = sumToAddTo(sums, side, run);
  for (int n = 0; n < run; ++n) sum[n] += value;
}

void writePanSums(const PanSums& sums, int run, int32_t silence, int32_t* stereo) {
  // The kUnheard sum is left out, so what lands there is silent.
  const int32_t* both = sums.written[kBothSides] ? sums.sum[kBothSides] : kNoOutput;
  const int32_t* left = sums.written[kLeftSide] ? sums.sum[kLeftSide] : kNoOutput;
  const int32_t* right = sums.written[kRightSide] ? sums.sum[kRightSide] : kNoOutput;
  for (int n = 0; n < run; ++n) {
    stereo[2 * n] = both[n] + left[n] + silence;
    stereo[2 * n + 1] = both[n] + right[n] + silence;
  }
}

}  // namespace fm
