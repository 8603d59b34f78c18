// Each operator's attenuation over a block (see the header).
#include "fm/fm_levels.h"

#include <algorithm>

#include "fm/operator.h"
#include "fm/tables.h"

namespace fm {

namespace {

// The first of the block's ticks from `j` on whose clock lets `rate` step, or clocks.ticks. A rate
// below 48 steps only when the counter is a multiple of 2^(11 - rate / 4) (see EnvelopeClock),
// and the counters of a block's ticks follow one another, wrapping at a multiple of that.
int nextSteppingTick(const BlockClocks& clocks, int j, uint32_t rate) {
  if (rate == 0 || j >= clocks.ticks) return clocks.ticks;
  if (rate >= 48) return j;
  const uint32_t period = 1u << (11 - rate / 4);
  const uint32_t counter = clocks.firstTickNumber + static_cast<uint32_t>(j);
  const int next = j + static_cast<int>((period - (counter & (period - 1))) & (period - 1));
  return next < clocks.ticks ? next : clocks.ticks;
}

}  // namespace

// Without an SSG-type envelope an operator's envelope depends on nothing the sample loop does,
// so it runs through the block's ticks on its own, writing the attenuation each sample hears
// (as attenuationIndex() gives it): a tick takes effect on its own sample. A tick that leaves
// the level as it was leaves the state settled too (its transitions are tested before its
// step), so the ticks on which the rate in force cannot step are passed over. A level that holds
// still through the block is written to the whole block, once, and `held` remembers it.
uint32_t envelopeLevels(FmOperator* op, const BlockClocks& clocks, int run, uint32_t* levels, uint32_t* held) {
  int from = 0;
  uint32_t heard = attenuationIndex(op->attenuationBase);
  uint32_t least = heard;
  for (int j = 0; j < clocks.ticks;) {
    const int32_t level = op->level;
    envelopeTick(op, tickClock(clocks, j));
    if (op->level == level) {
      j = nextSteppingTick(clocks, j + 1, op->rate[static_cast<int>(op->state)]);
      continue;
    }
    const int tickSample = clocks.firstTick + 3 * j++;
    std::fill(levels + from, levels + tickSample, heard);
    from = tickSample;
    heard = attenuationIndex(op->attenuationBase);
    least = heard < least ? heard : least;
  }
  if (from > 0) {
    std::fill(levels + from, levels + run, heard);
    *held = kFmLevelsVary;
  } else if (*held != heard) {
    std::fill(levels, levels + BlockClocks::kSamples, heard);
    *held = heard;
  }
  return least;
}

void addTremolo(const BlockClocks& clocks, uint8_t amShift, int run, uint32_t* levels, uint32_t* held) {
  for (int n = 0; n < run; ++n) levels[n] += attenuationIndex(clocks.tremolo[n] >> amShift);
  *held = kFmLevelsVary;
}

}  // namespace fm
