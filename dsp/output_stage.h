// The output stage of every chip: it runs the chip at its native rate a chunk at a time, keeps
// the mixed native signal in a history, and turns it into frames at the output rate through the
// resampler's filter, so that each mix moves the chip's time on by exactly the frames it adds.
// A chip whose native rate changes (a prescaler) names the dividers of its clock it can run at;
// each has a filter, designed only once that divider is used.
#pragma once
#include <cstdint>

#include "dsp/resampler.h"

namespace dsp {

// Native samples made in one go.
constexpr int kNativeChunk = 1024;
// Dividers of the clock a stage can keep filters for.
constexpr int kMostDividers = 3;

// Where the native signal comes from: `render` makes the chip's next `count` native samples
// (at most kNativeChunk) and writes their mix, saturated to 16 bits, to the two sides.
struct NativeSource {
  void (*render)(void* context, int16_t* left, int16_t* right, int count);
  void* context;
};

struct OutputStage {
  ResamplerFilter filters[kMostDividers];  // one per divider below
  uint32_t dividers[kMostDividers];
  int32_t dividerCount;
  bool interpolate;            // false: each frame takes the latest native sample
  uint32_t divider;            // the divider the timing below counts in
  ResamplerStep step;          // native samples per output frame
  int64_t nextInput;           // native sample index of the next frame's latest sample
  int32_t lag;                 // native samples the frames look back: 1 above the native rate
  uint64_t fraction;           // and its fractional position, in 1/stepDenominator
  int64_t generated;           // native samples made since the reset
  int32_t historyCount;        // native samples held in each side's history
  // The mixed native signal, saturated to 16 bits as the output will be.
  int16_t historyLeft[kResamplerMaxTaps + kNativeChunk];
  int16_t historyRight[kResamplerMaxTaps + kNativeChunk];
};

// Prepares a filter for each of the `count` dividers (at most kMostDividers; the first is the
// chip's own after a reset) at this clock and output rate, allocating their tables (false when
// it cannot, and the stage then takes the latest native sample as with interpolation off).
bool outputStageInit(OutputStage* stage, uint32_t clock, const uint32_t* dividers, int32_t count,
                     uint32_t outputRate, bool interpolate);
// The same filters as `model`'s, copied: for a stage at the model's clock and output rate.
bool outputStageInitLike(OutputStage* stage, const OutputStage& model, bool interpolate);
void outputStageFree(OutputStage* stage);
// Designs the filter of `divider` if it is not yet designed: called when a write selects it, so
// that the design is never part of a mix and nothing is allocated there.
void outputStageDesignFilter(OutputStage* stage, uint32_t divider);
// Clears the history and the fractional position: the state after a chip's reset, which runs
// at `divider`, whose filter is designed.
void outputStageReset(OutputStage* stage, uint32_t divider);
// Runs the chip (now at `divider`) for `frames` output frames and adds them to `buffer` (left,
// right pairs). On return the chip has made exactly the native samples before the one in which
// the frame after the last falls, so that the next writes reach that native sample, as the
// song's timing puts them.
void outputStageMix(OutputStage* stage, uint32_t divider, const NativeSource& source, int32_t* buffer,
                    int32_t frames);

}  // namespace dsp
